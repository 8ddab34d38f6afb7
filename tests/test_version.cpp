// The version macros come from the CMake project version, and the archive
// answers the version its headers had, so a runtime can tell a header/archive
// mismatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "texelcall/runtime.h"
#include "texelcall/version.h"

namespace {

TEST(Version, MacrosAreTheProjectVersion) {
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(TEXELCALL_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3) << TEXELCALL_PROJECT_VERSION;
  EXPECT_EQ(unsigned(TEXELCALL_VERSION_MAJOR), major);
  EXPECT_EQ(unsigned(TEXELCALL_VERSION_MINOR), minor);
  EXPECT_EQ(unsigned(TEXELCALL_VERSION_PATCH), patch);
  EXPECT_EQ(std::string(TEXELCALL_VERSION_STRING), TEXELCALL_PROJECT_VERSION);
  EXPECT_EQ(uint32_t(TEXELCALL_VERSION), (major << 22) | (minor << 12) | patch);
}

TEST(Version, ArchiveAnswersTheHeadersVersion) {
  EXPECT_EQ(texelcall_version(), uint32_t(TEXELCALL_VERSION));
  EXPECT_EQ(std::string(texelcall_version_string()), TEXELCALL_VERSION_STRING);
  EXPECT_EQ(texelcall_version_string(), texelcall_version_string());  // one static string
}

TEST(Version, PackingRoundTripsAndKeepsFieldsApart) {
  struct Case {
    uint32_t major, minor, patch, packed;
  };
  const Case cases[] = {
      {0, 0, 0, 0x00000000u},    {0, 1, 0, 0x00001000u},    {1, 0, 0, 0x00400000u},
      {0, 0, 1, 0x00000001u},    {3, 0, 0, 0x00C00000u},    {1, 2, 3, 0x00402003u},
      {1023, 1023, 4095, ~0u},   {1023, 0, 0, 0xFFC00000u}, {0, 1023, 0, 0x003FF000u},
      {0, 0, 4095, 0x00000FFFu},
  };
  for (const Case& c : cases) {
    const uint32_t v = TEXELCALL_MAKE_VERSION(c.major, c.minor, c.patch);
    EXPECT_EQ(v, c.packed) << c.major << "." << c.minor << "." << c.patch;
    EXPECT_EQ(TEXELCALL_VERSION_MAJOR_OF(v), c.major);
    EXPECT_EQ(TEXELCALL_VERSION_MINOR_OF(v), c.minor);
    EXPECT_EQ(TEXELCALL_VERSION_PATCH_OF(v), c.patch);
  }
  // A field too wide for its bits does not spill into its neighbour.
  EXPECT_EQ(TEXELCALL_MAKE_VERSION(0, 1024, 4096), 0u);
  // Versions order as their numbers do.
  EXPECT_LT(TEXELCALL_MAKE_VERSION(0, 9, 4095), TEXELCALL_MAKE_VERSION(0, 10, 0));
  EXPECT_LT(TEXELCALL_MAKE_VERSION(0, 1023, 4095), TEXELCALL_MAKE_VERSION(1, 0, 0));
}

}  // namespace
