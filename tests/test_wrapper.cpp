// The C++ wrapper texelcall::Callbacks never calls through a null pointer and
// never hands back a colour reinterpreted as another type: an empty or failed
// selection stops at trap_function with its line, and a colour type that is
// not the format's stops with a message naming both types.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "image.h"
#include "texelcall/cxx.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"
#include "trap.h"

namespace {

const char kTrapLine[] = "\\*\\*\\*Runtime error: reached an uninitialized image function\\*\\*\\*";

// trap_function writes its line to stdout; a death test matches stderr.
void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

const texelcall::Sampler kNearest{TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, false, TEXELCALL_CL_FILTER_NEAREST};
const texelcall::Sampler kLinear{TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, true, TEXELCALL_CL_FILTER_LINEAR};

// Empty: default-constructed; failed: a selection that served nothing;
// hand-made: marked ok but every slot null.
std::vector<texelcall::Callbacks> empty_callbacks() {
  texelcall_callbacks zero{};
  zero.result_type = TEXELCALL_RESULT_FLOAT;
  return {texelcall::Callbacks{},
          texelcall::select(TEXELCALL_CL_RGBA, 0x1234, 2, kNearest),
          texelcall::select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 4, kNearest),
          texelcall::Callbacks(zero, true)};
}

TEST(WrapperDeathTest, EmptyOrFailedCallbacksStopAtTheTrap) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  ImageDescriptor d = tc_test::make_descriptor(2, 4, 4, 1, 4);
  alignas(16) unsigned char pixels[64] = {};
  const std::vector<texelcall::Callbacks> all = empty_callbacks();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    const texelcall::Callbacks& cb = all[i];
    EXPECT_FALSE(cb.ok() && cb.raw().read);
    EXPECT_EXIT((stdout_to_stderr(), cb.sample<float4>(float4{0.5f, 0.5f, 0, 0}, &d, pixels)),
                testing::KilledBySignal(SIGTRAP), kTrapLine);
    EXPECT_EXIT((stdout_to_stderr(), cb.write(float4{1, 1, 1, 1}, pixels)), testing::KilledBySignal(SIGTRAP),
                kTrapLine);
  }
}

// Resumed after the trap (as under a debugger) the wrapper returns zeros
// and writes nothing, rather than going on to a null slot.

// Runs in the child: two trapped calls with the trap resumed, then reports.
void resume_after_traps() {
  stdout_to_stderr();
  tc_test::resume_traps();
  ImageDescriptor d = tc_test::make_descriptor(2, 4, 4, 1, 4);
  alignas(16) unsigned char pixels[16] = {7, 7, 7, 7};
  const texelcall::Callbacks cb;
  const float4 r = cb.sample<float4>(float4{0.5f, 0.5f, 0, 0}, &d, pixels);
  cb.write(float4{1, 1, 1, 1}, pixels);
  const bool zeros = r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0;
  const bool untouched = pixels[0] == 7 && pixels[3] == 7;
  std::fprintf(stderr, "traps %d zeros %d untouched %d\n", tc_test::g_traps, int(zeros), int(untouched));
  std::fflush(stderr);
  _exit(0);
}

TEST(WrapperDeathTest, ResumedAfterTheTrapItReturnsZerosAndWritesNothing) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  EXPECT_EXIT(resume_after_traps(), testing::ExitedWithCode(0), "traps 2 zeros 1 untouched 1");
}

struct Mismatch {
  uint32_t order, type;
  texelcall::Sampler sampler;
  const char* format_type;  // the format's colour type
};

// One format of each colour type, nearest and linear (linear filtering of
// an integer format is served by the stub, which the wrapper answers
// itself: it must check the type first all the same).
const Mismatch kFormats[] = {
    {TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, kNearest, "float4"},
    {TEXELCALL_CL_RG, TEXELCALL_CL_HALF_FLOAT, kLinear, "float4"},
    {TEXELCALL_CL_R, TEXELCALL_CL_SIGNED_INT16, kNearest, "int4"},
    {TEXELCALL_CL_RGBA, TEXELCALL_CL_SIGNED_INT32, kLinear, "int4"},
    {TEXELCALL_CL_RGBA, TEXELCALL_CL_UNSIGNED_INT8, kNearest, "uint4"},
    {TEXELCALL_CL_RG, TEXELCALL_CL_UNSIGNED_INT32, kLinear, "uint4"},
};

template <class Colour>
void expect_stops_unless(const texelcall::Callbacks& cb, const Mismatch& m, const char* colour) {
  ImageDescriptor d = tc_test::make_descriptor(2, 2, 2, 1, 16);
  alignas(16) unsigned char pixels[64] = {};
  if (std::string(colour) == m.format_type) {
    cb.sample<Colour>(float4{0.5f, 0.5f, 0, 0}, &d, pixels);  // the format's own type goes through
    cb.write(Colour{}, pixels);
    return;
  }
  const std::string message =
      std::string("colour type ") + colour + " does not match the format's " + m.format_type;
  EXPECT_DEATH(cb.sample<Colour>(float4{0.5f, 0.5f, 0, 0}, &d, pixels),
               "texelcall::Callbacks::sample: " + message);
  EXPECT_DEATH(cb.write(Colour{}, pixels), "texelcall::Callbacks::write: " + message);
}

TEST(WrapperDeathTest, ColourTypeOtherThanTheFormatsStopsNamingBoth) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  for (const Mismatch& m : kFormats) {
    SCOPED_TRACE(std::to_string(m.order) + " " + std::to_string(m.type));
    const texelcall::Callbacks cb = texelcall::select(m.order, m.type, 2, m.sampler);
    ASSERT_TRUE(cb.ok());
    expect_stops_unless<float4>(cb, m, "float4");
    expect_stops_unless<int4>(cb, m, "int4");
    expect_stops_unless<uint4>(cb, m, "uint4");
  }
}

}  // namespace
