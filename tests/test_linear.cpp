// Linear filtering: the blend kernels and the linear readers agree bit for
// bit with a plain scalar formulation written here (one float operation per
// line, std::fma exactly where the blend rules put a fused multiply-add), and
// the border readers never touch an outside neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "format_facts.h"
#include "format_registry.h"
#include "image.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::bitsf;
using tc_test::fbits;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = bitsf(0x7FC00000u);
constexpr int kIntMin = std::numeric_limits<int>::min();

// ---- Comparison --------------------------------------------------------
//
// Lanes are compared bit for bit. The one exception is which NaN comes out
// where two different NaNs meet in one operation (a NaN weight times a NaN
// texel, say): IEEE leaves that choice open, and x86 takes it from the
// instruction's operand slot, which the compiler picks. So where the
// reference lane is a NaN, any NaN is accepted.
::testing::AssertionResult SameBlend(const char* ea, const char* eb, float4 got, float4 want) {
  for (int k = 0; k < 4; ++k) {
    const bool ok = std::isnan(want[k]) ? std::isnan(got[k]) : fbits(got[k]) == fbits(want[k]);
    if (!ok)
      return ::testing::AssertionFailure() << ea << " = " << tc_test::lane_text(got) << " but " << eb << " = "
                                           << tc_test::lane_text(want) << " (lane " << k << ")";
  }
  return ::testing::AssertionSuccess();
}
#define EXPECT_BLEND(got, want) EXPECT_PRED_FORMAT2(SameBlend, got, want)

// ---- The scalar formulation ---------------------------------------------

float ref_1d(float t0, float t1, float u) {
  const float a = 1.0f - u;
  const float p = u * t1;
  return std::fma(a, t0, p);
}

struct Weights2 {
  float w00, w10, w01, w11;
};

Weights2 weights_2d(float u, float v) {
  const float a = 1.0f - u;
  const float b = 1.0f - v;
  const float w00 = a * b;
  const float w10 = u * b;
  const float w01 = v * a;
  const float w11 = u * v;
  return {w00, w10, w01, w11};
}

float ref_2d(float t00, float t10, float t01, float t11, float u, float v) {
  const Weights2 w = weights_2d(u, v);
  float acc = w.w10 * t10;
  acc = std::fma(w.w00, t00, acc);
  acc = std::fma(w.w01, t01, acc);
  acc = std::fma(w.w11, t11, acc);
  return acc;
}

float ref_2d_ch1(float s00, float s10, float s01, float s11, float u, float v) {
  const Weights2 w = weights_2d(u, v);
  const float p00 = w.w00 * s00;
  const float p10 = w.w10 * s10;
  const float p01 = w.w01 * s01;
  const float p11 = w.w11 * s11;
  float r = p00 + p10;
  r = r + p01;
  r = r + p11;
  return r;
}

// t: T000, T100, T010, T110, T001, T101, T011, T111.
float ref_3d(const float t[8], float u, float v, float w) {
  const Weights2 q = weights_2d(u, v);
  const float c = 1.0f - w;
  const float w000 = c * q.w00;
  const float w100 = c * q.w10;
  const float w010 = c * q.w01;
  const float w110 = c * q.w11;
  const float w001 = w * q.w00;
  const float w101 = w * q.w10;
  const float w011 = w * q.w01;
  const float w111 = w * q.w11;
  float acc = w100 * t[1];
  acc = std::fma(w000, t[0], acc);
  acc = std::fma(w010, t[2], acc);
  acc = std::fma(w110, t[3], acc);
  acc = std::fma(w001, t[4], acc);
  acc = std::fma(w101, t[5], acc);
  acc = std::fma(w011, t[6], acc);
  acc = std::fma(w111, t[7], acc);
  return acc;
}

// The four-lane blends, lane by lane.
float4 ref_blend(int dims, const float4* t, float4 f) {
  float4 r;
  for (int k = 0; k < 4; ++k) {
    if (dims == 1) {
      r[k] = ref_1d(t[0][k], t[1][k], f[0]);
    } else if (dims == 2) {
      r[k] = ref_2d(t[0][k], t[1][k], t[2][k], t[3][k], f[0], f[1]);
    } else {
      const float lane[8] = {t[0][k], t[1][k], t[2][k], t[3][k], t[4][k], t[5][k], t[6][k], t[7][k]};
      r[k] = ref_3d(lane, f[0], f[1], f[2]);
    }
  }
  return r;
}

// ---- Random values ------------------------------------------------------

struct Rng {
  std::mt19937 gen;
  explicit Rng(uint32_t seed) : gen(seed) {}
  uint32_t bits() { return uint32_t(gen()); }
  int below(int n) { return int(bits() % uint32_t(n)); }
  float unit() { return float(bits() >> 8) * 0x1p-24f; }  // [0, 1)

  // Texel lanes: mostly ordinary colours, sometimes any bits, zeros,
  // infinities and NaN.
  float texel() {
    switch (below(16)) {
      case 0:
        return bitsf(bits());
      case 1:
        return below(2) ? kInf : -kInf;
      case 2:
        return kNaN;
      case 3:
        return below(2) ? 0.0f : -0.0f;
      case 4:
        return 1.0f;
      default:
        return unit() * 4.0f - 1.0f;
    }
  }
  // Fraction lanes: [0, 1) mostly, and exactly 0, 1.0, NaN, infinities and
  // values outside [0, 1].
  float fraction() {
    switch (below(12)) {
      case 0:
        return 0.0f;
      case 1:
        return 1.0f;
      case 2:
        return kNaN;
      case 3:
        return below(2) ? kInf : -kInf;
      case 4:
        return unit() * 8.0f - 4.0f;
      case 5:
        return bitsf(0x3F7FFFFFu);  // just below 1
      default:
        return unit();
    }
  }
  float4 texel4() { return float4{texel(), texel(), texel(), texel()}; }
  float4 fraction4() { return float4{fraction(), fraction(), fraction(), fraction()}; }
};

// ---- Blend kernels --------------------------------------------------------

TEST(BlendKernels, AgreeWithTheScalarFormulationOnRandomTexels) {
  Rng rng(1);
  for (int i = 0; i < 20000; ++i) {
    float4 t[8];
    for (auto& x : t) x = rng.texel4();
    const float4 f = rng.fraction4();
    EXPECT_BLEND(SampleImage1DFloat(t[0], t[1], f), ref_blend(1, t, f));
    EXPECT_BLEND(SampleImage2DFloat(t[0], t[1], t[2], t[3], f), ref_blend(2, t, f));
    EXPECT_BLEND(SampleImage3DFloat(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], f), ref_blend(3, t, f));
    const float r = ref_2d_ch1(t[0][0], t[0][1], t[0][2], t[0][3], f[0], f[1]);
    EXPECT_BLEND(SampleImage2DFloatCh1(t[0], f), (float4{r, r, r, r}));
    if (HasFailure()) break;
  }
}

TEST(BlendKernels, OneDimensionalExamples) {
  const float4 t0{1.0f, 0.1f, -0.0f, 5.0f};
  const float4 t1{2.0f, 0.7f, kInf, 5.0f};
  // u = 0: the zero weight still turns the infinity into NaN.
  const float4 r0 = SampleImage1DFloat(t0, t1, float4{0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(fbits(r0[0]), fbits(1.0f));
  EXPECT_EQ(fbits(r0[1]), fbits(0.1f));
  EXPECT_TRUE(std::isnan(r0[2]));
  EXPECT_EQ(fbits(r0[3]), fbits(5.0f));
  EXPECT_BITS(SampleImage1DFloat(t0, t1, float4{0.3f, 0.0f, 0.0f, 0.0f}), (float4{1.29999995f, 0.280000001f, kInf, 5.0f}));
}

TEST(BlendKernels, AllOnesBlend) {
  const float4 one{1.0f, 1.0f, 1.0f, 1.0f};
  // 1D keeps 1.0 for every u in [0, 1]: every float of [0, 1] with the low
  // eight bits cleared, and 1.0 itself.
  for (uint32_t b = 0; b <= 0x3F800000u; b += 0x100) {
    const float4 f{bitsf(b), 0.0f, 0.0f, 0.0f};
    ASSERT_BITS(SampleImage1DFloat(one, one, f), one) << "u bits " << b;
  }
  const float4 f2{0.1f, 0.1f, 0.0f, 0.0f};
  const float lo = bitsf(0x3F7FFFFEu);  // 1 - 2^-23
  EXPECT_BITS(SampleImage2DFloat(one, one, one, one, f2), (float4{lo, lo, lo, lo}));
  const float lo3 = bitsf(0x3F7FFFFFu);  // 1 - 2^-24
  const float hi3 = bitsf(0x3F800001u);  // 1 + 2^-23
  EXPECT_BITS(SampleImage3DFloat(one, one, one, one, one, one, one, one, (float4{0.1f, 0.2f, 0.3f, 0.0f})),
              (float4{lo3, lo3, lo3, lo3}));
  EXPECT_BITS(SampleImage3DFloat(one, one, one, one, one, one, one, one, (float4{0.3f, 0.3f, 0.3f, 0.0f})),
              (float4{hi3, hi3, hi3, hi3}));
}

TEST(BlendKernels, TheTwoTwoDimensionalKernelsDifferByOneUlp) {
  const float4 f{0.1f, 0.4f, 0.0f, 0.0f};
  const float four_lane = bitsf(fbits(0.21f) + 1);  // 0.210000008
  const float single = 0.21f;                       // 0.209999993
  auto rep = [](float x) { return float4{x, x, x, x}; };
  EXPECT_BITS(SampleImage2DFloat(rep(0.1f), rep(0.2f), rep(0.3f), rep(0.9f), f), rep(four_lane));
  EXPECT_BITS(SampleImage2DFloatCh1((float4{0.1f, 0.2f, 0.3f, 0.9f}), f), rep(single));
}

TEST(BlendKernels, FractionOfOneGivesTheFirstNeighbourWeightZeroButNaNStillSpreads) {
  const float4 inf4{kInf, 2.0f, kNaN, 3.0f};
  const float4 x{7.0f, 7.0f, 7.0f, 7.0f};
  const float4 f{1.0f, 1.0f, 1.0f, 0.0f};
  const float4 r1 = SampleImage1DFloat(inf4, x, f);
  EXPECT_TRUE(std::isnan(r1[0]) && std::isnan(r1[2]));
  EXPECT_EQ(r1[1], 7.0f);
  EXPECT_EQ(r1[3], 7.0f);
  const float4 r2 = SampleImage2DFloat(inf4, x, x, x, f);
  EXPECT_TRUE(std::isnan(r2[0]) && std::isnan(r2[2]));
  EXPECT_EQ(r2[1], 7.0f);
  const float4 r3 = SampleImage3DFloat(x, x, x, x, x, x, x, inf4, float4{0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(std::isnan(r3[0]) && std::isnan(r3[2]));
  EXPECT_EQ(r3[1], 7.0f);
}

TEST(BlendKernels, LaneWOfTheFractionHasNoEffect) {
  Rng rng(2);
  for (int i = 0; i < 200; ++i) {
    float4 t[8];
    for (auto& x : t) x = rng.texel4();
    float4 f = rng.fraction4();
    f[3] = 0.0f;
    const float4 a1 = SampleImage1DFloat(t[0], t[1], f);
    const float4 a2 = SampleImage2DFloat(t[0], t[1], t[2], t[3], f);
    const float4 ac = SampleImage2DFloatCh1(t[0], f);
    const float4 a3 = SampleImage3DFloat(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], f);
    for (float w : {kNaN, kInf, -1.0f, 0.5f}) {
      f[3] = w;
      EXPECT_BITS(SampleImage1DFloat(t[0], t[1], f), a1);
      EXPECT_BITS(SampleImage2DFloat(t[0], t[1], t[2], t[3], f), a2);
      EXPECT_BITS(SampleImage2DFloatCh1(t[0], f), ac);
      EXPECT_BITS(SampleImage3DFloat(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], f), a3);
    }
  }
}

// ---- Golden rows ------------------------------------------------------------
//
// Texels and fractions with full mantissas, so that every weight, product
// and partial sum rounds. In each row every kernel's result differs in some
// lane from the exactly rounded blend; the 2D and 3D results also from the
// same chain with plain products in place of the fmas, and the single-channel
// one from the chain whose first sum is fused. The expected bits were worked
// out once, one rounded operation at a time.

// T000, T100, T010, T110, T001, T101, T011, T111 (T0, T1 and T00 ... T11 are
// the first ones). Lane x of the first gives s00 ... s11 of the single-channel
// blend: 0.1, 0.7, -2.5, 1.
const float4 kGoldenTexels[8] = {
    {0x1.99999ap-4f, 0x1.666666p-1f, -0x1.4p+1f, 0x1p+0f},    {0x1.ccccccp-1f, 0x1.333334p-2f, 0x1.0624dep-10f, 0.0f},
    {0x1.555556p-2f, -0x1.99999ap-3f, 0x1.fp+2f, 0x1p-1f},    {0x1.333334p-1f, 0x1.19999ap+0f, -0x1.47ae14p-7f, 0x1p+0f},
    {0x1p-2f, 0x1.ccccccp-2f, 0x1.a66666p+1f, 0x1.8p-1f},     {0x1.99999ap-5f, 0x1.e66666p-1f, -0x1.b33334p+0f, 0x1.99999ap-3f},
    {0x1.99999ap-1f, 0x1.333334p-3f, 0x1p-4f, 0x1p+0f},       {0x1.666666p-2f, 0x1.4cccccp-1f, 0x1.19999ap+1f, 0x1.ccccccp-1f},
};

struct Lanes4 {
  uint32_t v[4];
  float4 f() const { return float4{bitsf(v[0]), bitsf(v[1]), bitsf(v[2]), bitsf(v[3])}; }
};

struct GoldenBlendRow {
  uint32_t u, v, w;
  Lanes4 d1, d2;
  uint32_t ch1;
  Lanes4 d3;
  float4 fraction() const { return float4{bitsf(u), bitsf(v), bitsf(w), 0.0f}; }
};

const GoldenBlendRow kGoldenBlendRows[] = {
    {0x3D2FD4BA, 0x3DB63BB3, 0x3F0FC285,
     {0x3E0990F2, 0x3F2ECDE1, 0xC01920FC, 0x3F7502B4},
     {0x3E1CBD9C, 0x3F1BF720, 0xBFC2880B, 0x3F6B1677},
     0xBDC19224,
     {0x3E6B2311, 0x3F045235, 0x3F6B7A10, 0x3F52F135}},
    {0x3E62E8A3, 0x3DB95518, 0x3E9608B6,
     {0x3E8DF6A8, 0x3F1C8256, 0xBFF9100A, 0x3F4745D7},
     {0x3E934C80, 0x3F1062DB, 0xBF9CABE3, 0x3F4363C7},
     0x3D64A57D,
     {0x3E8DB5AE, 0x3F0E1BC7, 0xBE88A548, 0x3F3BA0BA}},
    {0x3F227E1A, 0x3DF060E2, 0x3E9289E7,
     {0x3F1B9814, 0x3EE467EB, 0xBF699B26, 0x3EBB03CC},
     {0x3F186EEC, 0x3EEF2A7F, 0xBEF2A3F7, 0x3ED62F14},
     0x3EC8903D,
     {0x3EF25FA7, 0x3F0B0082, 0xBE847251, 0x3EDCD788}},
    {0x3E5BB0E2, 0x3D5D8143, 0x3E673E75,
     {0x3E8B138E, 0x3F1D3B1D, 0xBFFB51B2, 0x3F4913C8},
     {0x3E8E5E6A, 0x3F15D20B, 0xBFC39B48, 0x3F469C46},
     0x3DF9613A,
     {0x3E894434, 0x3F134410, 0xBF3370A8, 0x3F3F6125}},
    {0x3D79EE69, 0x3E41D97F, 0x3DD3675C,
     {0x3E1862E2, 0x3F2CF3A3, 0xC0163BB0, 0x3F706119},
     {0x3E3F4F31, 0x3F065CD4, 0xBF068929, 0x3F5C956F},
     0xBEA4E88F,
     {0x3E4F65B6, 0x3F03B0A6, 0xBE5E180A, 0x3F5A2264}},
    {0x3E329C4D, 0x3E628E90, 0x3E83D2DB,
     {0x3E7549D7, 0x3F2156C5, 0xC00414B9, 0x3F5358ED},
     {0x3E8A89B9, 0x3EFE5119, 0xBE449247, 0x3F45D8BD},
     0xBE8470EB,
     {0x3E91FED2, 0x3EFAE7E9, 0x3EBCF530, 0x3F42CEF8}},
};

TEST(BlendKernels, GoldenRowsWhereProductsAndSumsRound) {
  const float4* t = kGoldenTexels;
  for (const GoldenBlendRow& r : kGoldenBlendRows) {
    SCOPED_TRACE("fraction " + tc_test::lane_text(r.fraction()));
    const float4 f = r.fraction();
    EXPECT_BITS(SampleImage1DFloat(t[0], t[1], f), r.d1.f());
    EXPECT_BITS(SampleImage2DFloat(t[0], t[1], t[2], t[3], f), r.d2.f());
    const float c = bitsf(r.ch1);
    EXPECT_BITS(SampleImage2DFloatCh1(t[0], f), (float4{c, c, c, c}));
    EXPECT_BITS(SampleImage3DFloat(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], f), r.d3.f());
  }
}

// ---- The readers, by format ---------------------------------------------

using Reader = tc_test::LinearFn;

// The formats with linear readers (format_registry.h).
struct Format {
  const char* order;
  const char* type;
  const Reader (*read)[2];  // read[dims - 1][clamp]
  tc_test::LoadFn load_lanes;
  float4 load(const void* p) const {
    const tc_test::Px b = load_lanes(p);
    float4 v;
    std::memcpy(&v, b.v, 16);
    return v;
  }
};

const std::vector<Format> kFormats = [] {
  std::vector<Format> v;
  for (const tc_test::Format& f : tc_test::formats())
    if (f.linear) v.push_back(Format{f.order, f.type, f.linear_read, f.load});
  return v;
}();

const Format& format(const std::string& order, const std::string& type) {
  for (const Format& f : kFormats)
    if (order == f.order && type == f.type) return f;
  static const Format none{};
  ADD_FAILURE() << "no format " << order << "_" << type;
  return none;
}

// Format facts (format_facts.h).
int channel_bytes(const Format& f) { return int(tc_test::channel_bytes_of(f.type)); }
int channels(const Format& f) { return int(tc_test::channels_of(f.order)); }
unsigned pixel_bytes(const Format& f) { return tc_test::pixel_bytes_of(f.order, f.type); }
bool is_luminance(const Format& f) { return std::string(f.order) == "LUMINANCE"; }
bool single_channel(const Format& f) { return is_luminance(f) || std::string(f.order) == "INTENSITY"; }
float4 border_texel(const Format& f) {
  const float a = tc_test::border_alpha_is_one(f.order) ? 1.0f : 0.0f;
  return float4{0.0f, 0.0f, 0.0f, a};
}

TEST(LinearReaders, ThereAre35FilterableFormats) { EXPECT_EQ(kFormats.size(), 35u); }

// The neighbour positions, as the neighbour table gives them, with the lane w
// that the border test sees.
std::vector<int4> positions(int dims, int4 c0, int4 c1) {
  if (dims == 1) return {c0, c1};
  if (dims == 2) return {c0, int4{c1[0], c0[1], 0, 0}, int4{c0[0], c1[1], 0, 0}, c1};
  std::vector<int4> p;
  for (int n = 0; n < 8; ++n) {
    const int4 a = (n == 0) ? c0 : (n == 7) ? c1 : int4{0, 0, 0, 0};
    int4 q{(n & 1) ? c1[0] : c0[0], (n & 2) ? c1[1] : c0[1], (n & 4) ? c1[2] : c0[2], a[3]};
    p.push_back(q);
  }
  return p;
}

bool outside(int4 p, const ImageDescriptor& d) {
  for (int k = 0; k < 4; ++k) {
    const bool counts = ((d.checkMask >> (4 * k)) & 0xF) != 0;
    if (counts && (p[k] < 0 || p[k] >= d.extent[k])) return true;
  }
  return false;
}

const uint8_t* address(int4 p, const ImageDescriptor& d, const void* data) {
  uint32_t off = uint32_t(p[0]) * d.pitch[0];
  off += uint32_t(p[1]) * d.pitch[1];
  off += uint32_t(p[2]) * d.pitch[2];
  return static_cast<const uint8_t*>(data) + off;
}

// The reader's result, from the exported decoders and the scalar blend.
float4 reference(const Format& f, int dims, bool clamp, int4 c0, int4 c1, float4 frac, const ImageDescriptor& d,
                 const void* data) {
  std::vector<float4> t;
  for (int4 p : positions(dims, c0, c1))
    t.push_back(clamp && outside(p, d) ? border_texel(f) : f.load(address(p, d, data)));
  float4 r;
  if (dims == 2 && !clamp && single_channel(f)) {
    const float s = ref_2d_ch1(t[0][0], t[1][0], t[2][0], t[3][0], frac[0], frac[1]);
    r = float4{s, s, s, s};
  } else {
    r = ref_blend(dims, t.data(), frac);
  }
  if (is_luminance(f)) r[3] = 1.0f;
  return r;
}

// Random pixel bytes; FLOAT channels get the texel mix (ordinary colours
// mostly, and the special values), since random words are rarely ordinary.
void fill_pixels(const Format& f, uint8_t* p, size_t bytes, Rng& rng) {
  if (channel_bytes(f) == 4) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      const float x = rng.texel();
      std::memcpy(p + i, &x, 4);
    }
  } else {
    for (size_t i = 0; i < bytes; ++i) p[i] = uint8_t(rng.bits());
  }
}

struct Sizes {
  int w, h, d;
};
Sizes sizes(int dims) { return {5, dims >= 2 ? 4 : 1, dims >= 3 ? 3 : 1}; }

// A corner lane inside [0, n), and its partner: the next one, the same one
// (a clamped edge) or any other (after a wrap).
void inside_pair(Rng& rng, int n, int& a, int& b) {
  a = rng.below(n);
  switch (rng.below(4)) {
    case 0:
      b = a;
      break;
    case 1:
      b = rng.below(n);
      break;
    default:
      b = a + 1 < n ? a + 1 : 0;
  }
}

class ReaderSweep : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Each call takes one of two descriptors. The image's own one has pitch 0
// and no checkMask bits for the dimensions it lacks, so those corner lanes
// may hold anything a translator leaves there. The "wide" one (1D and 2D
// readers only) gives the lacking lanes a pitch and an extent of 2, so that
// the lanes each neighbour takes from each corner show in its address and,
// when checkMask selects them, in its border test (lane w included).
TEST_P(ReaderSweep, AgreesWithTheScalarFormulation) {
  const auto [index, dims, clamp] = GetParam();
  const Format& f = kFormats[index];
  const Sizes s = sizes(dims);
  const unsigned px = pixel_bytes(f);
  const ImageDescriptor own = tc_test::make_descriptor(dims, s.w, s.h, s.d, px);
  const ImageDescriptor wide = tc_test::make_descriptor(3, s.w, dims >= 2 ? s.h : 2, dims >= 3 ? s.d : 2, px);
  const int4 ext = wide.extent;
  tc_test::GuardedBuffer buf(size_t(ext[0]) * ext[1] * ext[2] * px);
  Rng rng(uint32_t(index * 8 + dims * 2 + clamp));
  fill_pixels(f, buf.data(), buf.size(), rng);
  for (int i = 0; i < 800; ++i) {
    const bool use_wide = dims < 3 && rng.below(2);
    ImageDescriptor d = use_wide ? wide : own;
    const uint32_t own_mask = own.checkMask;
    if (clamp) {
      // Masks that select the same lanes behave alike; the bits above the
      // sixteen pattern bits select nothing.
      const uint32_t variants[] = {own_mask, own_mask & 0x0111u, own_mask & 0x0842u, own_mask | 0xFFFF0000u,
                                   use_wide ? 0x0FFFu : own_mask, use_wide ? 0xF0FFu : own_mask};
      d.checkMask = variants[rng.below(6)];
    }
    int4 c0, c1;
    for (int k = 0; k < 4; ++k) {
      const bool tested = clamp && ((d.checkMask >> (4 * k)) & 0xF) != 0;
      const bool addressed = k < 3 && d.pitch[k] != 0;
      if (tested && rng.below(2)) {
        // Anywhere around the edges, and far outside.
        c0[k] = rng.below(8) ? rng.below(ext[k] + 3) - 2 : kIntMin + rng.below(2);
        c1[k] = rng.below(2) ? c0[k] + 1 : rng.below(ext[k] + 3) - 2;
      } else if (addressed) {
        int a, b;
        inside_pair(rng, ext[k], a, b);
        c0[k] = a;
        c1[k] = b;
      } else {
        // What a translator leaves in a lane without pitch, or lane w.
        c0[k] = k == 3 ? int(rng.bits()) : rng.below(3) - 1;
        c1[k] = k == 3 && rng.below(2) ? c0[k] : rng.below(3) - 1;
      }
    }
    const float4 frac = rng.fraction4();
    const float4 got = f.read[dims - 1][clamp](c0, c1, frac, &d, buf.data());
    const float4 want = reference(f, dims, clamp, c0, c1, frac, d, buf.data());
    EXPECT_BLEND(got, want) << "c0 " << tc_test::lane_text(c0) << " c1 " << tc_test::lane_text(c1) << " frac "
                            << tc_test::lane_text(frac) << " checkMask " << std::hex << d.checkMask
                            << (use_wide ? " wide" : "");
    if (HasFailure()) break;
  }
}

std::string sweep_name(const ::testing::TestParamInfo<std::tuple<int, int, bool>>& info) {
  const auto [index, dims, clamp] = info.param;
  return std::string(kFormats[index].order) + "_" + kFormats[index].type + "_" + std::to_string(dims) + "D_" +
         (clamp ? "CLAMP" : "NO_CLAMP");
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ReaderSweep,
                         ::testing::Combine(::testing::Range(0, 35), ::testing::Values(1, 2, 3), ::testing::Bool()),
                         sweep_name);

// ---- Reader examples ------------------------------------------------------

// A 2D image of a FLOAT format whose channels all hold the given values,
// texel by texel (row-major); w x h texels.
struct FloatImage {
  ImageDescriptor d;
  std::vector<float4> store;  // 16-byte aligned, room for four channels a texel
  FloatImage(const Format& f, int w, int h, const std::vector<float>& texels)
      : d(tc_test::make_descriptor(2, w, h, 1, pixel_bytes(f))), store(size_t(w) * h) {
    float* p = reinterpret_cast<float*>(store.data());
    const int n = channels(f);
    for (int i = 0; i < w * h; ++i)
      for (int c = 0; c < n; ++c) p[i * n + c] = texels[texels.size() == 1 ? 0 : size_t(i)];
  }
  const void* data() const { return store.data(); }
};

TEST(LinearReaders, ConstantLanesAreBlendedLikeAnyOther) {
  const float half_lo = bitsf(0x3EFFFFFEu);  // 0.49999994
  const float one_lo = bitsf(0x3F7FFFFEu);   // 0.99999988
  const int4 c0{1, 1, 0, 0}, c1{2, 2, 0, 0};
  const float4 f{0.1f, 0.1f, 0.0f, 0.0f};
  struct Case {
    const char* order;
    float4 want;
  } cases[] = {{"R", {half_lo, 0.0f, 0.0f, one_lo}},
               {"DEPTH", {half_lo, one_lo, one_lo, one_lo}},
               {"LUMINANCE", {half_lo, half_lo, half_lo, 1.0f}}};
  for (const Case& c : cases) {
    const Format& fm = format(c.order, "FLOAT");
    FloatImage img(fm, 4, 4, {0.5f});
    EXPECT_BITS(fm.read[1][0](c0, c1, f, &img.d, img.data()), c.want) << c.order;
    EXPECT_BITS(fm.read[1][1](c0, c1, f, &img.d, img.data()), c.want) << c.order;
    // In 1D those lanes stay exactly 1.0 for every fraction.
    Rng rng(3);
    for (int i = 0; i < 200; ++i) {
      const float u = i < 2 ? float(i) : rng.unit();
      const float4 r = fm.read[0][0](c0, c1, float4{u, 0.0f, 0.0f, 0.0f}, &img.d, img.data());
      for (int k = 1; k < 4; ++k)
        if (c.want[k] == one_lo) {
          ASSERT_EQ(fbits(r[k]), fbits(1.0f)) << c.order << " u " << u;
        }
    }
  }
}

TEST(LinearReaders, TwoDimensionalSingleChannelBlendOnlyWithoutBorder) {
  const int4 c0{0, 0, 0, 0}, c1{1, 1, 0, 0};
  const float4 f{0.1f, 0.4f, 0.0f, 0.0f};
  const float single = 0.21f;                       // 0.209999993
  const float four_lane = bitsf(fbits(0.21f) + 1);  // 0.210000008
  for (const char* order : {"INTENSITY", "LUMINANCE"}) {
    const Format& fm = format(order, "FLOAT");
    FloatImage img(fm, 2, 2, {0.1f, 0.2f, 0.3f, 0.9f});
    const float a = is_luminance(fm) ? 1.0f : single;
    const float a4 = is_luminance(fm) ? 1.0f : four_lane;
    EXPECT_BITS(fm.read[1][0](c0, c1, f, &img.d, img.data()), (float4{single, single, single, a})) << order;
    EXPECT_BITS(fm.read[1][1](c0, c1, f, &img.d, img.data()), (float4{four_lane, four_lane, four_lane, a4}))
        << order;
  }
}

TEST(LinearReaders, TwoDimensionalSideNeighboursComeFromPlaneZero) {
  // A descriptor with a slice pitch (not one a 2D image has) shows where
  // each neighbour is read: T00 and T11 in the corners' plane 1, T10 and T01
  // in plane 0.
  const Format& fm = format("R", "FLOAT");
  ImageDescriptor d = tc_test::make_descriptor(3, 2, 2, 2, 4);
  alignas(16) float px[8] = {1, 2, 3, 4, 10, 20, 30, 40};  // plane 0: 1..4, plane 1: 10..40
  const int4 c0{0, 0, 1, 0}, c1{1, 1, 1, 0};
  const float4 f{0.5f, 0.5f, 0.0f, 0.0f};
  // T00 = 10, T10 = 2, T01 = 3, T11 = 40, each with weight 0.25.
  EXPECT_BITS(fm.read[1][0](c0, c1, f, &d, px), (float4{13.75f, 0.0f, 0.0f, 1.0f}));
  d.checkMask = 0x00FF;
  EXPECT_BITS(fm.read[1][1](c0, c1, f, &d, px), (float4{13.75f, 0.0f, 0.0f, 1.0f}));
}

TEST(LinearReaders, BorderExamples) {
  const float4 f{0.5f, 0.5f, 0.0f, 0.0f};
  struct Case {
    const char* order;
    int4 c0, c1;
    float4 want;
  } cases[] = {
      // T10 and T11 outside in x only.
      {"R", {3, 1, 0, 0}, {4, 2, 0, 0}, {0.25f, 0.0f, 0.0f, 1.0f}},
      {"DEPTH", {3, 1, 0, 0}, {4, 2, 0, 0}, {0.25f, 0.5f, 0.5f, 0.5f}},
      {"RGBA", {3, 1, 0, 0}, {4, 2, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"LUMINANCE", {3, 1, 0, 0}, {4, 2, 0, 0}, {0.25f, 0.25f, 0.25f, 1.0f}},
      // Only T11 inside; lane z of -1, as a translator leaves it, and any
      // lane w change nothing.
      {"R", {-1, -1, -1, 7}, {0, 0, 0, -9}, {0.125f, 0.0f, 0.0f, 1.0f}},
      {"DEPTH", {-1, -1, 0, 0}, {0, 0, -1, 0}, {0.125f, 0.25f, 0.25f, 0.25f}},
      {"LUMINANCE", {-1, -1, 0, 0}, {0, 0, 0, 0}, {0.125f, 0.125f, 0.125f, 1.0f}},
      // Every neighbour outside.
      {"RGBA", {5, 5, 0, 0}, {6, 6, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"DEPTH", {5, 5, 0, 0}, {6, 6, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"INTENSITY", {5, 5, 0, 0}, {6, 6, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"RG", {5, 5, 0, 0}, {6, 6, 0, 0}, {0.0f, 0.0f, 0.0f, 1.0f}},
      // extent - 1 is inside, extent outside.
      {"R", {3, 3, 0, 0}, {4, 4, 0, 0}, {0.125f, 0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const Format& fm = format(c.order, "FLOAT");
    FloatImage img(fm, 4, 4, {0.5f});
    EXPECT_BITS(fm.read[1][1](c.c0, c.c1, f, &img.d, img.data()), c.want)
        << c.order << " c0 " << tc_test::lane_text(c.c0);
  }
  // All outside: R and RG keep the blend of 1.0 values as alpha (exactly 1.0
  // in 1D, 0.99999988 in 2D at (0.1, 0.1)); LUMINANCE always has 1.0.
  const float4 f2{0.1f, 0.1f, 0.0f, 0.0f};
  for (const char* order : {"R", "RG", "LUMINANCE"}) {
    const Format& fm = format(order, "FLOAT");
    FloatImage img(fm, 4, 4, {0.5f});
    const float a2 = is_luminance(fm) ? 1.0f : bitsf(0x3F7FFFFEu);
    EXPECT_BITS(fm.read[1][1]((int4{5, 5, 0, 0}), (int4{6, 6, 0, 0}), f2, &img.d, img.data()),
                (float4{0.0f, 0.0f, 0.0f, a2}))
        << order;
    ImageDescriptor d1 = tc_test::make_descriptor(1, 4, 1, 1, pixel_bytes(fm));
    EXPECT_BITS(fm.read[0][1]((int4{5, 0, 0, 0}), (int4{6, 0, 0, 0}), f2, &d1, img.data()),
                (float4{0.0f, 0.0f, 0.0f, 1.0f}))
        << order;
  }
}

TEST(LinearReaders, NaNFractionGivesNaNNotTheBorderColour) {
  // The corners a NONE translator makes of a NaN coordinate: every
  // neighbour is outside, nothing is read (the data address is null), and
  // the NaN weights make every lane NaN; LUMINANCE keeps alpha 1.0.
  const int4 c0{kIntMin, kIntMin, kIntMin, 0}, c1{kIntMin + 1, kIntMin + 1, kIntMin + 1, 0};
  const float4 f{kNaN, kNaN, kNaN, kNaN};
  for (const Format& fm : kFormats)
    for (int dims = 1; dims <= 3; ++dims) {
      const ImageDescriptor d = tc_test::make_descriptor(dims, 4, 4, 4, pixel_bytes(fm));
      const float4 r = fm.read[dims - 1][1](c0, c1, f, &d, nullptr);
      for (int k = 0; k < 4; ++k) {
        if (k == 3 && is_luminance(fm))
          EXPECT_EQ(fbits(r[k]), fbits(1.0f)) << fm.order << "_" << fm.type << " " << dims << "D";
        else
          EXPECT_TRUE(std::isnan(r[k])) << fm.order << "_" << fm.type << " " << dims << "D lane " << k;
      }
    }
}

TEST(LinearReaders, ALaneThatCheckMaskLeavesOutNeverCounts) {
  // A 2D image of 4 x 3 texels in memory of 4 x 4: with checkMask 0x000F, a
  // y of 3 is not tested and the neighbours there are read like any other.
  Rng rng(4);
  for (const Format& fm : kFormats) {
    const unsigned px = pixel_bytes(fm);
    ImageDescriptor d = tc_test::make_descriptor(2, 4, 3, 1, px);
    tc_test::GuardedBuffer buf(16 * px);
    fill_pixels(fm, buf.data(), buf.size(), rng);
    for (int i = 0; i < 20; ++i) {
      const int4 c0{rng.below(3), 3, 0, 0}, c1{c0[0] + 1, 3, 0, 0};
      const float4 frac{rng.unit(), rng.unit(), 0.0f, 0.0f};
      d.checkMask = 0x000F;
      const float4 got = fm.read[1][1](c0, c1, frac, &d, buf.data());
      EXPECT_BLEND(got, reference(fm, 2, true, c0, c1, frac, d, buf.data())) << fm.order << "_" << fm.type;
      // With checkMask 0 every neighbour counts as inside: the reader with
      // border reads like its twin (whose 2D single-channel blend differs).
      d.checkMask = 0;
      const int4 e0{rng.below(4), rng.below(3), 0, 0}, e1{rng.below(4), rng.below(3), 0, 0};
      if (!single_channel(fm)) {
        EXPECT_BITS(fm.read[1][1](e0, e1, frac, &d, buf.data()), fm.read[1][0](e0, e1, frac, &d, buf.data()))
            << fm.order << "_" << fm.type;
      }
      const ImageDescriptor d1 = [&] {
        ImageDescriptor x = tc_test::make_descriptor(1, 4, 1, 1, px);
        x.checkMask = 0;
        return x;
      }();
      EXPECT_BITS(fm.read[0][1](e0, e1, frac, &d1, buf.data()), fm.read[0][0](e0, e1, frac, &d1, buf.data()));
    }
  }
}

// The readers inline the same arithmetic: an RGBA_FLOAT image of 2 x 2 x 2
// texels holding the golden texels (the texel at (x, y, z) is number
// x + 2y + 4z), read with corners (0, 0, 0) and (1, 1, 1); the single-channel
// 2D blend from a 2 x 2 INTENSITY_FLOAT / LUMINANCE_FLOAT image of lane x of
// the first texel.
TEST(LinearReaders, GoldenRowsWhereProductsAndSumsRound) {
  alignas(16) float4 px[8];
  std::memcpy(px, kGoldenTexels, sizeof px);
  alignas(16) float single[4];
  for (int k = 0; k < 4; ++k) single[k] = kGoldenTexels[0][k];
  const Format& rgba = format("RGBA", "FLOAT");
  const Format& intensity = format("INTENSITY", "FLOAT");
  const Format& luminance = format("LUMINANCE", "FLOAT");
  const int4 c0{0, 0, 0, 0}, c1{1, 1, 1, 0};
  for (const GoldenBlendRow& r : kGoldenBlendRows) {
    SCOPED_TRACE("fraction " + tc_test::lane_text(r.fraction()));
    const float4 f = r.fraction();
    const Lanes4* want[3] = {&r.d1, &r.d2, &r.d3};
    for (int dims = 1; dims <= 3; ++dims) {
      const ImageDescriptor d = tc_test::make_descriptor(dims, 2, 2, 2, 16);
      for (int clamp = 0; clamp < 2; ++clamp)
        EXPECT_BITS(rgba.read[dims - 1][clamp](c0, c1, f, &d, px), want[dims - 1]->f()) << dims << "D " << clamp;
    }
    const ImageDescriptor d = tc_test::make_descriptor(2, 2, 2, 1, 4);
    const float c = bitsf(r.ch1);
    EXPECT_BITS(intensity.read[1][0](c0, c1, f, &d, single), (float4{c, c, c, c}));
    EXPECT_BITS(luminance.read[1][0](c0, c1, f, &d, single), (float4{c, c, c, 1.0f}));
  }
}

// ---- Never touching an outside neighbour -----------------------------------

TEST(LinearReaders, BorderReadersNeverReadAnOutsideNeighbour) {
  constexpr int kH = 3, kD = 3;
  // Every row one page against an inaccessible one, inside more than 4 GiB
  // of inaccessible address space.
  const auto img = tc_test::GuardedBuffer::fenced_rows(kH * kD);
  Rng rng(5);
  for (const Format& fm : kFormats) {
    const unsigned px = pixel_bytes(fm);
    const int w = int(img.page() / px);
    for (int r = 0; r < img.rows(); ++r) fill_pixels(fm, img.row(r), img.page(), rng);
    for (int dims = 1; dims <= 3; ++dims) {
      const int ext[3] = {w, dims >= 2 ? kH : 1, dims >= 3 ? kD : 1};
      ImageDescriptor d = tc_test::make_descriptor(dims, ext[0], ext[1], ext[2], px);
      d.pitch = uint4{px, dims >= 2 ? unsigned(2 * img.page()) : 0u,
                      dims >= 3 ? unsigned(2 * img.page() * kH) : 0u, 0u};
      // First-corner lanes on both sides of every edge; the second corner is
      // the next position.
      std::vector<int> lanes[3];
      for (int k = 0; k < dims; ++k)
        for (int v : {-2, -1, 0, 1, ext[k] - 2, ext[k] - 1, ext[k]})
          if (v >= -2 && (v < 1 || v >= ext[k] - 2)) lanes[k].push_back(v);
      for (int k = dims; k < 3; ++k) lanes[k] = {-1};
      for (int x : lanes[0])
        for (int y : lanes[1])
          for (int z : lanes[2]) {
            const int4 c0{x, y, z, 0}, c1{x + 1, dims >= 2 ? y + 1 : 0, dims >= 3 ? z + 1 : 0, 0};
            const float4 frac{rng.unit(), rng.unit(), rng.unit(), 0.0f};
            EXPECT_BLEND(fm.read[dims - 1][1](c0, c1, frac, &d, img.data()),
                         reference(fm, dims, true, c0, c1, frac, d, img.data()))
                << fm.order << "_" << fm.type << " " << dims << "D c0 " << tc_test::lane_text(c0);
          }
    }
  }
}

// ---- Sampling end to end -------------------------------------------------

using Translate = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);

enum class Mode { None, ClampToEdge, Repeat, Mirrored };

struct Sampler {
  const char* name;
  Mode mode;
  bool normalized;
  Translate translate;
};

#define TC_SAMPLER(A, N, MODE, NORM) {#A "_" #N, MODE, NORM, trans_coord_float_float_##A##_##N##_LINEAR}
const Sampler kSamplers[] = {
    TC_SAMPLER(NONE, FALSE, Mode::None, false),
    TC_SAMPLER(NONE, TRUE, Mode::None, true),
    TC_SAMPLER(CLAMP_TO_EDGE, FALSE, Mode::ClampToEdge, false),
    TC_SAMPLER(CLAMP_TO_EDGE, TRUE, Mode::ClampToEdge, true),
    TC_SAMPLER(REPEAT, TRUE, Mode::Repeat, true),
    TC_SAMPLER(MIRRORED_REPEAT, TRUE, Mode::Mirrored, true),
};
#undef TC_SAMPLER

// The linear translation of one lane (x, y or z) of a finite coordinate:
// the corners and the fraction, by the addressing table.
void translate_lane(Mode mode, bool normalized, float s, int e, int& i0, int& i1, float& fr) {
  const float w = float(e);
  float t = s;
  if (mode == Mode::Repeat) {
    const float fl = std::floor(s);
    t = s - fl;
  } else if (mode == Mode::Mirrored) {
    const float h = 0.5f * s;
    const float r = std::nearbyint(h);
    const float r2 = r + r;
    const float d = s - r2;
    t = std::fabs(d);
  }
  if (normalized) t = t * w;
  const float u = t - 0.5f;
  const float f = std::floor(u);
  fr = u - f;
  i0 = int(f);
  i1 = i0 + 1;
  const int last = e - 1;
  switch (mode) {
    case Mode::None:
      break;
    case Mode::ClampToEdge:
      i0 = std::max(std::min(i0, last), 0);
      i1 = std::max(std::min(i1, last), 0);
      break;
    case Mode::Repeat:
      if (i0 < 0) i0 += e;
      if (i1 > e - 1) i1 -= e;
      break;
    case Mode::Mirrored:
      i0 = std::max(i0, 0);
      i1 = std::min(i1, last);
      break;
  }
}

// Translator then reader, over small 1D, 2D and 3D images of formats that
// cover the four-lane, single-channel and constant-lane cases, in every
// addressing mode; NONE addressing is served by the border readers (its
// corners leave the image), the others by both kinds.
TEST(LinearSampling, TranslatorAndReaderEndToEnd) {
  Rng rng(6);
  for (const char* name : {"RGBA_FLOAT", "R_UNORM_INT8", "LUMINANCE_HALF_FLOAT", "INTENSITY_UNORM_INT16",
                           "sBGRA_UNORM_INT8", "DEPTH_FLOAT"}) {
    const std::string n = name;
    const size_t cut = n.find('_');
    const Format& fm = format(n.substr(0, cut), n.substr(cut + 1));
    for (int dims = 1; dims <= 3; ++dims) {
      const Sizes sz = sizes(dims);
      const ImageDescriptor d = tc_test::make_descriptor(dims, sz.w, sz.h, sz.d, pixel_bytes(fm));
      tc_test::GuardedBuffer buf(size_t(sz.w) * sz.h * sz.d * pixel_bytes(fm));
      fill_pixels(fm, buf.data(), buf.size(), rng);
      for (const Sampler& sm : kSamplers) {
        for (int i = 0; i < 300; ++i) {
          float4 coord{0.0f, 0.0f, 0.0f, 0.0f};
          int4 r0{0, 0, 0, 0}, r1{0, 0, 0, 0};
          float4 rf{0.0f, 0.0f, 0.0f, 0.0f};
          for (int k = 0; k < 3; ++k) {
            const int e = d.extent[k];
            if (k < dims) coord[k] = sm.normalized ? rng.unit() * 4.0f - 1.5f : rng.unit() * float(e + 6) - 3.0f;
            int i0, i1;
            float fr;
            translate_lane(sm.mode, sm.normalized, coord[k], e, i0, i1, fr);
            r0[k] = i0;
            r1[k] = i1;
            rf[k] = fr;
          }
          alignas(16) int4 c0, c1;
          const float4 frac = sm.translate(coord, &d, &c0, &c1);
          for (bool clamp : {false, true}) {
            if (sm.mode == Mode::None && !clamp) continue;
            const float4 got = fm.read[dims - 1][clamp](c0, c1, frac, &d, buf.data());
            EXPECT_BLEND(got, reference(fm, dims, clamp, r0, r1, rf, d, buf.data()))
                << name << " " << dims << "D " << sm.name << (clamp ? " CLAMP" : " NO_CLAMP") << " coord "
                << coord[0] << " " << coord[1] << " " << coord[2];
          }
          if (HasFailure()) return;
        }
      }
    }
  }
}

// What the table of undefined cases promises: a NaN or infinite coordinate
// in any lane an image has gives NaN in every lane, not the border colour
// or an edge pixel, whatever the addressing (CLAMP is NONE's translator
// with the border reader); LUMINANCE keeps its alpha of 1.0. The readers are
// the ones the selection pairs with each translator, on images against
// inaccessible memory.
TEST(LinearSampling, NaNAndInfiniteCoordinatesGiveNaNInEveryAddressingMode) {
  Rng rng(7);
  for (const Format& fm : kFormats)
    for (int dims = 1; dims <= 3; ++dims) {
      const Sizes sz = sizes(dims);
      const ImageDescriptor d = tc_test::make_descriptor(dims, sz.w, sz.h, sz.d, pixel_bytes(fm));
      tc_test::GuardedBuffer buf(size_t(sz.w) * sz.h * sz.d * pixel_bytes(fm));
      fill_pixels(fm, buf.data(), buf.size(), rng);
      for (const Sampler& sm : kSamplers)
        for (const float v : {kNaN, kInf, -kInf})
          for (int lane = 0; lane <= dims; ++lane) {  // lane == dims: every lane
            const float inside = sm.normalized ? 0.5f : 1.5f;
            float4 coord{inside, inside, inside, 0.0f};
            for (int k = 0; k < dims; ++k)
              if (k == lane || lane == dims) coord[k] = v;
            alignas(16) int4 c0, c1;
            const float4 frac = sm.translate(coord, &d, &c0, &c1);
            for (bool clamp : {true, false}) {
              if (!clamp && sm.mode != Mode::ClampToEdge) continue;
              const float4 got = fm.read[dims - 1][clamp](c0, c1, frac, &d, buf.data());
              for (int k = 0; k < 4; ++k) {
                const bool one = k == 3 && is_luminance(fm);
                EXPECT_TRUE(one ? fbits(got[k]) == fbits(1.0f) : std::isnan(got[k]))
                    << fm.order << "_" << fm.type << " " << dims << "D " << sm.name << (clamp ? " CLAMP" : " NO_CLAMP")
                    << " coordinate " << v << " in lane " << (lane == dims ? "every" : std::to_string(lane))
                    << ": lane " << k << " is " << got[k];
              }
            }
          }
    }
}

}  // namespace
