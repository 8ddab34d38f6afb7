// Pixel encoders and the stand-in conversion routines: every writer against
// a reference encoder written here (one rounded operation per line), guard
// bytes and guard pages on both sides, the order of bounds, ties to even,
// half precision exhaustively, the sRGB threshold rule, round trips of
// every code, and which writers follow the MXCSR rounding mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bits.h"
#include "codec_model.h"
#include "format_facts.h"
#include "format_registry.h"
#include "image.h"
#include "texelcall/texelcall.h"
#include "texelcall/vmath.h"

namespace {

using tc_test::bitsf;
using tc_test::fbits;

const float kNaN = bitsf(0x7FC00000);
const float kInf = INFINITY;

// ---- The formats: entry points from format_registry.h, facts from ----------
// ---- format_facts.h, independent of the library's templates ---------------

using Lanes = uint32_t[4];

struct Format {
  std::string name;
  const char* order_word;
  const char* type_word;
  const tc_test::Format* entry;
  void write(const Lanes& lanes, void* dst) const { entry->write(tc_test::px(lanes[0], lanes[1], lanes[2], lanes[3]), dst); }
  void load(const void* p, Lanes& out) const {
    const tc_test::Px b = entry->load(p);
    std::memcpy(out, b.v, 16);
  }
  bool type_is(std::string_view type) const { return type == type_word; }
};

const std::vector<Format> kFormats = [] {
  std::vector<Format> v;
  for (const tc_test::Format& f : tc_test::formats()) v.push_back(Format{f.name(), f.order, f.type, &f});
  return v;
}();

// Lanes feeding the stored channels, in memory order (format_facts.h).
std::vector<int> stored_lanes(const Format& f) {
  std::vector<int> lanes;
  for (int k = 0; k < int(tc_test::channels_of(f.order_word)); ++k) lanes.push_back(tc_test::source_lane(f.order_word, k));
  return lanes;
}

int width(const Format& f) { return int(tc_test::channel_bytes_of(f.type_word)); }

bool is_float_colour(const Format& f) { return tc_test::kind_of(f.type_word) == tc_test::Kind::Float; }

// ---- Reference encoders (codec_model.h) -----------------------------------

using tc_test::encode_half;
using tc_test::encode_srgb;
using tc_test::srgb_thresholds;

std::vector<uint8_t> ref_bytes(const Format& f, const Lanes& colour) {
  return tc_test::encode_pixel(f.order_word, f.type_word, tc_test::px(colour[0], colour[1], colour[2], colour[3]));
}

size_t pixel_size(const Format& f) { return stored_lanes(f).size() * width(f); }

// ---- Colours to try ----------------------------------------------------------

std::vector<uint32_t> float_specials() {
  std::vector<uint32_t> v;
  for (float x : {0.0f, -0.0f, 0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 0.25f, 1.0e-40f, -1.0e-40f, 0.999f, 0.0019f,
                  1.0e9f, -1.0e9f, 3.0e38f, kInf, -kInf, 65519.0f, 65520.0f, 0x1p-24f, 0x1p-25f, 0.1f, -0.7f})
    v.push_back(fbits(x));
  for (uint32_t nan : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFBFFFFFu, 0x7FA5A5A5u}) v.push_back(nan);
  return v;
}

std::vector<uint32_t> int_specials() {
  return {0u, 1u, 0xFFFFFFFFu, 127u, 128u, 255u, 256u, 65535u, 65536u, 70000u, 0x80000000u, 0x7FFFFFFFu,
          uint32_t(-128), uint32_t(-129), uint32_t(-200), 200u, 40000u, uint32_t(-40000), 32767u, 32768u,
          uint32_t(-32768), uint32_t(-32769)};
}

std::vector<std::array<uint32_t, 4>> colours_for(const Format& f, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<uint32_t> specials = is_float_colour(f) ? float_specials() : int_specials();
  std::vector<std::array<uint32_t, 4>> out;
  for (size_t i = 0; i < specials.size(); ++i)
    for (int lane = 0; lane < 4; ++lane) {
      // The special value in one lane, NaN or other specials in the others.
      std::array<uint32_t, 4> c;
      for (int k = 0; k < 4; ++k) c[k] = specials[(i + 5 * k + 3) % specials.size()];
      c[lane] = specials[i];
      out.push_back(c);
    }
  std::uniform_real_distribution<float> near(-1.25f, 1.25f);
  for (int n = 0; n < 2000; ++n) {
    std::array<uint32_t, 4> c;
    for (int k = 0; k < 4; ++k) c[k] = (n % 3 == 0) ? uint32_t(rng()) : is_float_colour(f) ? fbits(near(rng)) : uint32_t(int(rng() % 140000) - 70000);
    out.push_back(c);
  }
  return out;
}

// ---- Every writer: reference bytes, nothing else touched ---------------------

TEST(Writers, StoreTheReferenceBytesAndNothingElse) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const size_t n = pixel_size(f);
    for (const auto& c : colours_for(f, 99)) {
      Lanes colour = {c[0], c[1], c[2], c[3]};
      const std::vector<uint8_t> expected = ref_bytes(f, colour);
      ASSERT_EQ(expected.size(), n);
      for (uint8_t fill : {uint8_t(0xA5), uint8_t(0x5A)}) {
        alignas(16) uint8_t buf[64];
        std::memset(buf, fill, sizeof buf);
        f.write(colour, buf + 16);
        bool ok = std::memcmp(buf + 16, expected.data(), n) == 0;
        for (size_t i = 0; i < sizeof buf; ++i)
          if (i < 16 || i >= 16 + n) ok = ok && buf[i] == fill;
        if (!ok) {
          std::string got, want;
          for (size_t i = 0; i < n; ++i) got += std::to_string(buf[16 + i]) + " ";
          for (size_t i = 0; i < n; ++i) want += std::to_string(expected[i]) + " ";
          FAIL() << "colour " << std::hex << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << ": got " << got
                 << "want " << want << (std::memcmp(buf + 16, expected.data(), n) == 0 ? "(guard bytes touched)" : "");
        }
      }
    }
  }
}

// A pixel right against an inaccessible page on either side: a writer that
// touched any byte beyond its pixel would fault.
TEST(Writers, PixelsAgainstGuardPages) {
  const Lanes colour = {fbits(0.5f), fbits(-0.25f), fbits(1.0f), fbits(0.75f)};
  for (const Format& f : kFormats) {
    const size_t n = pixel_size(f);
    tc_test::GuardedBuffer at_end(n, true), at_start(n, false);
    f.write(colour, at_end.data());
    f.write(colour, at_start.data());
    EXPECT_EQ(std::memcmp(at_end.data(), at_start.data(), n), 0) << f.name;
  }
}

// ---- Round trip of every code ----------------------------------------------

// Decoding a stored pixel and writing the colour back gives the same bytes,
// for every code of 8- and 16-bit channels and a sweep of 32-bit ones. The
// exceptions: the most negative SNORM codes decode to -1.0, which encodes
// as -127 / -32767, and half NaNs come back quiet.
TEST(Writers, RoundTripEveryCode) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const size_t n = pixel_size(f);
    const int w = width(f);
    const uint64_t codes = w == 4 ? 1u << 16 : 1u << (8 * w);
    const int channels = int(n) / w;
    for (uint64_t i = 0; i < codes; ++i) {
      alignas(16) uint8_t pixel[16] = {}, expected[16] = {}, back[16];
      for (int ch = 0; ch < channels; ++ch) {
        uint32_t code = uint32_t(i + 0x9E37u * ch);
        if (w == 4) code = uint32_t(i * 0x10001u + 0x9E3779B9u * ch);  // spread over all 32 bits
        if (w < 4) code &= (1u << (8 * w)) - 1;
        uint32_t want = code;
        if (f.type_is("SNORM_INT8") && code == 0x80) want = 0x81;
        if (f.type_is("SNORM_INT16") && code == 0x8000) want = 0x8001;
        if (f.type_is("HALF_FLOAT") && (code & 0x7C00) == 0x7C00 && (code & 0x3FF)) want = code | 0x200;
        std::memcpy(pixel + ch * w, &code, w);
        std::memcpy(expected + ch * w, &want, w);
      }
      Lanes colour;
      f.load(pixel, colour);
      std::memset(back, 0xEE, sizeof back);
      f.write(colour, back);
      if (std::memcmp(back, expected, n) != 0) {
        FAIL() << "code index " << i;
      }
    }
  }
}

// ---- The listed cases, literally ---------------------------------------------

// An input c for which c * s is exactly `scaled` in single precision.
float input_scaling_to(float scaled, float s) {
  float c = scaled / s;
  for (int i = 0; i < 64 && c * s != scaled; ++i) c = std::nextafter(c, (c * s < scaled) ? kInf : -kInf);
  EXPECT_EQ(c * s, scaled);
  return c;
}

std::vector<uint8_t> write_bytes(const Format& f, const Lanes& colour) {
  alignas(16) uint8_t buf[16];
  f.write(colour, buf);
  return std::vector<uint8_t>(buf, buf + pixel_size(f));
}

const Format& format(const char* name) {
  for (auto& f : kFormats)
    if (f.name == name) return f;
  std::abort();
}

std::vector<uint8_t> w1(const char* name, float x) {
  Lanes c = {fbits(x), fbits(x), fbits(x), fbits(x)};
  return write_bytes(format(name), c);
}
std::vector<uint8_t> w1i(const char* name, uint32_t x) {
  Lanes c = {x, x, x, x};
  return write_bytes(format(name), c);
}
std::vector<uint8_t> w4(const char* name, float x, float y, float z, float a) {
  Lanes c = {fbits(x), fbits(y), fbits(z), fbits(a)};
  return write_bytes(format(name), c);
}
using B = std::vector<uint8_t>;

TEST(Writers, ListedCases) {
  EXPECT_EQ(w4("RGBA_UNORM_INT8", 0.5f, 1.0f, 2.0f, -1.0f), (B{128, 255, 255, 0}));
  EXPECT_EQ(w4("BGRA_UNORM_INT8", 1.0f, 0.0f, 0.0f, 1.0f), (B{0, 0, 255, 255}));
  // Scaled values of exactly 2.5 and 3.5 go to the even neighbour.
  EXPECT_EQ(w1("R_UNORM_INT8", input_scaling_to(2.5f, 255.0f)), (B{2}));
  EXPECT_EQ(w1("R_UNORM_INT8", input_scaling_to(3.5f, 255.0f)), (B{4}));
  EXPECT_EQ(w1("R_UNORM_INT16", input_scaling_to(2.5f, 65535.0f)), (B{2, 0}));
  EXPECT_EQ(w1("DEPTH_UNORM_INT16", input_scaling_to(3.5f, 65535.0f)), (B{4, 0}));
  EXPECT_EQ(w1("R_SNORM_INT8", input_scaling_to(2.5f, 127.0f)), (B{2}));
  EXPECT_EQ(w1("RG_SNORM_INT8", input_scaling_to(-3.5f, 127.0f)), (B{0xFC, 0xFC}));
  EXPECT_EQ(w1("R_SNORM_INT16", input_scaling_to(2.5f, 32767.0f)), (B{2, 0}));
  EXPECT_EQ(w1("RGBA_SNORM_INT16", input_scaling_to(3.5f, 32767.0f)), (B{4, 0, 4, 0, 4, 0, 4, 0}));
  // NaN: the largest UNORM code (upper bound first), 0 for DEPTH and SNORM.
  EXPECT_EQ(w1("A_UNORM_INT8", kNaN), (B{255}));
  EXPECT_EQ(w1("R_UNORM_INT16", kNaN), (B{255, 255}));
  EXPECT_EQ(w1("LUMINANCE_UNORM_INT16", kNaN), (B{255, 255}));
  EXPECT_EQ(w1("DEPTH_UNORM_INT16", kNaN), (B{0, 0}));
  EXPECT_EQ(w1("RG_SNORM_INT8", kNaN), (B{0, 0}));
  EXPECT_EQ(w1("R_SNORM_INT16", kNaN), (B{0, 0}));
  // Infinities and -0.0.
  EXPECT_EQ(w1("RGBA_UNORM_INT8", kInf), (B{255, 255, 255, 255}));
  EXPECT_EQ(w1("RGBA_UNORM_INT8", -kInf), (B{0, 0, 0, 0}));
  EXPECT_EQ(w1("R_UNORM_INT8", -0.0f), (B{0}));
  EXPECT_EQ(w1("DEPTH_UNORM_INT16", kInf), (B{255, 255}));
  EXPECT_EQ(w1("DEPTH_UNORM_INT16", -kInf), (B{0, 0}));
  EXPECT_EQ(w1("R_SNORM_INT8", kInf), (B{127}));
  EXPECT_EQ(w1("R_SNORM_INT8", -kInf), (B{0x80}));
  EXPECT_EQ(w1("RGBA_SNORM_INT16", kInf), (B{0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}));
  EXPECT_EQ(w1("R_SNORM_INT16", -kInf), (B{0x00, 0x80}));
  EXPECT_EQ(w1("R_SNORM_INT8", -0.0f), (B{0}));
  EXPECT_EQ(w1("R_HALF_FLOAT", -0.0f), (B{0x00, 0x80}));
  EXPECT_EQ(w1("R_FLOAT", -0.0f), (B{0, 0, 0, 0x80}));
  // SNORM: -1.0, -2.0 and 0.5.
  EXPECT_EQ(w4("RGBA_SNORM_INT8", -1.0f, -2.0f, 0.5f, bitsf(0x42FE0000) / 127.0f * -1.0f), (B{0x81, 0x80, 64, 0x81}));
  EXPECT_EQ(w4("RG_SNORM_INT16", -1.0f, -2.0f, 0, 0), (B{0x01, 0x80, 0x00, 0x80}));
  EXPECT_EQ(w1("R_SNORM_INT16", 0.5f), (B{0x00, 0x40}));
  // Integers saturate; unsigned comparisons for every order.
  for (uint32_t u : {256u, 2147483648u, 4294967295u}) EXPECT_EQ(w1i("RG_UNSIGNED_INT8", u), (B{255, 255}));
  EXPECT_EQ(w1i("R_UNSIGNED_INT16", 70000u), (B{0xFF, 0xFF}));
  EXPECT_EQ(w1i("R_SIGNED_INT8", uint32_t(-200)), (B{0x80}));
  EXPECT_EQ(w1i("R_SIGNED_INT8", 200u), (B{127}));
  EXPECT_EQ(w1i("RG_SIGNED_INT16", 40000u), (B{0xFF, 0x7F, 0xFF, 0x7F}));
  EXPECT_EQ(w1i("R_SIGNED_INT16", uint32_t(-40000)), (B{0x00, 0x80}));
  // HALF_FLOAT.
  EXPECT_EQ(w1("R_HALF_FLOAT", 1.0f), (B{0x00, 0x3C}));
  EXPECT_EQ(w1("R_HALF_FLOAT", 65519.0f), (B{0xFF, 0x7B}));
  EXPECT_EQ(w1("R_HALF_FLOAT", 65520.0f), (B{0x00, 0x7C}));
  EXPECT_EQ(w1("R_HALF_FLOAT", 0x1p-24f), (B{0x01, 0x00}));
  EXPECT_EQ(w1("R_HALF_FLOAT", 0x1p-25f), (B{0x00, 0x00}));
  EXPECT_EQ(w1("R_HALF_FLOAT", bitsf(0xFF800001)), (B{0x00, 0xFE}));  // signalling NaN: quiet, sign kept
  // FLOAT keeps NaN payloads.
  EXPECT_EQ(w1i("R_FLOAT", 0x7F800001u), (B{0x01, 0x00, 0x80, 0x7F}));
  // Lanes a channel order does not take have no effect, NaN included.
  EXPECT_EQ(w4("A_UNORM_INT8", kNaN, kNaN, kNaN, 0.0f), (B{0}));
  EXPECT_EQ(w4("INTENSITY_HALF_FLOAT", 2.0f, kNaN, kNaN, kNaN), (B{0x00, 0x40}));
}

// ---- Half precision, exhaustively ---------------------------------------------

float half_value(uint32_t h) {
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  const int e = (h >> 10) & 0x1F;
  const int m = h & 0x3FF;
  if (e == 0) return sign * std::ldexp(float(m), -24);
  if (e == 31) return m ? bitsf(((h & 0x8000) << 16) | 0x7F800000 | (m << 13)) : sign * kInf;
  return sign * std::ldexp(float(1024 + m), e - 25);
}

uint32_t write_half(float x) {
  alignas(16) uint16_t out[4];
  write_sample_RGBA_HALF_FLOAT(float4{x, -x, x, x}, out);
  EXPECT_EQ(out[1], out[0] ^ 0x8000) << std::hexfloat << x;  // the sign is the only difference
  return out[0];
}

TEST(HalfEncoding, EveryValueAndEveryMidpoint) {
  for (uint32_t h = 0; h < 0x10000; ++h) {
    const float v = half_value(h);
    if ((h & 0x7FFF) > 0x7C00) {  // NaN: quiet, top ten fraction bits kept
      ASSERT_EQ(write_half(v), h | 0x200) << std::hex << h;
      continue;
    }
    ASSERT_EQ(write_half(v), h) << std::hex << h;
    ASSERT_EQ(encode_half(v), h) << std::hex << h;
    if ((h & 0x7FFF) >= 0x7C00) continue;
    // Between h and its upper neighbour (65520 beyond the largest finite).
    const double next = (h & 0x7FFF) == 0x7BFF ? 65536.0 : std::fabs(double(half_value(h + 1)));
    const double mid = (std::fabs(double(v)) + next) / 2;
    const float m = float((h & 0x8000) ? -mid : mid);
    ASSERT_EQ(double(std::fabs(m)), mid);  // midpoints are exact in single precision
    const uint32_t even = (h & 1) ? h + 1 : h;
    ASSERT_EQ(write_half(m), even) << std::hex << h;
    ASSERT_EQ(write_half(std::nextafter(m, 0.0f)), h) << std::hex << h;
    ASSERT_EQ(write_half(std::nextafter(m, (h & 0x8000) ? -kInf : kInf)), h + 1) << std::hex << h;
  }
}

TEST(HalfEncoding, NaNPayloadsAndRandomValuesAgainstTheReference) {
  for (uint32_t top = 0; top < 1024; ++top)
    for (uint32_t low : {0u, 1u, 0x1FFFu, 0x1000u})
      for (uint32_t sign : {0u, 0x80000000u}) {
        const uint32_t bits = sign | 0x7F800000u | (top << 13) | low;
        if ((bits & 0x7FFFFF) == 0) continue;  // infinity
        ASSERT_EQ(write_half(bitsf(bits)), (sign >> 16) | 0x7E00 | top) << std::hex << bits;
      }
  std::mt19937 rng(5);
  for (int n = 0; n < 1 << 20; ++n) {
    uint32_t bits = uint32_t(rng());
    if (n & 1) bits = (bits & 0x807FFFFFu) | ((0x60 + (bits >> 23) % 0x30) << 23);  // exponents near the half range
    ASSERT_EQ(write_half(bitsf(bits)), encode_half(bitsf(bits))) << std::hex << bits;
  }
}

// ---- sRGB -------------------------------------------------------------------

uint32_t srgb_write(float x) {
  uint8_t out[4];
  write_sample_sRGBA_UNORM_INT8(float4{x, x, x, 0.5f}, out);
  uint8_t bgra[4];
  write_sample_sBGRA_UNORM_INT8(float4{x, x, x, 0.5f}, bgra);
  EXPECT_TRUE(out[0] == out[1] && out[1] == out[2] && bgra[0] == out[0] && bgra[2] == out[0]) << std::hexfloat << x;
  EXPECT_EQ(out[3], 128);
  return out[0];
}

TEST(SrgbEncoding, TableEntriesEncodeToTheirOwnCodes) {
  for (int i = 0; i < 256; ++i) EXPECT_EQ(srgb_write(read_imagef_sRGBA_UNORM_INT8_LUT[i]), uint32_t(i)) << i;
}

TEST(SrgbEncoding, ThresholdsBoundsAndChannelOrder) {
  const auto& th = srgb_thresholds();
  for (int c = 0; c < 255; ++c) {
    ASSERT_EQ(srgb_write(th[c]), uint32_t(c + 1)) << c;
    ASSERT_EQ(srgb_write(std::nextafter(th[c], 0.0f)), uint32_t(c)) << c;
  }
  EXPECT_EQ(srgb_write(kNaN), 255u);
  EXPECT_EQ(srgb_write(kInf), 255u);
  EXPECT_EQ(srgb_write(2.0f), 255u);
  EXPECT_EQ(srgb_write(-kInf), 0u);
  EXPECT_EQ(srgb_write(-0.0f), 0u);
  EXPECT_EQ(srgb_write(0x1p-149f), 0u);
  // Channels in the decoders' order; alpha by the UNORM_INT8 rule.
  uint8_t px[4];
  const float t128 = read_imagef_sRGBA_UNORM_INT8_LUT[128];
  write_sample_sBGRA_UNORM_INT8(float4{1.0f, t128, 0.0f, kNaN}, px);
  EXPECT_EQ(B(px, px + 4), (B{0, 128, 255, 255}));
  write_sample_sRGBA_UNORM_INT8(float4{1.0f, t128, 0.0f, 0.5f}, px);
  EXPECT_EQ(B(px, px + 4), (B{255, 128, 0, 128}));
}

// Every float in [0, 1] at a stride, plus every value around the thresholds
// above: the code is the reference count and never decreases.
TEST(SrgbEncoding, MonotonicAndExactOverASweep) {
  uint32_t last = 0;
  for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 331) {
    const float x = bitsf(bits);
    uint8_t out[4];
    write_sample_sRGBA_UNORM_INT8(float4{x, x, x, x}, out);
    ASSERT_EQ(out[0], encode_srgb(x)) << std::hexfloat << x;
    ASSERT_GE(out[0], last);
    last = out[0];
  }
  EXPECT_EQ(last, 255u);
}

// ---- Rounding mode ------------------------------------------------------------

class RoundingMode : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(std::fesetround(GetParam()), 0); }
  void TearDown() override { std::fesetround(FE_TONEAREST); }
};

// The UNORM writers and cvt_to_norm convert by the current mode (MXCSR);
// the half, SNORM and 16-bit depth writers round to nearest even whatever
// the mode. The inputs scale exactly, so only the conversion can differ.
TEST_P(RoundingMode, OnlyUnormAndCvtToNormFollowIt) {
  volatile float in[4] = {127.5f, 63.75f, -63.75f, 32767.5f};  // not folded at compile time
  const float mode_127_5 = std::nearbyint(in[0]);                // by the mode under test
  const float mode_63_75 = std::nearbyint(in[1]);
  const float mode_m63_75 = std::nearbyint(in[2]);
  const float mode_32767_5 = std::nearbyint(in[3]);
  // The modes differ: the test shows something only if they do.
  if (GetParam() == FE_TOWARDZERO) {
    ASSERT_EQ(mode_127_5, 127.0f);
  }
  if (GetParam() == FE_UPWARD) {
    ASSERT_EQ(mode_m63_75, -63.0f);
  }
  uint8_t px[8];
  write_sample_RGBA_UNORM_INT8(float4{0.5f, 0.25f, 1.0f, 0.0f}, px);
  EXPECT_EQ(B(px, px + 4), (B{uint8_t(mode_127_5), uint8_t(mode_63_75), 255, 0}));
  write_sample_R_UNORM_INT16(float4{0.5f, 0, 0, 0}, px);  // 32767.5
  EXPECT_EQ(px[0] | px[1] << 8, int(mode_32767_5));
  EXPECT_BITS(cvt_to_norm(float4{0.5f, 0.25f, -0.25f, 0.5f}, float4{255.0f, 255.0f, 255.0f, 255.0f},
                          float4{-255.0f, -255.0f, -255.0f, 200.0f}),
              (int4{int(mode_127_5), int(mode_63_75), int(mode_m63_75), 200}));

  // Nearest even in every mode.
  write_sample_R_SNORM_INT8(float4{0.5f, 0, 0, 0}, px);  // 63.5
  EXPECT_EQ(px[0], 64);
  write_sample_RGBA_SNORM_INT8(float4{-0.5f, 0.5f, -0.5f, 0.5f}, px);
  EXPECT_EQ(B(px, px + 4), (B{0xC0, 64, 0xC0, 64}));
  write_sample_RG_SNORM_INT16(float4{0.5f, -0.5f, 0, 0}, px);  // +-16383.5
  EXPECT_EQ(B(px, px + 4), (B{0x00, 0x40, 0x00, 0xC0}));
  write_sample_R_SNORM_INT16(float4{-0.5f, 0, 0, 0}, px);
  EXPECT_EQ(B(px, px + 2), (B{0x00, 0xC0}));
  write_sample_DEPTH_UNORM_INT16(float4{0.5f, 0, 0, 0}, px);  // 32767.5
  EXPECT_EQ(B(px, px + 2), (B{0x00, 0x80}));
  const float above = 1.0f + 0x1p-10f * 0.75f, tie = 1.0f + 0x1p-11f;
  write_sample_RGBA_HALF_FLOAT(float4{above, -above, tie, -tie}, px);
  EXPECT_EQ(B(px, px + 8), (B{0x01, 0x3C, 0x01, 0xBC, 0x00, 0x3C, 0x00, 0xBC}));
  EXPECT_EQ(__ocl_kelp_x0_cvtfptoi32rtesatf1(2.5f), 2);
  EXPECT_EQ(__ocl_kelp_x0_cvtfptou32rtesatf1(3.5f), 4u);
  EXPECT_EQ(__ocl_kelp_x0_cvtfptoi32rtenosatf1(-2.5f), -2);
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundingMode, ::testing::Values(FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD));

// ---- The stand-in conversion routines ------------------------------------------

TEST(VmathStandIns, NearestEvenAndTheStatedSaturation) {
  struct U { float in; uint32_t out; };
  for (U c : {U{-1.0f, 0}, U{-0.4f, 0}, U{-kInf, 0}, U{0.5f, 0}, U{1.5f, 2}, U{2.5f, 2}, U{65535.5f, 65536},
              U{2147483648.0f, 2147483648u}, U{3.0e9f, 3000000000u}, U{4294967040.0f, 4294967040u},
              U{4294967296.0f, 4294967295u}, U{1.0e20f, 4294967295u}, U{kInf, 4294967295u}})
    EXPECT_EQ(__ocl_kelp_x0_cvtfptou32rtesatf1(c.in), c.out) << c.in;

  struct I { float in; int32_t out; };
  const std::vector<I> sat = {{2.5f, 2},          {-2.5f, -2},         {3.5f, 4},
                              {-0.5f, 0},         {2147483520.0f, 2147483520},
                              {2147483648.0f, INT_MAX}, {1.0e10f, INT_MAX}, {kInf, INT_MAX},
                              {-2147483648.0f, INT_MIN}, {-3.0e9f, INT_MIN}, {-kInf, INT_MIN}};
  for (const I& c : sat) {
    EXPECT_EQ(__ocl_kelp_x0_cvtfptoi32rtesatf1(c.in), c.out) << c.in;
    const int4 v = __ocl_kelp_x0_cvtfptoi32rtesatf4(float4{c.in, -c.in, c.in, 0.5f});
    EXPECT_EQ(v[0], c.out) << c.in;
    EXPECT_EQ(v[2], c.out) << c.in;
    EXPECT_EQ(v[3], 0);
  }
  for (float x = -128.0f; x <= 127.0f; x += 0.25f) {
    const int want = int(std::nearbyint(x));  // the default mode: ties to even
    EXPECT_EQ(__ocl_kelp_x0_cvtfptoi32rtenosatf1(x), want) << x;
    const int4 v = __ocl_kelp_x0_cvtfptoi32rtenosatf4(float4{x, x, -x > 127.0f ? 127.0f : -x, 0.0f});
    EXPECT_EQ(v[0], want) << x;
  }
}

}  // namespace
