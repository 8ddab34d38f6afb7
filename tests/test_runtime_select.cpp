// Callback selection, format capabilities and image-array layers.
//
// The expected function of every slot is named here from the sampler rules
// and compared by address with the name table; sampled reads through the
// selected pointers are compared with direct calls; and every sampler
// configuration is driven with NaN and infinite coordinates against images
// that nothing outside them can be read from.
#define CL_TARGET_OPENCL_VERSION 300
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "cl_formats.h"
#include "guarded_buffer.h"
#include "image.h"
#include "texelcall/cxx.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::ClFormat;



// ---- the OpenCL vocabulary ----------------------------------------------------
static_assert(TEXELCALL_CL_R == CL_R && TEXELCALL_CL_A == CL_A && TEXELCALL_CL_RG == CL_RG &&
                  TEXELCALL_CL_RGBA == CL_RGBA && TEXELCALL_CL_BGRA == CL_BGRA &&
                  TEXELCALL_CL_INTENSITY == CL_INTENSITY && TEXELCALL_CL_LUMINANCE == CL_LUMINANCE &&
                  TEXELCALL_CL_DEPTH == CL_DEPTH && TEXELCALL_CL_sRGBA == CL_sRGBA && TEXELCALL_CL_sBGRA == CL_sBGRA,
              "channel orders");
// The tests below hand CL_* values straight to the runtime, which works only while both headers
// give each name the same number. A difference stops the build here instead of showing up as a
// failed selection.
static_assert(TEXELCALL_CL_SNORM_INT8 == CL_SNORM_INT8 && TEXELCALL_CL_SNORM_INT16 == CL_SNORM_INT16 &&
                  TEXELCALL_CL_UNORM_INT8 == CL_UNORM_INT8 && TEXELCALL_CL_UNORM_INT16 == CL_UNORM_INT16 &&
                  TEXELCALL_CL_SIGNED_INT8 == CL_SIGNED_INT8 && TEXELCALL_CL_SIGNED_INT16 == CL_SIGNED_INT16 &&
                  TEXELCALL_CL_SIGNED_INT32 == CL_SIGNED_INT32 && TEXELCALL_CL_UNSIGNED_INT8 == CL_UNSIGNED_INT8 &&
                  TEXELCALL_CL_UNSIGNED_INT16 == CL_UNSIGNED_INT16 &&
                  TEXELCALL_CL_UNSIGNED_INT32 == CL_UNSIGNED_INT32 && TEXELCALL_CL_HALF_FLOAT == CL_HALF_FLOAT &&
                  TEXELCALL_CL_FLOAT == CL_FLOAT,
              "channel types");
// These values fill the addressing_mode and filter_mode fields of a texelcall_sampler, so they too
// have to be OpenCL's own numbers.
static_assert(TEXELCALL_CL_ADDRESS_NONE == CL_ADDRESS_NONE &&
                  TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE == CL_ADDRESS_CLAMP_TO_EDGE &&
                  TEXELCALL_CL_ADDRESS_CLAMP == CL_ADDRESS_CLAMP && TEXELCALL_CL_ADDRESS_REPEAT == CL_ADDRESS_REPEAT &&
                  TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT == CL_ADDRESS_MIRRORED_REPEAT &&
                  TEXELCALL_CL_FILTER_NEAREST == CL_FILTER_NEAREST && TEXELCALL_CL_FILTER_LINEAR == CL_FILTER_LINEAR,
              "sampler values");

// ---- sampler configurations ---------------------------------------------------------
struct Addressing {
  // Goes into the sampler unchanged. It is the one field that tells CLAMP from NONE, since both
  // carry the same word.
  uint32_t cl;
  const char* word;  // the translator's addressing word
};
// CLAMP is listed with the word NONE because both modes use the same coordinate translators. The
// difference lies in the reader: CLAMP addressing never gets a NO_CLAMP one, whatever the
// selection flag says.
const Addressing kAddressing[] = {{CL_ADDRESS_NONE, "NONE"},
                                  {CL_ADDRESS_CLAMP_TO_EDGE, "CLAMP_TO_EDGE"},
                                  {CL_ADDRESS_CLAMP, "NONE"},
                                  {CL_ADDRESS_REPEAT, "REPEAT"},
                                  {CL_ADDRESS_MIRRORED_REPEAT, "MIRRORED_REPEAT"}};

// One point in the sampler space of 5 addressing modes, 2 coordinate kinds and 2 filters. It
// includes the combinations that OpenCL leaves undefined, because the selection must answer those
// as well.
struct Config {
  Addressing addressing;
  bool normalized;
  bool linear;
  // Used in failure traces only. The suffix keeps CLAMP apart from NONE: a normalised linear CLAMP
  // prints as NONE(CLAMP)_TRUE_LINEAR.
  std::string text() const {
    return std::string(addressing.word) + (addressing.cl == CL_ADDRESS_CLAMP ? "(CLAMP)" : "") +
           (normalized ? "_TRUE_" : "_FALSE_") + (linear ? "LINEAR" : "NEAREST");
  }
  // The flag is written as exactly 0 or 1, since the runtime refuses any other value of
  // normalized_coords.
  texelcall_sampler sampler() const {
    return {addressing.cl, normalized ? 1u : 0u, linear ? uint32_t(CL_FILTER_LINEAR) : uint32_t(CL_FILTER_NEAREST)};
  }
};

// Gives 5 * 2 * 2 = 20 entries, the factor 20 in the count that the selection test checks at its
// end.
[[maybe_unused]] std::vector<Config> configs() {
  std::vector<Config> out;
  for (const Addressing& a : kAddressing)
    for (bool n : {false, true})
      for (bool l : {false, true}) out.push_back({a, n, l});
  return out;
}

// What the rules prescribe for one format, dimension, configuration and flag.
struct Expected {
  // Names and not addresses, so that a mismatch can print the function that was expected; named()
  // turns them into addresses.
  std::string translate, translate_corners, read, write;
  uint32_t flags;
};

// Builds the four function names and the flags from the rules alone, without asking the runtime,
// so that the comparison is between two independent answers. Dimension matters only to the linear
// reader's name, and the writer depends on nothing but the format.
[[maybe_unused]] Expected expected(const ClFormat& f, int dims, const Config& c, bool allow_no_clamp) {
  const std::string a = c.addressing.word, n = c.normalized ? "TRUE" : "FALSE";
  // Comparing the words is enough here, because REPEAT and MIRRORED_REPEAT each belong to a single
  // addressing mode.
  const bool undefined_config = (a == "REPEAT" || a == "MIRRORED_REPEAT") && !c.normalized;
  const bool integer = tc_test::is_integer_type(f.type);
  // The stub follows the colour type, not the format: one serves the integer formats and the other
  // all the rest.
  const std::string stub = integer ? "read_sample_UNDEFINED_QUAD_INT" : "read_sample_UNDEFINED_QUAD_FLOAT";
  // Only CLAMP_TO_EDGE bounds every input; the flag extends NO_CLAMP to the
  // other translators but never to CLAMP addressing, whose meaning is the border.
  const bool no_clamp =
      c.addressing.cl == CL_ADDRESS_CLAMP_TO_EDGE || (allow_no_clamp && c.addressing.cl != CL_ADDRESS_CLAMP);
  const std::string kind = no_clamp ? "NO_CLAMP" : "CLAMP";
  Expected e;
  e.write = "write_sample_" + f.name();
  // The nearest path fills both translator slots. For example, normalised CLAMP on RGBA UNORM_INT8
  // gives trans_coord_float_NONE_TRUE_NEAREST, its float_float counterpart and
  // read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8.
  if (!c.linear) {
    e.translate = undefined_config ? "trans_coord_float_UNDEFINED" : "trans_coord_float_" + a + "_" + n + "_NEAREST";
    e.translate_corners =
        undefined_config ? "trans_coord_float_float_UNDEFINED" : "trans_coord_float_float_" + a + "_" + n + "_NEAREST";
    e.read = undefined_config ? stub : "read_sample_NEAREST_" + kind + "_" + f.name();
    // UNDEFINED is tested first and stands alone. Unnormalised REPEAT with the allow flag makes
    // no_clamp true, yet the stub must not be reported as a NO_CLAMP reader.
    e.flags = undefined_config ? TEXELCALL_READ_UNDEFINED : no_clamp ? TEXELCALL_READ_NO_CLAMP : 0u;
  } else {
    // Linear filtering needs two corners and a fraction, which the single-coordinate translator
    // cannot deliver, so that slot holds the trap.
    e.translate = "trap_function";
    e.translate_corners =
        undefined_config ? "trans_coord_float_float_UNDEFINED" : "trans_coord_float_float_" + a + "_" + n + "_LINEAR";
    // Integer formats have no linear reader, so the read slot gets the stub while the corner
    // translator stays a real one. RGBA UNSIGNED_INT8 with normalised CLAMP_TO_EDGE still gets
    // trans_coord_float_float_CLAMP_TO_EDGE_TRUE_LINEAR.
    const bool stubbed = undefined_config || integer;
    e.read = stubbed ? stub : "read_sample_LINEAR" + std::to_string(dims) + "D_" + kind + "_" + f.name();
    // The LINEAR bit stays set even when the reader is a stub; UNDEFINED is added to it and takes
    // the place of NO_CLAMP.
    e.flags = TEXELCALL_READ_LINEAR |
              (stubbed ? TEXELCALL_READ_UNDEFINED : no_clamp ? TEXELCALL_READ_NO_CLAMP : 0u);
  }
  return e;
}

// Function pointers of different types cannot be compared with what the name table returns, so
// both sides are brought to const void*.
const void* addr(texelcall_fn f) { return reinterpret_cast<const void*>(f); }

// The check for null matters: without it, a misspelt expected name would give null and would match
// a slot that was left null. The failure is not fatal, so the caller goes on to its other slots.
[[maybe_unused]] const void* named(const std::string& name) {
  const void* p = texelcall_lookup(name.c_str());
  EXPECT_NE(p, nullptr) << "no such export: " << name;
  return p;
}

// A sampled read through the wrapper in the format's own colour type, its
// 16 bytes returned as a float4 for a bit comparison.
float4 sample_bits(const texelcall::Callbacks& cb, float4 coord, const ImageDescriptor* image, const void* data) {
  float4 bits;
  // The call has to name the colour type that the selection reports. The result is then copied
  // byte by byte, since a conversion from int to float would change the bits being compared.
  switch (cb.raw().result_type) {
    case TEXELCALL_RESULT_INT: {
      const int4 r = cb.sample<int4>(coord, image, data);
      std::memcpy(&bits, &r, sizeof bits);
      break;
    }
    case TEXELCALL_RESULT_UINT: {
      const uint4 r = cb.sample<uint4>(coord, image, data);
      std::memcpy(&bits, &r, sizeof bits);
      break;
    }
    default: bits = cb.sample<float4>(coord, image, data);
  }
  return bits;
}

// Walks the full product of formats, dimensions, samplers and the allow flag, and compares each
// slot by address with the function the rules name.
TEST(Select, EveryFormatDimensionAndSamplerGetsTheRulesFunctions) {
  int checked = 0;
  for (const ClFormat& f : tc_test::cl_formats())
    for (int dims = 1; dims <= 3; ++dims)
      for (const Config& c : configs())
        for (bool allow : {false, true}) {
          SCOPED_TRACE(f.name() + " " + std::to_string(dims) + "D " + c.text() + (allow ? " +ALLOW_NO_CLAMP" : ""));
          texelcall_callbacks cb;
          // Undefined configurations must also return 1: they are served, by stubs. Only unknown
          // formats, dimensions or sampler values give 0.
          ASSERT_EQ(texelcall_select(f.cl_order, f.cl_type, dims, c.sampler(),
                                     allow ? TEXELCALL_SELECT_ALLOW_NO_CLAMP : 0u, &cb),
                    1);
          const Expected e = expected(f, dims, c, allow);
          EXPECT_EQ(addr(cb.translate), named(e.translate)) << e.translate;
          EXPECT_EQ(addr(cb.translate_corners), named(e.translate_corners)) << e.translate_corners;
          EXPECT_EQ(addr(cb.read), named(e.read)) << e.read;
          EXPECT_EQ(addr(cb.write), named(e.write)) << e.write;
          EXPECT_EQ(cb.flags, e.flags);
          // Unsigned is asked first, so the integer test after it only has to separate int from
          // float.
          EXPECT_EQ(cb.result_type, tc_test::is_unsigned_type(f.type)  ? TEXELCALL_RESULT_UINT
                                    : tc_test::is_integer_type(f.type) ? TEXELCALL_RESULT_INT
                                                                       : TEXELCALL_RESULT_FLOAT);
          ++checked;
        }
  // 53 formats, 3 dimensions, 20 configurations and 2 flag values make 6360 checks. The total
  // guards against a list that became shorter or empty, which would let the loops pass without
  // testing much.
  EXPECT_EQ(checked, 53 * 3 * 20 * 2);
}


TEST(Select, NothingAppliesGivesTrapFunctionEverywhere) {
  // A sampler that is valid on its own, so that in the format and dimension cases the sampler
  // cannot be the reason for the refusal.
  const texelcall_sampler good{CL_ADDRESS_CLAMP, 1, CL_FILTER_NEAREST};
  struct Case {
    uint32_t order, type, dims;
    texelcall_sampler sampler;
  };
  const Case cases[] = {
      {CL_RGB, CL_UNORM_INT8, 2, good},              // an order the library does not serve
      {CL_ARGB, CL_UNORM_INT8, 2, good},
      {CL_RGBA, CL_UNORM_SHORT_565, 2, good},        // a type it does not serve
      {CL_DEPTH, CL_HALF_FLOAT, 2, good},            // both served, not together
      {CL_BGRA, CL_FLOAT, 2, good},
      {CL_sRGBA, CL_UNORM_INT16, 2, good},
      {CL_RGBA, CL_UNORM_INT8, 0, good},             // dimensions
      {CL_RGBA, CL_UNORM_INT8, 4, good},
      {CL_RGBA, CL_UNORM_INT8, 2, {0x1135, 1, CL_FILTER_NEAREST}},  // sampler values
      {CL_RGBA, CL_UNORM_INT8, 2, {0, 1, CL_FILTER_NEAREST}},
      {CL_RGBA, CL_UNORM_INT8, 2, {CL_ADDRESS_CLAMP, 2, CL_FILTER_NEAREST}},
      {CL_RGBA, CL_UNORM_INT8, 2, {CL_ADDRESS_CLAMP, 1, 0x1142}},
  };
  const void* trap = reinterpret_cast<const void*>(&trap_function);
  for (const Case& c : cases) {
    texelcall_callbacks cb;
    // Filled with a pattern beforehand, so a field that the failing call leaves unwritten does not
    // pass for zero or for the trap by chance.
    std::memset(&cb, 0x5A, sizeof cb);
    EXPECT_EQ(texelcall_select(c.order, c.type, c.dims, c.sampler, 0, &cb), 0);
    EXPECT_EQ(addr(cb.translate), trap);
    EXPECT_EQ(addr(cb.translate_corners), trap);
    EXPECT_EQ(addr(cb.read), trap);
    EXPECT_EQ(addr(cb.write), trap);
    EXPECT_EQ(cb.result_type, 0);
    EXPECT_EQ(cb.flags, 0u);
    // The value 2 would become true on the way into the wrapper's sampler, which is a valid one,
    // and the selection would then succeed.
    if (c.sampler.normalized_coords > 1) continue;  // the C++ form takes a bool
    EXPECT_FALSE(texelcall::select(c.order, c.type, c.dims,
                                   texelcall::Sampler{c.sampler.addressing_mode, c.sampler.normalized_coords != 0,
                                                      c.sampler.filter_mode})
                     .ok());
  }
}

// ---- capabilities -------------------------------------------------------------------
TEST(FormatCaps, EveryFormatAnswersTheImageFormatQueries) {
  size_t count = 0;
  for (const ClFormat& f : tc_test::cl_formats()) {
    SCOPED_TRACE(f.name());
    texelcall_format_caps caps;
    ASSERT_EQ(texelcall_format_caps_of(f.cl_order, f.cl_type, &caps), 1);
    const bool integer = tc_test::is_integer_type(f.type);
    // The vectorised functions exist for unsigned integer formats in three channel orders only;
    // every other format must report 0 for both vector flags.
    const bool soa = tc_test::is_unsigned_type(f.type) && (f.order == "RGBA" || f.order == "RG" || f.order == "R");
    EXPECT_EQ(caps.supported, 1);
    EXPECT_EQ(caps.readable, 1);
    EXPECT_EQ(caps.writable, 1);  // the sRGB writers encode too
    // Matches the selection rule that an integer format with a linear filter gets a stub reader.
    EXPECT_EQ(caps.filterable, integer ? 0 : 1);
    EXPECT_EQ(caps.vector_readable, soa ? 1 : 0);
    EXPECT_EQ(caps.vector_writable, soa ? 1 : 0);
    EXPECT_EQ(caps.bytes_per_pixel, tc_test::pixel_bytes_of(f));
    EXPECT_EQ(caps.channels, tc_test::channels_of(f.order));
    EXPECT_EQ(caps.bytes_per_channel, tc_test::channel_bytes_of(f.type));
    // Holds because all channels of a pixel have one width and there is no padding: RGBA
    // HALF_FLOAT is 2 * 4 = 8 bytes.
    EXPECT_EQ(caps.bytes_per_channel * caps.channels, caps.bytes_per_pixel);
    // The placement, written out here per order: the stored channel of each
    // colour lane (-1: none) and the lanes that read as 1.
    static const std::map<std::string, std::pair<std::array<int32_t, 4>, uint32_t>> kPlacement = {
        {"RGBA", {{0, 1, 2, 3}, 0x0}},     {"sRGBA", {{0, 1, 2, 3}, 0x0}},     {"BGRA", {{2, 1, 0, 3}, 0x0}},
        {"sBGRA", {{2, 1, 0, 3}, 0x0}},    {"RG", {{0, 1, -1, -1}, 0x8}},      {"R", {{0, -1, -1, -1}, 0x8}},
        {"A", {{-1, -1, -1, 0}, 0x0}},     {"INTENSITY", {{0, 0, 0, 0}, 0x0}}, {"LUMINANCE", {{0, 0, 0, -1}, 0x8}},
        {"DEPTH", {{0, -1, -1, -1}, 0xE}},
    };
    // Stops with a failure before at() would throw on an order that the table above does not list.
    ASSERT_TRUE(kPlacement.count(f.order));
    const auto& want = kPlacement.at(f.order);
    // Lane k names the stored channel it takes. BGRA reads lane 0 from channel 2 and lane 2 from
    // channel 0. Bit k of one_lanes marks a lane that reads as 1, so 0x8 is lane 3 alone and 0xE
    // is lanes 1 to 3.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(caps.lane_channel[k], want.first[size_t(k)]) << "lane " << k;
    EXPECT_EQ(caps.one_lanes, want.second);
    ++count;
  }
  EXPECT_EQ(texelcall_format_count(), count);
  // The enumeration yields each of these formats once.
  std::vector<std::pair<uint32_t, uint32_t>> listed;
  uint32_t o, t;
  // The enumeration has no separate end marker: the first index past the last format returns false
  // and ends the loop.
  for (size_t i = 0; texelcall_format_at(i, &o, &t); ++i) listed.emplace_back(o, t);
  // The equal length and the single match for each format below belong together: they leave no
  // room in the list for a repeated or unknown pair.
  ASSERT_EQ(listed.size(), count);
  for (const ClFormat& f : tc_test::cl_formats())
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::make_pair(f.cl_order, f.cl_type)), 1) << f.name();

  texelcall_format_caps none;
  // The pattern makes sure that the zeros checked next were written by the refused query.
  std::memset(&none, 0x5A, sizeof none);
  EXPECT_EQ(texelcall_format_caps_of(CL_DEPTH, CL_HALF_FLOAT, &none), 0);
  EXPECT_EQ(none.supported + none.readable + none.writable + none.filterable + none.vector_readable +
                none.vector_writable + int(none.bytes_per_pixel) + int(none.channels) + none.result_type +
                none.vector_sampled + int(none.bytes_per_channel) + int(none.one_lanes),
            0);
  // A refused format reports -1 per lane and not 0, because 0 would name a real stored channel.
  for (int32_t c : none.lane_channel) EXPECT_EQ(c, -1);
}

// ---- image arrays ---------------------------------------------------------------------
TEST(ArrayLayer, RoundsToNearestEvenThenClamps) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float coord;
    uint32_t layers, layer;
  };
  // Ties go to the even layer, so 0.5 gives 0 while 1.5 and 2.5 both give 2. 0.49999997 is just
  // below a tie, where adding 0.5 in float would already reach 1. 4294967296.0 does not fit in 32
  // bits and must end at the last layer, 4294967294. NaN gives layer 0, and so does an array of no
  // layers, where layers - 1 would wrap.
  const Case cases[] = {
      {0.0f, 4, 0},           {-0.0f, 4, 0},         {0.5f, 4, 0},       {1.5f, 4, 2},
      {2.5f, 4, 2},           {0.49999997f, 4, 0},   {0.50000006f, 4, 1}, {1.4999999f, 4, 1},
      {2.9f, 4, 3},           {3.5f, 4, 3},          {3.4f, 4, 3},       {1e30f, 4, 3},
      {inf, 4, 3},            {-0.5f, 4, 0},         {-0.6f, 4, 0},      {-1e30f, 4, 0},
      {-inf, 4, 0},           {nan, 4, 0},           {-nan, 4, 0},       {7.0f, 1, 0},
      {7.0f, 0, 0},           {nan, 0, 0},           {16777216.0f, 4294967295u, 16777216},
      {4294967296.0f, 4294967295u, 4294967294u},     {2048.5f, 4096, 2048}, {2049.5f, 4096, 2050},
  };
  // The result must not depend on the caller's floating-point rounding mode, so the whole table is
  // run under each of the four.
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const Case& c : cases)
      EXPECT_EQ(texelcall_array_layer(c.coord, c.layers), c.layer)
          << "coord " << c.coord << " layers " << c.layers << " rounding mode " << mode;
    // Restored after each pass so that later tests run in the default mode. The checks inside the
    // loop are not fatal, so this line is reached even after a failure.
    std::fesetround(FE_TONEAREST);
  }
}

TEST(ArrayLayer, DataAddressOfTheLayer) {
  // Five layers of 96 bytes each. Coordinate 2.5 rounds to layer 2 at byte 192, 3.5 rounds to
  // layer 4 at byte 384, and 99 is clamped to the same last layer.
  std::vector<unsigned char> layers(5 * 96);
  const void* base = layers.data();
  EXPECT_EQ(texelcall_array_layer_data(base, 2.5f, 5, 96), layers.data() + 2 * 96);
  EXPECT_EQ(texelcall_array_layer_data(base, 3.5f, 5, 96), layers.data() + 4 * 96);
  EXPECT_EQ(texelcall_array_layer_data(base, 99.0f, 5, 96), layers.data() + 4 * 96);
  EXPECT_EQ(texelcall_array_layer_data(base, std::nanf(""), 5, 96), base);
  EXPECT_EQ(texelcall_array_layer_data(base, -3.0f, 5, 96), base);
}

// ---- sampled reads through the selection ---------------------------------------------------
// A test image of `dims` dimensions, 16-byte aligned, with random pixels.
struct TestImage {
  // desc.pixels and data both point into storage, so a copy of the object would still refer to the
  // pixels of the one it was copied from.
  ImageDescriptor desc;
  std::vector<unsigned char> storage;
  unsigned char* data;
  TestImage(int dims, unsigned bpp, int w, int h, int d, uint32_t seed) {
    desc = tc_test::make_descriptor(dims, w, h, d, bpp);
    // Extents beyond the image's dimensions count as 1, so a 1D image made with height 5 and depth
    // 3 still holds a single row.
    size_t bytes = size_t(bpp) * w * (dims > 1 ? h : 1) * (dims > 2 ? d : 1);
    storage.resize(bytes + 16);
    // Skips 0 to 15 bytes, which the 16 spare bytes above make room for. An address 8 past a
    // boundary skips 8; the outer remainder turns the 16 of an aligned address into 0.
    data = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    std::mt19937 rng(seed);
    // In the float formats random bytes can form NaNs, which never compare equal as numbers; the
    // test therefore compares the bits of the results.
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<unsigned char>(rng());
    desc.pixels = data;
  }
};

// Gives 5 fixed and 400 random coordinates, the same ones for the same seed, so a failure can be
// repeated.
std::vector<float4> probe_coords(uint32_t seed) {
  std::mt19937 rng(seed);
  // The first range goes a few periods past 0 to 1 and suits normalised coordinates; the second
  // goes well past both ends of a 7 by 5 by 3 image and suits texel coordinates. Each case gets
  // both, whatever its coordinate kind.
  std::uniform_real_distribution<float> u(-2.5f, 3.5f), p(-12.0f, 20.0f);
  std::vector<float4> out = {float4{0, 0, 0, 0}, float4{0.5f, 0.5f, 0.5f, 0}, float4{-0.0f, 1.0f, 0.999f, 0},
                             float4{1.0f, 1.0f, 1.0f, 0}, float4{7.5f, 2.25f, 1.5f, 0}};
  for (int i = 0; i < 200; ++i) out.push_back(float4{u(rng), u(rng), u(rng), 0});
  for (int i = 0; i < 200; ++i) out.push_back(float4{p(rng), p(rng), p(rng), 0});
  return out;
}

// Direct calls of the functions a runtime would pick by hand, against the
// same read through texelcall::select.
TEST(Select, SampledReadsThroughTheSelectionMatchDirectCalls) {
  using Nearest4 = int4 (*)(float4, const ImageDescriptor*);
  using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
  // The functions have different signatures, so they are stored under one neutral pointer type.
  // They must be cast back before the call, and linear decides to which type.
  struct Case {
    uint32_t order, type, dims, addressing;
    bool normalized, linear;
    void (*translator)();  // Nearest4 or Corners
    void (*reader)();
  };
// The short names are pasted onto the CL_ prefixes, while the translator and reader are written
// out in full, so each case states its expected pair by hand. This form is for nearest cases, the
// next one for linear cases.
#define TC_CASE_N(O, T, D, A, N, TR, RD)                                                 \
  Case{CL_##O, CL_##T, D, CL_ADDRESS_##A, N, false, reinterpret_cast<void (*)()>(&TR), \
       reinterpret_cast<void (*)()>(&RD)}
#define TC_CASE_L(O, T, D, A, N, TR, RD)                                                \
  Case{CL_##O, CL_##T, D, CL_ADDRESS_##A, N, true, reinterpret_cast<void (*)()>(&TR), \
       reinterpret_cast<void (*)()>(&RD)}
  // No case passes the allow flag, so the NO_CLAMP readers appear with CLAMP_TO_EDGE alone. REPEAT
  // and MIRRORED_REPEAT are paired with CLAMP readers, and CLAMP addressing with a NONE
  // translator.
  const Case cases[] = {
      TC_CASE_N(RGBA, UNORM_INT8, 2, CLAMP_TO_EDGE, false, trans_coord_float_CLAMP_TO_EDGE_FALSE_NEAREST,
                read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8),
      TC_CASE_N(RGBA, UNORM_INT8, 2, CLAMP, true, trans_coord_float_NONE_TRUE_NEAREST,
                read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8),
      TC_CASE_N(R, UNSIGNED_INT16, 1, REPEAT, true, trans_coord_float_REPEAT_TRUE_NEAREST,
                read_sample_NEAREST_CLAMP_R_UNSIGNED_INT16),
      TC_CASE_N(RG, SIGNED_INT32, 3, MIRRORED_REPEAT, true, trans_coord_float_MIRRORED_REPEAT_TRUE_NEAREST,
                read_sample_NEAREST_CLAMP_RG_SIGNED_INT32),
      TC_CASE_N(LUMINANCE, HALF_FLOAT, 2, NONE, false, trans_coord_float_NONE_FALSE_NEAREST,
                read_sample_NEAREST_CLAMP_LUMINANCE_HALF_FLOAT),
      TC_CASE_L(sRGBA, UNORM_INT8, 2, REPEAT, true, trans_coord_float_float_REPEAT_TRUE_LINEAR,
                read_sample_LINEAR2D_CLAMP_sRGBA_UNORM_INT8),
      TC_CASE_L(RGBA, HALF_FLOAT, 2, CLAMP_TO_EDGE, true, trans_coord_float_float_CLAMP_TO_EDGE_TRUE_LINEAR,
                read_sample_LINEAR2D_NO_CLAMP_RGBA_HALF_FLOAT),
      TC_CASE_L(INTENSITY, UNORM_INT16, 1, CLAMP, false, trans_coord_float_float_NONE_FALSE_LINEAR,
                read_sample_LINEAR1D_CLAMP_INTENSITY_UNORM_INT16),
      TC_CASE_L(DEPTH, FLOAT, 3, MIRRORED_REPEAT, true, trans_coord_float_float_MIRRORED_REPEAT_TRUE_LINEAR,
                read_sample_LINEAR3D_CLAMP_DEPTH_FLOAT),
      TC_CASE_L(RGBA, FLOAT, 3, CLAMP_TO_EDGE, false, trans_coord_float_float_CLAMP_TO_EDGE_FALSE_LINEAR,
                read_sample_LINEAR3D_NO_CLAMP_RGBA_FLOAT),
      TC_CASE_L(BGRA, UNORM_INT8, 2, NONE, true, trans_coord_float_float_NONE_TRUE_LINEAR,
                read_sample_LINEAR2D_CLAMP_BGRA_UNORM_INT8),
  };
#undef TC_CASE_N
#undef TC_CASE_L
  uint32_t seed = 1;
  for (const Case& c : cases) {
    texelcall_format_caps caps;
    ASSERT_TRUE(texelcall_format_caps_of(c.order, c.type, &caps));
    // Width, height and depth all differ, so a mix-up of two axes leads to another pixel. The seed
    // moves on here, and the coordinates below use the next one: the first case has image seed 1
    // and coordinate seed 2.
    TestImage img(c.dims, caps.bytes_per_pixel, 7, 5, 3, seed++);
    texelcall::Callbacks cb = texelcall::select(
        c.order, c.type, c.dims,
        texelcall::Sampler{c.addressing, c.normalized, c.linear ? uint32_t(CL_FILTER_LINEAR) : uint32_t(CL_FILTER_NEAREST)});
    ASSERT_TRUE(cb.ok());
    for (float4 coord : probe_coords(seed)) {
      // Holds the raw 16 bytes of the result for integer formats too, the same form in which
      // sample_bits returns its side.
      float4 direct;
      if (c.linear) {
        int4 c0, c1;
        // The linear read takes two steps: the translator writes the two corners and returns the
        // blend weights, then the reader takes all three together with the image.
        float4 frac = reinterpret_cast<Corners>(c.translator)(coord, &img.desc, &c0, &c1);
        direct = reinterpret_cast<float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*)>(c.reader)(
            c0, c1, frac, &img.desc, img.data);
      } else {
        int4 pc = reinterpret_cast<Nearest4>(c.translator)(coord, &img.desc);
        direct = reinterpret_cast<float4 (*)(int4, const ImageDescriptor*, const void*)>(c.reader)(pc, &img.desc,
                                                                                                    img.data);
      }
      EXPECT_BITS(sample_bits(cb, coord, &img.desc, img.data), direct)
          << "order " << std::hex << c.order << " type " << c.type << std::dec << " at " << coord[0] << ","
          << coord[1] << "," << coord[2];
    }
  }
}

// A colour written through the selected writer reads back through the
// selected nearest reader as the format's own writer and decoder give it.
TEST(Select, WriterAndReaderRoundTrip) {
  // A pixel of this format takes 8 of the 16 bytes. Comparing both buffers in full also covers the
  // zeros behind the pixel.
  alignas(16) unsigned char a[16] = {}, b[16] = {};
  const float4 colour{0.25f, 0.5f, 0.75f, 1.0f};
  texelcall::Callbacks cb = texelcall::select(CL_RGBA, CL_UNORM_INT16, 1, texelcall::Sampler{});
  ASSERT_TRUE(cb.ok());
  cb.write(colour, a);
  write_sample_RGBA_UNORM_INT16(colour, b);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);
  ImageDescriptor d = tc_test::make_descriptor(1, 1, 1, 1, 8);
  // The image is one pixel wide, so 0.5 falls in pixel 0 whether the coordinate is taken as
  // normalised or as texels.
  EXPECT_BITS(cb.sample<float4>(float4{0.5f, 0, 0, 0}, &d, a), load_pixel_RGBA_UNORM_INT16(a));
}

// Stubbed configurations read zeros and touch nothing, even with corners the
// corner stub never writes.
TEST(Select, StubbedConfigurationsReadZeros) {
  // Three ways to reach a stub: a repeating mode without normalised coordinates under the linear
  // filter, an integer format under the linear filter, and a mirrored mode without normalised
  // coordinates under the nearest filter.
  texelcall::Callbacks repeat_unnormalised = texelcall::select(
      CL_RGBA, CL_FLOAT, 2, texelcall::Sampler{CL_ADDRESS_REPEAT, false, CL_FILTER_LINEAR});
  texelcall::Callbacks linear_integer = texelcall::select(
      CL_RGBA, CL_UNSIGNED_INT8, 2, texelcall::Sampler{CL_ADDRESS_CLAMP_TO_EDGE, true, CL_FILTER_LINEAR});
  texelcall::Callbacks mirrored_nearest = texelcall::select(
      CL_R, CL_SIGNED_INT16, 1, texelcall::Sampler{CL_ADDRESS_MIRRORED_REPEAT, false, CL_FILTER_NEAREST});
  for (const texelcall::Callbacks* cb : {&repeat_unnormalised, &linear_integer, &mirrored_nearest}) {
    ASSERT_TRUE(cb->ok());
    EXPECT_TRUE(cb->raw().flags & TEXELCALL_READ_UNDEFINED);
  }
  // Each read in its format's colour type.
  ImageDescriptor d = tc_test::make_descriptor(2, 4, 4, 1, 16);
  const float4 at{0.5f, 0.5f, 0, 0};
  // The pixel pointer is null in all three reads, so a reader that touched the image would crash
  // instead of returning zeros.
  EXPECT_BITS(repeat_unnormalised.sample<float4>(at, &d, nullptr), (float4{0, 0, 0, 0}));
  EXPECT_BITS(linear_integer.sample<uint4>(at, &d, nullptr), (uint4{0, 0, 0, 0}));
  EXPECT_BITS(mirrored_nearest.sample<int4>(at, &d, nullptr), (int4{0, 0, 0, 0}));
}

// The wrapper answers an UNDEFINED selection itself instead of calling the
// stub in the read slot: the stubs have the type of a nearest reader with an
// int4 or float4 result, and a call through the linear slot type or a uint4
// result type is a call through a pointer of another function type (the
// sampled-read fuzz target found it under clang's function sanitizer). A
// read slot that counts its calls shows that it is not called.
int g_stub_slot_calls = 0;
// Has the plain type of the read slot, so it can be stored there without a cast.
void counting_slot() { ++g_stub_slot_calls; }

TEST(Select, StubbedReadsAreNotCalledThroughAnotherFunctionType) {
  // The two selections cover the two mismatches: this one would go through the linear slot type,
  // and the next one would ask a nearest stub for a uint4 result.
  const texelcall::Callbacks linear_integer = texelcall::select(
      CL_RGBA, CL_UNSIGNED_INT8, 2, texelcall::Sampler{CL_ADDRESS_CLAMP_TO_EDGE, true, CL_FILTER_LINEAR});
  const texelcall::Callbacks repeat_unsigned = texelcall::select(
      CL_R, CL_UNSIGNED_INT16, 1, texelcall::Sampler{CL_ADDRESS_REPEAT, false, CL_FILTER_NEAREST});
  for (const texelcall::Callbacks* cb : {&linear_integer, &repeat_unsigned}) {
    ASSERT_TRUE(cb->ok());
    ASSERT_TRUE(cb->raw().flags & TEXELCALL_READ_UNDEFINED);
    // Works on a copy, which keeps everything the selection chose, the UNDEFINED flag included,
    // and replaces the reader alone.
    texelcall_callbacks raw = cb->raw();
    raw.read = &counting_slot;
    const texelcall::Callbacks counted(raw, true);
    ImageDescriptor d = tc_test::make_descriptor(2, 4, 4, 1, 4);
    g_stub_slot_calls = 0;
    EXPECT_BITS(counted.sample<uint4>(float4{0.5f, 0.5f, 0, 0}, &d, nullptr), (uint4{0, 0, 0, 0}));
    EXPECT_EQ(g_stub_slot_calls, 0);
  }
}

// ---- safety: NaN and infinities against fenced images ----------------------------------------
std::vector<float> hostile_values() {
  // 3.0e9 lies beyond the 32-bit integer range, -1e-30 is barely below the first texel, and 16.0
  // is one past the last texel of the 16-wide image the test uses, as 1.0 is in normalised
  // coordinates.
  const float inf = std::numeric_limits<float>::infinity();
  return {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.0e9f, -3.0e9f, 1e30f, -1e-30f, -0.0f, 0.5f, 1.0f,
          16.0f};
}

// Reads every sampler configuration of every format and dimension at
// coordinates built from NaN, infinities and huge values through the
// default selection. The images end at an inaccessible region that covers
// every address a reader can form, so a single read outside the image fails
// the test program.
TEST(SelectSafety, DefaultSelectionNeverReadsOutsideTheImage) {
  const std::vector<float> v = hostile_values();
  for (const ClFormat& f : tc_test::cl_formats())
    for (int dims = 1; dims <= 3; ++dims) {
      const unsigned bpp = tc_test::pixel_bytes_of(f);
      const int w = 16, h = dims > 1 ? 4 : 1, d = dims > 2 ? 2 : 1;
      const auto img = tc_test::GuardedBuffer::fenced(size_t(bpp) * w * h * d);
      // The buffer must be exactly as long as the image; any slack before the fence would hide a
      // read just past the last pixel.
      ASSERT_EQ(img.size(), size_t(bpp) * w * h * d);
      std::memset(img.data(), 0x3C, img.size());
      ImageDescriptor desc = tc_test::make_descriptor(dims, w, h, d, bpp);
      desc.pixels = img.data();
      for (const Config& c : configs()) {
        texelcall::Callbacks cb = texelcall::select(
            f.cl_order, f.cl_type, dims,
            texelcall::Sampler{c.addressing.cl, c.normalized,
                               c.linear ? uint32_t(CL_FILTER_LINEAR) : uint32_t(CL_FILTER_NEAREST)});
        ASSERT_TRUE(cb.ok());
        // The colours are not checked, since the test is about reads that stay inside. Summing one
        // lane of each result merely uses it, and unsigned arithmetic may wrap.
        uint32_t sink = 0;
        // 11 values on three axes give 1331 reads per configuration. A 1D or 2D image gets hostile
        // values on its unused axes too, and the fourth lane repeats x.
        for (float x : v)
          for (float y : v)
            for (float z : v) {
              const float4 r = sample_bits(cb, float4{x, y, z, x}, &desc, img.data());
              uint32_t lane;
              std::memcpy(&lane, &r, sizeof lane);
              sink += lane;
            }
        (void)sink;
      }
    }
}

// The fence does catch the unsafe pairing: a NO_CLAMP reader behind REPEAT,
// given a NaN, reads 2 GiB past a 1-byte-per-pixel image.
TEST(SelectSafetyDeathTest, AllowNoClampBehindRepeatReadsOutsideOnNaN) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  const auto img = tc_test::GuardedBuffer::fenced(16);
  ImageDescriptor desc = tc_test::make_descriptor(1, 16, 1, 1, 1);
  texelcall::Callbacks cb = texelcall::select(CL_R, CL_UNORM_INT8, 1,
                                              texelcall::Sampler{CL_ADDRESS_REPEAT, true, CL_FILTER_NEAREST},
                                              TEXELCALL_SELECT_ALLOW_NO_CLAMP);
  // Makes sure the selection really handed out the unclamped reader; with a clamping one the death
  // check below would test something else.
  ASSERT_TRUE(cb.raw().flags & TEXELCALL_READ_NO_CLAMP);
  EXPECT_DEATH(
      {
        volatile float r = cb.sample<float4>(float4{std::nanf(""), 0, 0, 0}, &desc, img.data())[0];
        (void)r;
      },
      "");
  // The default selection answers the same read with the border colour.
  texelcall::Callbacks safe = texelcall::select(CL_R, CL_UNORM_INT8, 1,
                                                texelcall::Sampler{CL_ADDRESS_REPEAT, true, CL_FILTER_NEAREST});
  // R stores no alpha, so the border colour has 1 in its last lane, in line with the 0x8 that its
  // capabilities report.
  EXPECT_BITS(safe.sample<float4>(float4{std::nanf(""), 0, 0, 0}, &desc, img.data()), (float4{0, 0, 0, 1.0f}));
}


}  // namespace
