// Work-items in SIMD lanes: a kernel built with Specialisation::vectorise
// and without gives the same bits, at one thread and at all, for every
// format and sampler configuration of the 2D sampled reads, a loop
// remainder (the range is no multiple of 16) and NaN coordinates included,
// and of the reads of 2D arrays, whose layers change within 16 lanes and
// across; the kernels it does not fit are built as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "texelcall/capabilities.h"
#include "texelcall/formats.h"
#include "texelcall/image_init.h"
#include "texelcall/launch.h"
#include "texelcall/pipeline.h"
#include "texelcall/select.h"

namespace tp = texelcall::pipeline;

namespace {

enum class Result { f, i, ui };

struct Format {
  const char* name;
  uint32_t order, type;
  Result result;
  bool linear;
  unsigned float_bytes;  // 4 FLOAT, 2 HALF_FLOAT, else 0
};

template <class R>
constexpr Result result_of() {
  return std::is_same<R, texelcall_float4>::value ? Result::f
         : std::is_same<R, texelcall_int4>::value ? Result::i
                                                  : Result::ui;
}
constexpr unsigned float_bytes(uint32_t type) {
  return type == TEXELCALL_CL_FLOAT ? 4 : type == TEXELCALL_CL_HALF_FLOAT ? 2 : 0;
}
#define TC_FORMAT(O, T, RET, LIN, SOA) \
  Format{#O "_" #T, TEXELCALL_CL_##O, TEXELCALL_CL_##T, result_of<RET>(), LIN != 0, float_bytes(TEXELCALL_CL_##T)},
const Format kFormats[] = {TEXELCALL_FORMATS(TC_FORMAT)};
#undef TC_FORMAT

// The kernel: a turned, scaled grid of coordinates over [-0.3, 1.3) of the
// source (times its size where unnormalised), every 13th column NaN, read
// and stored as the read's bits; or integer coordinates, with the sampler or
// without. Of an array (ARRAY), at the layers of three kinds of rows: one
// for each 16 columns, 0.25 and 4.25 with a NaN and an infinite one among
// them (layers 0 and the last, whole in lanes), or halves (0.5, 1.5, 2.5:
// rounded to even); or bands a few columns wide over the layers and beyond
// them, with NaN and -infinite layers.
const char kSource[] = R"(
#ifdef ARRAY
#define IMAGE image2d_array_t
#else
#define IMAGE image2d_t
#endif
__kernel void turn(__read_only IMAGE src, __write_only image2d_t dst, sampler_t smp, float2 scale) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float2 d = (float2)((float)x - 11.3f, (float)y - 5.7f);
  float2 at = ((float2)(0.96f * d.x - 0.28f * d.y, 0.28f * d.x + 0.96f * d.y) * 0.033f + 0.5f) * scale;
  if (x % 13 == 5) at.x = NAN;
#ifdef GUARDED
  if (x < GUARDED)
#endif
#ifdef INTEGER  // integer coordinates on both sides of the source
  WRITE(dst, (int2)(x, y), READ(src, SAMPLER (int2)(3 * x - 20, 5 * y - 9)));
#elif defined(ARRAY)
  float layer = y % 2   ? (float)x * 0.23f - 1.3f
                : y % 4 ? (float)(x / 16) + 0.5f
                        : (float)(x / 16) * 4.0f + 0.25f;
  if (y % 4 == 0 && x % 17 == 3) layer = x < 16 ? NAN : INFINITY;  // columns 3 and 20 (no switch: it stays scalar)
  if (y % 2 && x % 11 == 7) layer = y % 4 == 3 ? NAN : -INFINITY;
  WRITE(dst, (int2)(x, y), READ(src, smp, (float4)(at, layer, 0.0f)));
#else
  WRITE(dst, (int2)(x, y), READ(src, smp, at));
#endif
}
)";

struct Image {
  ImageDescriptor descriptor;
  std::vector<unsigned char> bytes;
};

// An image of `f`, its pixels pseudo-random bits (floats finite: the
// exponent's top bit clear); a 2D array of `layers` layers, three rows apart
// more than they need, where `layers` is not 0.
void make(Image* image, const Format& f, size_t w, size_t h, uint32_t flags, bool fill, size_t layers = 0) {
  texelcall_format_caps caps;
  ASSERT_EQ(texelcall_try_format_caps(f.order, f.type, &caps), TEXELCALL_OK) << f.name;
  const size_t slice = w * caps.bytes_per_pixel * (h + 3);
  image->bytes.assign((layers ? slice * layers : w * h * 16) + 64, 0);
  unsigned char* data = image->bytes.data() + (16 - reinterpret_cast<uintptr_t>(image->bytes.data()) % 16) % 16;
  if (fill) {
    uint32_t s = 12345;
    for (size_t k = 0; k + 64 < image->bytes.size(); ++k) data[k] = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    for (size_t k = f.float_bytes - 1; f.float_bytes && k + 64 < image->bytes.size(); k += f.float_bytes)
      data[k] &= 0xBF;
  }
  const texelcall_image_desc desc{
      f.order,
      f.type,
      uint32_t(layers ? TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY : TEXELCALL_CL_MEM_OBJECT_IMAGE2D),
      flags,
      w,
      h,
      1,
      layers ? layers : 1,
      0,
      layers ? slice : 0,
      data};
  ASSERT_EQ(texelcall_image_init(&image->descriptor, &desc), TEXELCALL_OK) << f.name;
}

struct Case {
  const Format* format;
  uint32_t sampler;  // CLK bits
  uint32_t select_flags = 0;
  bool guarded = false;
  std::string level = "";  // the kernel's level and bitcode modules; empty: the build's
  enum { floats, integers, integers_without_sampler } coordinates = floats;
  size_t layers = 0;  // of a 2D array source; 0: a 2D image
};

std::string describe(const Case& c) {
  return std::string(c.format->name) + " sampler 0x" + std::to_string(c.sampler) + " flags " +
         std::to_string(c.select_flags) + (c.guarded ? " guarded" : "") + " " + c.level + " coordinates " +
         std::to_string(int(c.coordinates)) + (c.layers ? " layers " + std::to_string(c.layers) : "");
}

// The build options of `level`: its -march and its bitcode modules
// (name_<level>.bc beside the main level's name.bc).
tp::BuildOptions options(const std::string& level) {
  tp::BuildOptions o = tp::BuildOptions::defaults(TEXELCALL_BITCODE_DIR);
  if (level.empty() || level == o.arch) return o;
  o.arch = level;
  o.library.clear();
  for (const std::string& m : tp::BuildOptions::library_modules())
    o.library.push_back(std::string(TEXELCALL_BITCODE_DIR) + "/" + m.substr(0, m.size() - 3) + "_" + level + ".bc");
  return o;
}

// The destination's bytes of the kernel built in lanes or not, launched on
// one thread and on all.
struct Outcome {
  std::vector<unsigned char> one, all;
  bool lanes = false;
};

Outcome run(const Case& c, bool vectorise) {
  constexpr size_t kSrcW = 29, kSrcH = 17, kDstW = 45, kDstH = 7;
  static const Format kInt32[] = {
      {"RGBA_FLOAT", TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT, Result::f, true, 4},
      {"RGBA_SIGNED_INT32", TEXELCALL_CL_RGBA, TEXELCALL_CL_SIGNED_INT32, Result::i, false, 0},
      {"RGBA_UNSIGNED_INT32", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNSIGNED_INT32, Result::ui, false, 0}};
  const Format& out = kInt32[int(c.format->result)];
  Image src, dst;
  make(&src, *c.format, kSrcW, kSrcH, c.select_flags, true, c.layers);
  make(&dst, out, kDstW, kDstH, 0, false);
  tp::BuildOptions o = options(c.level);
  const char* suffix[] = {"f", "i", "ui"};
  o.defines.push_back(std::string("READ=read_image") + suffix[int(out.result)]);
  o.defines.push_back(std::string("WRITE=write_image") + suffix[int(out.result)]);
  if (c.guarded) o.defines.push_back("GUARDED=40");
  if (c.coordinates != Case::floats) o.defines.push_back("INTEGER");
  if (c.layers) o.defines.push_back("ARRAY");
  o.defines.push_back(c.coordinates == Case::integers ? "SAMPLER=smp," : "SAMPLER=");
  tp::Program program;
  const tp::Status built = program.build_source(kSource, "turn.cl", o);
  EXPECT_TRUE(built.ok()) << built.message() << program.log();
  tp::Result<tp::Kernel> kernel = program.kernel("turn");
  EXPECT_TRUE(kernel.ok()) << kernel.message();
  if (!kernel) return {};
  const bool normalised = c.sampler & TEXELCALL_CLK_NORMALIZED_COORDS_TRUE;
  const float scale[2] = {normalised ? 1.0f : float(kSrcW), normalised ? 1.0f : float(kSrcH)};
  std::vector<tp::Binding> bindings(4);
  bindings[0].pointer = reinterpret_cast<uint64_t>(&src.descriptor);
  bindings[1].pointer = reinterpret_cast<uint64_t>(&dst.descriptor);
  bindings[2].pointer = c.sampler;
  bindings[3].bytes.resize(sizeof scale);
  std::memcpy(bindings[3].bytes.data(), scale, sizeof scale);
  tp::Specialisation s;
  s.constant_ranges = {{bindings[0].pointer, sizeof(ImageDescriptor)}, {bindings[1].pointer, sizeof(ImageDescriptor)}};
  s.work_dim = 2;
  s.global_size[0] = kDstW;
  s.global_size[1] = kDstH;
  s.coarsen = true;
  s.vectorise = vectorise;
  tp::Result<tp::Built> work = kernel->build(bindings, s);
  EXPECT_TRUE(work.ok()) << work.message();
  if (!work) return {};
  EXPECT_EQ(work->coarsening(), 16u);
  Outcome outcome;
  outcome.lanes = work->vectorised();
  for (unsigned threads : {1u, 0u}) {
    std::fill(dst.bytes.begin(), dst.bytes.end(), 0);
    texelcall_ndrange range = texelcall::ndrange((kDstW + 15) / 16, kDstH);
    EXPECT_EQ(texelcall_launch(&range, work->work_item(), nullptr, threads), TEXELCALL_LAUNCH_OK);
    (threads == 1 ? outcome.one : outcome.all) = dst.bytes;
  }
  return outcome;
}

void expect_same_bits(const Case& c, bool in_lanes) {
  SCOPED_TRACE(describe(c));
  const Outcome want = run(c, false), got = run(c, true);
  EXPECT_FALSE(want.lanes);
  EXPECT_EQ(got.lanes, in_lanes);
  EXPECT_EQ(want.all, want.one);
  EXPECT_EQ(got.one, want.one);
  EXPECT_EQ(got.all, want.one);
}

// The levels the build has bitcode modules of and this machine runs.
std::vector<std::string> levels() {
  std::vector<std::string> out{""};
  __builtin_cpu_init();
  const bool v4 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  for (const char* level : {TEXELCALL_BUILD_ARCHES})
    if (std::string(level) != TEXELCALL_ARCH && (std::string(level) != "x86-64-v4" || v4)) out.push_back(level);
  return out;
}

class Lanes : public ::testing::TestWithParam<size_t> {};

// Every format with one linear (filterable formats) or nearest sampler, and
// a nearest REPEAT one; the RGBA formats (one of each channel type) also at
// the other levels. Arrays of 5 layers and of 1 with the first sampler.
TEST_P(Lanes, EveryFormatGivesTheSameBitsInLanesAndNot) {
  const Format& f = kFormats[GetParam()];
  const uint32_t first = TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP |
                         (f.linear ? TEXELCALL_CLK_FILTER_LINEAR : TEXELCALL_CLK_FILTER_NEAREST);
  for (const std::string& level : levels())
    if (level.empty() || f.order == TEXELCALL_CL_RGBA) expect_same_bits(Case{&f, first, 0, false, level}, true);
  expect_same_bits(
      Case{&f, TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_REPEAT | TEXELCALL_CLK_FILTER_NEAREST},
      true);
  for (size_t layers : {5, 1}) {
    Case array{&f, first};
    array.layers = layers;
    expect_same_bits(array, true);
  }
  // Integer coordinates: a lone read of integer pixels (a copy) stays as it
  // was.
  Case integers{&f, TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE | TEXELCALL_CLK_FILTER_NEAREST};
  integers.coordinates = Case::integers;
  expect_same_bits(integers, f.result == Result::f);
  integers.coordinates = Case::integers_without_sampler;
  expect_same_bits(integers, f.result == Result::f);
}
INSTANTIATE_TEST_SUITE_P(Formats, Lanes, ::testing::Range(size_t(0), sizeof kFormats / sizeof kFormats[0]),
                         [](const ::testing::TestParamInfo<size_t>& i) { return kFormats[i.param].name; });

const Format& rgba8() {
  for (const Format& f : kFormats)
    if (f.order == TEXELCALL_CL_RGBA && f.type == TEXELCALL_CL_UNORM_INT8) return f;
  std::abort();
}

// Every sampler value on RGBA_UNORM_INT8, float and integer coordinates and
// a 2D array:
// the OpenCL samplers in lanes, REPEAT and MIRRORED_REPEAT with unnormalised
// coordinates (stub rows) and bit patterns that are no sampler as before.
class LanesSamplers : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LanesSamplers, EverySamplerGivesTheSameBitsInLanesAndNot) {
  texelcall_sampler s;
  const bool valid = texelcall_clk_decode(GetParam(), &s) == TEXELCALL_OK;
  expect_same_bits(Case{&rgba8(), GetParam()}, valid);
  Case integers{&rgba8(), GetParam()};
  integers.coordinates = Case::integers;
  expect_same_bits(integers, valid);
  Case array{&rgba8(), GetParam()};
  array.layers = 5;
  expect_same_bits(array, valid);
}
INSTANTIATE_TEST_SUITE_P(Values, LanesSamplers, ::testing::Range(0u, 0x40u));

// Rows that are not the default pair (the NO_CLAMP readers allowed) and a
// write behind a test are built as before, with the same bits.
TEST(LanesRefused, OtherRowsAndGuardedWritesAreBuiltAsBefore) {
  const Format* f = &rgba8();
  const texelcall_sampler none{TEXELCALL_CL_ADDRESS_NONE, 1, TEXELCALL_CL_FILTER_LINEAR};
  texelcall_callbacks plain, no_clamp;
  ASSERT_TRUE(texelcall_select(f->order, f->type, 2, none, 0, &plain));
  ASSERT_TRUE(texelcall_select(f->order, f->type, 2, none, TEXELCALL_SELECT_ALLOW_NO_CLAMP, &no_clamp));
  ASSERT_NE(plain.read, no_clamp.read);  // the case shows what it is for
  const uint32_t value =
      TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_NONE | TEXELCALL_CLK_FILTER_LINEAR;
  expect_same_bits(Case{f, value, TEXELCALL_SELECT_ALLOW_NO_CLAMP}, false);
  expect_same_bits(Case{f, value, 0, true}, false);
}

}  // namespace
