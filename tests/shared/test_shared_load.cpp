// The shared libraries as a runtime uses them: it asks texelcall_detect_arch
// (from the static runtime helpers, built for the baseline level) which
// level the processor runs, dlopens libtexelcall-<level>.so and reaches
// everything through dlsym. This program is built for the baseline level and
// knows no leaf function at link time; it calls only four-lane functions,
// which every level passes alike (in XMM registers).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "texelcall/arch.h"
#include "texelcall/runtime.h"
#include "texelcall/version.h"

namespace {

// The built levels this machine runs, in TEXELCALL_SHARED_LEVELS
// ("x86-64-v3,x86-64-v2").
std::vector<std::string> levels() {
  std::vector<std::string> out;
  std::stringstream list(TEXELCALL_SHARED_LEVELS);
  for (std::string level; std::getline(list, level, ',');) out.push_back(level);
  return out;
}

std::string library_of(const std::string& level) {
  return std::string(TEXELCALL_SHARED_DIR) + "/libtexelcall-" + level + ".so";
}

// "x86-64" 1 ... "x86-64-v4" 4.
int rank(const std::string& level) {
  if (level == "x86-64") return 1;
  if (level.rfind("x86-64-v", 0) == 0) return std::stoi(level.substr(8));
  return 0;
}

struct Library {
  void* handle = nullptr;
  explicit Library(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <class F>
  F get(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
};

typedef texelcall_int4 (*Translate)(texelcall_float4, const ImageDescriptor*);
typedef texelcall_float4 (*ReadF)(texelcall_int4, const ImageDescriptor*, const void*);
typedef void (*WriteF)(texelcall_float4, void*);

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// One image through one library: initialised by its texelcall_image_init,
// sampled and written through what its texelcall_select gives.
void sample_through(const Library& lib, const std::string& level) {
  SCOPED_TRACE(level);
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  auto version = lib.get<uint32_t (*)()>("texelcall_version");
  auto init = lib.get<texelcall_status (*)(ImageDescriptor*, const texelcall_image_desc*)>("texelcall_image_init");
  auto select = lib.get<texelcall_status (*)(uint32_t, uint32_t, uint32_t, texelcall_sampler, uint32_t,
                                             texelcall_callbacks*)>("texelcall_try_select");
  auto lookup = lib.get<const void* (*)(const char*)>("texelcall_lookup");
  auto detect = lib.get<const char* (*)()>("texelcall_detect_arch");
  ASSERT_TRUE(version && init && select && lookup && detect);
  EXPECT_EQ(version(), TEXELCALL_VERSION);
  EXPECT_STREQ(detect(), texelcall_detect_arch());

  // 3 x 2 RGBA_UNORM_INT8, rows 16 bytes apart; channels 0 or 255 only, so
  // the expected values are exactly 0.0 and 1.0: pixel (x, y) is
  // (x == 0, y == 1, x == 2, 1).
  alignas(16) unsigned char pixels[2 * 16];
  std::memset(pixels, 0x77, sizeof pixels);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      unsigned char* p = pixels + 16 * y + 4 * x;
      p[0] = x == 0 ? 255 : 0;
      p[1] = y == 1 ? 255 : 0;
      p[2] = x == 2 ? 255 : 0;
      p[3] = 255;
    }
  texelcall_image_desc desc{};
  desc.channel_order = TEXELCALL_CL_RGBA;
  desc.channel_type = TEXELCALL_CL_UNORM_INT8;
  desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
  desc.width = 3;
  desc.height = 2;
  desc.row_pitch = 16;
  desc.data = pixels;
  alignas(16) ImageDescriptor image;
  ASSERT_EQ(init(&image, &desc), TEXELCALL_OK);

  texelcall_callbacks cb;
  const texelcall_sampler edge = {TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 0, TEXELCALL_CL_FILTER_NEAREST};
  ASSERT_EQ(select(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 2, edge, 0, &cb), TEXELCALL_OK);
  // The table's addresses are the exported ones.
  EXPECT_EQ(reinterpret_cast<const void*>(cb.read), dlsym(lib.handle, "read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8"));
  EXPECT_EQ(reinterpret_cast<const void*>(cb.write), lookup("write_sample_RGBA_UNORM_INT8"));
  auto translate = reinterpret_cast<Translate>(cb.translate);
  auto read = reinterpret_cast<ReadF>(cb.read);
  auto write = reinterpret_cast<WriteF>(cb.write);

  // Pixel centres and coordinates beyond the edges, which clamp.
  const struct {
    float u, v;
    int x, y;
  } cases[] = {{0.5f, 0.5f, 0, 0}, {1.5f, 1.5f, 1, 1}, {2.9f, 0.1f, 2, 0}, {-7.0f, 9.0f, 0, 1}, {40.0f, -3.0f, 2, 0}};
  for (const auto& c : cases) {
    const texelcall_float4 got = read(translate(texelcall_float4{c.u, c.v, 0, 0}, &image), &image, pixels);
    const float want[4] = {c.x == 0 ? 1.0f : 0.0f, c.y == 1 ? 1.0f : 0.0f, c.x == 2 ? 1.0f : 0.0f, 1.0f};
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_EQ(bits(got[ch]), bits(want[ch])) << "(" << c.u << ", " << c.v << ") channel " << ch;
  }
  write(texelcall_float4{1.0f, 0.0f, 1.0f, 0.0f}, pixels + 16 + 4);
  const unsigned char written[4] = {255, 0, 255, 0};
  EXPECT_EQ(std::memcmp(pixels + 16 + 4, written, 4), 0);
  EXPECT_EQ(pixels[16 + 12], 0x77) << "the row padding is untouched";

  // A C++ overload and an object, by their linker names.
  const char* overload = "_Z22soa4_isInsideBoundsInt14ocl_image2d_roDv4_iS0_";
  EXPECT_NE(dlsym(lib.handle, overload), nullptr);
  EXPECT_EQ(lookup(overload), dlsym(lib.handle, overload));
  EXPECT_EQ(lookup("BorderColorAlphaFloat"), dlsym(lib.handle, "BorderColorAlphaFloat"));
  // The stand-in conversion routines the readers call stay inside.
  EXPECT_EQ(dlsym(lib.handle, "__ocl_kelp_x0_cvtfptoi32rtesatf4"), nullptr);
}

TEST(SharedLibrary, EveryLevelLoadsAndSamples) {
  for (const std::string& level : levels()) sample_through(Library(library_of(level)), level);
}

// What a runtime does: the best built level that the processor runs, by
// the name texelcall_detect_arch gives.
TEST(SharedLibrary, TheLevelTheProcessorRunsLoads) {
  const std::string detected = texelcall_detect_arch();
  std::string best;
  for (const std::string& level : levels())
    if (rank(level) <= rank(detected) && (best.empty() || rank(level) > rank(best))) best = level;
  ASSERT_FALSE(best.empty()) << "no built level runs on " << detected;
  if (best != detected) std::printf("%s is not built; loading %s\n", detected.c_str(), best.c_str());
  sample_through(Library(library_of(best)), best);
}

}  // namespace
