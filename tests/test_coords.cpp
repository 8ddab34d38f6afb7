// Coordinate translators: the edge cases of every member, non-finite and
// out-of-range inputs, the property that the clamping, repeating and
// mirroring members only produce inside coordinates, and nearest sampled
// reads end to end (translator + reader) against pixels computed here.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bits.h"
#include "image.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::bitsf;
using tc_test::fbits;

constexpr int kMin = INT_MIN;
const float kNaN = bitsf(0x7FC00000);
const float kInf = INFINITY;

using Nearest = int4 (*)(float4, const ImageDescriptor*);
using Corner = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);

struct Config {
  const char* name;
  Nearest nearest;
  Corner corner_nearest;
  Corner linear;
  int addressing;  // 0 NONE, 1 CLAMP_TO_EDGE, 2 REPEAT, 3 MIRRORED_REPEAT
  bool normalized;
};

#define TC_CONFIG(A, N, a, n)                                                                        \
  Config {                                                                                           \
    #A "_" #N, trans_coord_float_##A##_##N##_NEAREST, trans_coord_float_float_##A##_##N##_NEAREST,   \
        trans_coord_float_float_##A##_##N##_LINEAR, a, n                                             \
  }
const Config kConfigs[] = {
    TC_CONFIG(NONE, FALSE, 0, false),          TC_CONFIG(NONE, TRUE, 0, true),
    TC_CONFIG(CLAMP_TO_EDGE, FALSE, 1, false), TC_CONFIG(CLAMP_TO_EDGE, TRUE, 1, true),
    TC_CONFIG(REPEAT, TRUE, 2, true),          TC_CONFIG(MIRRORED_REPEAT, TRUE, 3, true),
};
#undef TC_CONFIG

const Config& config(const char* name) {
  for (auto& c : kConfigs)
    if (std::strcmp(c.name, name) == 0) return c;
  std::abort();
}

// W = 4.0, E = 4 and L = 3 in every lane.
ImageDescriptor four() {
  ImageDescriptor d = tc_test::make_descriptor(3, 4, 4, 4, 4);
  d.extent = int4{4, 4, 4, 4};
  d.lastIndex = int4{3, 3, 3, 3};
  d.extentF = float4{4.0f, 4.0f, 4.0f, 4.0f};
  return d;
}

float4 splat(float v) { return float4{v, v, v, v}; }
int4 splat(int v) { return int4{v, v, v, v}; }

// ---- Nearest members (both families) -------------------------------------

struct NearestCase {
  const char* config;
  float s;
  int expected;
};

const NearestCase kNearestCases[] = {
    {"NONE_FALSE", -0.5f, -1},
    {"NONE_FALSE", 3.99f, 3},
    {"NONE_FALSE", -0.0f, 0},
    {"NONE_FALSE", 2147483520.0f, 2147483520},  // the largest float below 2^31
    {"NONE_FALSE", -2147483648.0f, kMin},       // in range: an exact -2^31
    {"NONE_FALSE", 3.0e9f, kMin},
    {"NONE_FALSE", -3.0e9f, kMin},
    {"NONE_FALSE", kInf, kMin},
    {"NONE_FALSE", -kInf, kMin},
    {"NONE_FALSE", kNaN, kMin},
    {"CLAMP_TO_EDGE_FALSE", -0.5f, 0},
    {"CLAMP_TO_EDGE_FALSE", 7.9f, 3},
    {"CLAMP_TO_EDGE_FALSE", 3.0e9f, 0},
    {"CLAMP_TO_EDGE_FALSE", -3.0e9f, 0},
    {"CLAMP_TO_EDGE_FALSE", kInf, 0},
    {"CLAMP_TO_EDGE_FALSE", -kInf, 0},
    {"CLAMP_TO_EDGE_FALSE", kNaN, 0},
    {"CLAMP_TO_EDGE_FALSE", 2.5f, 2},
    {"NONE_TRUE", 1.25f, 5},
    {"NONE_TRUE", -0.25f, -1},
    {"NONE_TRUE", 1.0e9f, kMin},  // s * W beyond the 32-bit range
    {"NONE_TRUE", kNaN, kMin},
    {"CLAMP_TO_EDGE_TRUE", 1.25f, 3},
    {"CLAMP_TO_EDGE_TRUE", -0.25f, 0},
    {"CLAMP_TO_EDGE_TRUE", 0.74f, 2},
    {"CLAMP_TO_EDGE_TRUE", 1.0e9f, 0},
    {"CLAMP_TO_EDGE_TRUE", kNaN, 0},
    {"CLAMP_TO_EDGE_TRUE", -kInf, 0},
    {"REPEAT_TRUE", 1.25f, 1},
    {"REPEAT_TRUE", -0.25f, 3},
    {"REPEAT_TRUE", 3.0f, 0},
    {"REPEAT_TRUE", -0x1p-30f, 0},  // s - floor(s) rounds up to 1.0: i = E wraps to 0
    {"REPEAT_TRUE", 0x1.fffffep-1f, 3},
    {"REPEAT_TRUE", 3.0e9f, 0},
    {"REPEAT_TRUE", -0.0f, 0},
    {"REPEAT_TRUE", 0x1p-149f, 0},
    {"REPEAT_TRUE", kNaN, kMin},
    {"REPEAT_TRUE", kInf, kMin},
    {"REPEAT_TRUE", -kInf, kMin},
    {"MIRRORED_REPEAT_TRUE", 1.25f, 3},
    {"MIRRORED_REPEAT_TRUE", -0.25f, 1},
    {"MIRRORED_REPEAT_TRUE", 2.5f, 2},
    {"MIRRORED_REPEAT_TRUE", 3.0f, 3},
    {"MIRRORED_REPEAT_TRUE", -1.0f, 3},
    {"MIRRORED_REPEAT_TRUE", 0.0f, 0},
    {"MIRRORED_REPEAT_TRUE", -0.0f, 0},
    {"MIRRORED_REPEAT_TRUE", 0x1p-149f, 0},
    {"MIRRORED_REPEAT_TRUE", -0x1p-149f, 0},
    {"MIRRORED_REPEAT_TRUE", FLT_MIN, 0},
    {"MIRRORED_REPEAT_TRUE", 8388609.0f, 3},  // odd integer: t = 1
    {"MIRRORED_REPEAT_TRUE", 3.0e9f, 0},      // even integer: t = 0
    {"MIRRORED_REPEAT_TRUE", -5.875f, 0},     // 0.125 from -6
    {"MIRRORED_REPEAT_TRUE", kNaN, kMin},
    {"MIRRORED_REPEAT_TRUE", kInf, kMin},
    {"MIRRORED_REPEAT_TRUE", -kInf, kMin},
};

TEST(NearestTranslators, EdgeCasesInEveryLaneAndTheCornerTwinAgrees) {
  const ImageDescriptor d = four();
  for (const NearestCase& c : kNearestCases) {
    SCOPED_TRACE(std::string(c.config) + " s bits " + std::to_string(fbits(c.s)));
    const Config& cfg = config(c.config);
    EXPECT_BITS(cfg.nearest(splat(c.s), &d), splat(c.expected));
    alignas(16) int4 c0 = splat(0x5A5A5A5A), c1 = splat(0x3C3C3C3C);
    EXPECT_BITS(cfg.corner_nearest(splat(c.s), &d, &c0, &c1), float4{});
    EXPECT_BITS(c0, splat(c.expected));
    EXPECT_BITS(c1, splat(0x3C3C3C3C)) << "the second-corner output was touched";
  }
}

TEST(NearestTranslators, LanesAreIndependent) {
  ImageDescriptor d = tc_test::make_descriptor(3, 5, 7, 9, 4);
  d.extent = int4{5, 7, 9, 11};
  d.lastIndex = int4{4, 6, 8, 10};
  d.extentF = float4{5.0f, 7.0f, 9.0f, 11.0f};
  EXPECT_BITS(trans_coord_float_CLAMP_TO_EDGE_TRUE_NEAREST(float4{0.5f, 2.0f, kNaN, 0.5f}, &d),
              (int4{2, 6, 0, 5}));
  EXPECT_BITS(trans_coord_float_REPEAT_TRUE_NEAREST(float4{1.5f, -0.5f, kInf, 0.99f}, &d),
              (int4{2, 3, kMin, 10}));
  EXPECT_BITS(trans_coord_float_MIRRORED_REPEAT_TRUE_NEAREST(float4{1.5f, -0.5f, 1.0f, -1.0f}, &d),
              (int4{2, 3, 8, 10}));
}

// The members without normalisation and addressing read no descriptor.
TEST(NearestTranslators, NoneFalseReadsNoDescriptor) {
  EXPECT_BITS(trans_coord_float_NONE_FALSE_NEAREST(float4{1.5f, -1.5f, 7.0f, -0.0f}, nullptr),
              (int4{1, -2, 7, 0}));
  alignas(16) int4 c0, c1;
  const float4 fr = trans_coord_float_float_NONE_FALSE_LINEAR(float4{1.5f, -1.5f, 7.0f, 2.5f}, nullptr, &c0, &c1);
  EXPECT_BITS(c0, (int4{1, -2, 6, 2}));
  EXPECT_BITS(c1, (int4{2, -1, 7, 2}));
  EXPECT_BITS(fr, (float4{0.0f, 0.0f, 0.5f, 0.5f}));
}

// ---- Linear members ------------------------------------------------------

struct LinearCase {
  const char* config;
  float s;
  int c0, c1;
  uint32_t fraction;  // bits
};

// A NaN coordinate's fraction is that NaN; one made from infinities
// (inf - inf) is x86's negative NaN on every level and architecture.
constexpr uint32_t kF075 = 0x3F400000, kF05 = 0x3F000000, kF025 = 0x3E800000, kF1 = 0x3F800000, kFNaN = 0x7FC00000,
                   kFMadeNaN = 0xFFC00000;

const LinearCase kLinearCases[] = {
    {"NONE_FALSE", 2.25f, 1, 2, kF075},
    {"NONE_FALSE", 0.0f, -1, 0, kF05},
    {"NONE_FALSE", bitsf(0x3EFFFFFF), -1, 0, kF1},  // u - f rounds up to 1.0
    {"NONE_FALSE", -0.0f, -1, 0, kF05},
    {"CLAMP_TO_EDGE_FALSE", 0.25f, 0, 0, kF075},
    {"CLAMP_TO_EDGE_FALSE", 3.75f, 3, 3, kF025},
    {"CLAMP_TO_EDGE_TRUE", 0.0625f, 0, 0, kF075},
    {"CLAMP_TO_EDGE_TRUE", 0.9375f, 3, 3, kF025},
    {"CLAMP_TO_EDGE_TRUE", 0.5f, 1, 2, kF05},
    {"NONE_TRUE", 0.0625f, -1, 0, kF075},
    {"NONE_TRUE", 0.9375f, 3, 4, kF025},
    {"REPEAT_TRUE", 0.0625f, 3, 0, kF075},
    {"REPEAT_TRUE", 0.9375f, 3, 0, kF025},
    {"REPEAT_TRUE", -0.25f, 2, 3, kF05},
    {"REPEAT_TRUE", 3.0e9f, 3, 0, kF05},
    {"REPEAT_TRUE", -0x1p-30f, 3, 0, kF05},  // fold gives 1.0: u = W - 0.5
    {"MIRRORED_REPEAT_TRUE", -0.0625f, 0, 0, kF075},
    {"MIRRORED_REPEAT_TRUE", 1.0625f, 3, 3, kF025},
    {"MIRRORED_REPEAT_TRUE", 0.5f, 1, 2, kF05},
    {"MIRRORED_REPEAT_TRUE", 3.0f, 3, 3, kF05},  // t = 1
    // NaN and the infinities: the fraction is NaN, the corners these.
    {"NONE_FALSE", kNaN, kMin, kMin + 1, kFNaN},
    {"NONE_TRUE", kInf, kMin, kMin + 1, kFMadeNaN},
    {"NONE_FALSE", -kInf, kMin, kMin + 1, kFMadeNaN},
    {"CLAMP_TO_EDGE_FALSE", kNaN, 0, 0, kFNaN},
    {"CLAMP_TO_EDGE_TRUE", kInf, 0, 0, kFMadeNaN},
    {"CLAMP_TO_EDGE_TRUE", -kInf, 0, 0, kFMadeNaN},
    {"REPEAT_TRUE", kNaN, kMin + 4, kMin + 1, kFNaN},
    {"REPEAT_TRUE", kInf, kMin + 4, kMin + 1, kFMadeNaN},
    {"REPEAT_TRUE", -kInf, kMin + 4, kMin + 1, kFMadeNaN},
    {"MIRRORED_REPEAT_TRUE", kNaN, 0, kMin + 1, kFNaN},
    // inf - inf makes the distance's NaN; its absolute value is positive.
    {"MIRRORED_REPEAT_TRUE", kInf, 0, kMin + 1, kFNaN},
    {"MIRRORED_REPEAT_TRUE", -kInf, 0, kMin + 1, kFNaN},
};

// Lanes x, y and z; lane w has its own test below.
TEST(LinearTranslators, EdgeCases) {
  const ImageDescriptor d = four();
  for (const LinearCase& c : kLinearCases) {
    SCOPED_TRACE(std::string(c.config) + " s bits " + std::to_string(fbits(c.s)));
    const Config& cfg = config(c.config);
    alignas(16) int4 c0 = splat(0x5A5A5A5A), c1 = splat(0x5A5A5A5A);
    const float4 s{c.s, c.s, c.s, 0.0f};
    const float4 fr = cfg.linear(s, &d, &c0, &c1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c0[k], c.c0) << "lane " << k;
      EXPECT_EQ(c1[k], c.c1) << "lane " << k;
      EXPECT_EQ(fbits(fr[k]), c.fraction) << "lane " << k;
    }
  }
}

// Lane w: -0.0 added instead of -0.5, an increment of 0, and the repeating
// member wraps the second corner only when it exceeds E.w.
TEST(LinearTranslators, LaneW) {
  const ImageDescriptor d = four();
  alignas(16) int4 c0, c1;
  float4 fr = trans_coord_float_float_NONE_FALSE_LINEAR(float4{0, 0, 0, 2.75f}, &d, &c0, &c1);
  EXPECT_EQ(c0[3], 2);
  EXPECT_EQ(c1[3], 2);
  EXPECT_BITS(fr[3], 0.75f);
  fr = trans_coord_float_float_NONE_FALSE_LINEAR(float4{0, 0, 0, -0.0f}, &d, &c0, &c1);
  EXPECT_EQ(c0[3], 0);
  EXPECT_EQ(c1[3], 0);
  EXPECT_BITS(fr[3], 0.0f);  // -0.0 + -0.0 - floor = +0.0
  // Lane x with the same coordinate wraps the second corner (4 > E - 1);
  // lane w keeps 4 (4 is not > E.w).
  fr = trans_coord_float_float_REPEAT_TRUE_LINEAR(splat(-0x1p-30f), &d, &c0, &c1);
  EXPECT_BITS(c0, (int4{3, 3, 3, 4}));
  EXPECT_BITS(c1, (int4{0, 0, 0, 4}));
  EXPECT_BITS(fr, (float4{0.5f, 0.5f, 0.5f, 0.0f}));
  // A negative first corner in lane w wraps by E.w like the others.
  fr = trans_coord_float_float_REPEAT_TRUE_LINEAR(splat(0.0625f), &d, &c0, &c1);
  EXPECT_BITS(c0, (int4{3, 3, 3, 0}));
  EXPECT_BITS(c1, (int4{0, 0, 0, 0}));
  EXPECT_BITS(fr, (float4{0.75f, 0.75f, 0.75f, 0.25f}));
  fr = trans_coord_float_float_MIRRORED_REPEAT_TRUE_LINEAR(splat(1.0f), &d, &c0, &c1);
  EXPECT_BITS(c0, (int4{3, 3, 3, 4}));  // max(4, 0)
  EXPECT_BITS(c1, (int4{3, 3, 3, 3}));  // min(4, L)
  fr = trans_coord_float_float_CLAMP_TO_EDGE_TRUE_LINEAR(splat(1.0f), &d, &c0, &c1);
  EXPECT_BITS(c0, (int4{3, 3, 3, 3}));
  EXPECT_BITS(c1, (int4{3, 3, 3, 3}));
  EXPECT_BITS(fr, (float4{0.5f, 0.5f, 0.5f, 0.0f}));
}

// ---- Golden rows where the products and sums round -------------------------
//
// Extents that are not powers of two and coordinates with full mantissas, so
// that s * W, the fold and the subtraction of 0.5 each round. Every rounded
// step of a translator is its own operation: a fused s * W - 0.5 (what
// contraction makes of it) gives another fraction in every linear row with
// TRUE, and an exact product another coordinate in every nearest row. The
// expected bits were worked out once, one rounded operation at a time.

// An image of e x e x e pixels: W = e, E = e, L = e - 1 in every lane.
ImageDescriptor cube(int e) {
  ImageDescriptor d = tc_test::make_descriptor(3, 1, 1, 1, 4);
  d.extent = splat(e);
  d.lastIndex = splat(e - 1);
  d.extentF = splat(float(e));
  return d;
}

struct GoldenLinearRow {
  const char* config;
  int extent;
  float s;
  int c0, c1;
  uint32_t fraction;
};

const GoldenLinearRow kGoldenLinearRows[] = {
    {"NONE_TRUE", 7, 0x1.db5faap-7f, -1, 0, 0x3F19FF3B},
    {"NONE_TRUE", 7, 0x1.842c3ap-4f, 0, 1, 0x3E274D64},
    {"NONE_TRUE", 13, 0x1.d2f59ap-4f, 0, 1, 0x3F7B678E},
    {"NONE_TRUE", 100, 0x1.de360ep-7f, 0, 1, 0x3F759A3A},
    {"NONE_TRUE", 641, 0x1.b08e78p-9f, 1, 2, 0x3F1D8A5C},
    {"NONE_TRUE", 1000003, 0x1.0c7cc0p-9f, 2047, 2048, 0x3F66D000},
    {"CLAMP_TO_EDGE_TRUE", 7, 0x1.804db6p-4f, 0, 1, 0x3E208800},
    {"CLAMP_TO_EDGE_TRUE", 13, 0x1.6f365ap-4f, 0, 1, 0x3F2A5C2A},
    {"CLAMP_TO_EDGE_TRUE", 100, 0x1.4bcf04p-8f, 0, 1, 0x3BCE6F00},
    {"CLAMP_TO_EDGE_TRUE", 641, 0x1.9ea572p-7f, 7, 8, 0x3F1C7880},
    {"CLAMP_TO_EDGE_TRUE", 1000003, 0x1.0c7110p-6f, 16383, 16384, 0x3F6D8000},
    {"REPEAT_TRUE", 7, 0x1.5119aap-3f, 0, 1, 0x3F26F674},
    {"REPEAT_TRUE", 13, 0x1.96e33cp-4f, 0, 1, 0x3F4A98A0},
    {"REPEAT_TRUE", 100, 0x1.6b9a18p-7f, 0, 1, 0x3F1C1062},
    {"REPEAT_TRUE", 641, 0x1.9a01e4p-5f, 31, 32, 0x3F14F5C0},
    {"REPEAT_TRUE", 1000003, 0x1.0c70f0p-6f, 16383, 16384, 0x3F658000},
    {"MIRRORED_REPEAT_TRUE", 7, -0x1.ea81fap-4f, 0, 1, 0x3EAD31BA},
    {"MIRRORED_REPEAT_TRUE", 13, 0x1.88cd42p-7f, 0, 0, 0x3F27E4D9},
    {"MIRRORED_REPEAT_TRUE", 100, -0x1.4a0022p-5f, 3, 4, 0x3F074068},
    {"MIRRORED_REPEAT_TRUE", 641, -0x1.aace1cp-7f, 7, 8, 0x3F595C30},
    {"MIRRORED_REPEAT_TRUE", 1000003, -0x1.0c7070p-7f, 8191, 8192, 0x3F238000},
    // Without normalisation only s - 0.5 rounds: to even at the ties above
    // 2^23, to -0.5 for a tiny s.
    {"NONE_FALSE", 7, 0x1.000002p+23f, 8388608, 8388609, 0x00000000},
    {"NONE_FALSE", 7, 0x1.000004p+23f, 8388610, 8388611, 0x00000000},
    {"NONE_FALSE", 7, 0x1.7ffffep+23f, 12582910, 12582911, 0x00000000},
    {"NONE_FALSE", 7, 0x1.5798eep-27f, -1, 0, 0x3F000000},
    {"NONE_FALSE", 7, -0x1.5798eep-27f, -1, 0, 0x3F000000},
    {"CLAMP_TO_EDGE_FALSE", 7, 0x1.000002p+23f, 6, 6, 0x00000000},
    {"CLAMP_TO_EDGE_FALSE", 7, 0x1.5798eep-27f, 0, 0, 0x3F000000},
};

TEST(LinearTranslators, GoldenRowsWhereProductsAndSumsRound) {
  for (const GoldenLinearRow& r : kGoldenLinearRows) {
    SCOPED_TRACE(std::string(r.config) + " E " + std::to_string(r.extent) + " s bits " + std::to_string(fbits(r.s)));
    const ImageDescriptor d = cube(r.extent);
    alignas(16) int4 c0 = splat(0x5A5A5A5A), c1 = splat(0x5A5A5A5A);
    const float4 fr = config(r.config).linear(float4{r.s, r.s, r.s, 0.0f}, &d, &c0, &c1);
    const float f = bitsf(r.fraction);
    EXPECT_BITS(fr, (float4{f, f, f, 0.0f}));
    EXPECT_BITS(c0, (int4{r.c0, r.c0, r.c0, 0}));
    EXPECT_BITS(c1, (int4{r.c1, r.c1, r.c1, 0}));
  }
}

struct GoldenNearestRow {
  const char* config;
  int extent;
  float s;
  int expected;  // an exact s * W (or fold) would give one less
};

const GoldenNearestRow kGoldenNearestRows[] = {
    {"NONE_TRUE", 7, 0x1.924924p+0f, 11},
    {"NONE_TRUE", 13, 0x1.276276p+0f, 15},
    {"NONE_TRUE", 100, 0x1.eb851ep-2f, 48},
    {"NONE_TRUE", 641, 0x1.b9b5b6p-1f, 553},
    {"NONE_TRUE", 1000003, 0x1.32909p-1f, 598761},
    {"CLAMP_TO_EDGE_TRUE", 100, 0x1.47ae14p-5f, 4},
    {"CLAMP_TO_EDGE_TRUE", 641, 0x1.71d278p-1f, 463},
    {"CLAMP_TO_EDGE_TRUE", 1000003, 0x1.3c3094p-4f, 77195},
    {"REPEAT_TRUE", 7, -0x1.24924ap-2f, 5},
    {"REPEAT_TRUE", 13, -0x1.d89d8ap-2f, 7},
    {"REPEAT_TRUE", 100, 0x1.851eb8p-1f, 76},
    {"REPEAT_TRUE", 641, -0x1.0f9362p-2f, 471},
    {"REPEAT_TRUE", 1000003, 0x1.2a26ccp-1f, 582329},
    {"MIRRORED_REPEAT_TRUE", 100, 0x1.28f5c2p-2f, 29},
    {"MIRRORED_REPEAT_TRUE", 641, -0x1.c9af52p-1f, 573},
    {"MIRRORED_REPEAT_TRUE", 1000003, -0x1.199af4p-1f, 550012},
};

TEST(NearestTranslators, GoldenRowsWhereProductsRound) {
  for (const GoldenNearestRow& r : kGoldenNearestRows) {
    SCOPED_TRACE(std::string(r.config) + " E " + std::to_string(r.extent) + " s bits " + std::to_string(fbits(r.s)));
    const ImageDescriptor d = cube(r.extent);
    const Config& cfg = config(r.config);
    EXPECT_BITS(cfg.nearest(splat(r.s), &d), splat(r.expected));
    alignas(16) int4 c0 = splat(0x5A5A5A5A), c1 = splat(0x3C3C3C3C);
    EXPECT_BITS(cfg.corner_nearest(splat(r.s), &d, &c0, &c1), float4{});
    EXPECT_BITS(c0, splat(r.expected));
  }
}

// ---- Building blocks -----------------------------------------------------

TEST(TranslatorBlocks, ProjectNearestUnnormalizeFracProjectToEdge) {
  EXPECT_BITS(ProjectNearest(float4{-0.5f, 3.99f, kNaN, 3.0e9f}), (int4{-1, 3, kMin, kMin}));
  EXPECT_BITS(ProjectNearest(float4{-kInf, kInf, -0.0f, -2.0f}), (int4{kMin, kMin, 0, -2}));

  ImageDescriptor d = tc_test::make_descriptor(3, 5, 7, 9, 4);
  d.extentF = float4{5.0f, 7.0f, 9.0f, 3.0f};
  EXPECT_BITS(Unnormalize(float4{0.1f, -0.0f, kInf, 0x1.fffffep-1f}, &d),
              (float4{0.1f * 5.0f, -0.0f, kInf, 0x1.fffffep-1f * 3.0f}));

  EXPECT_BITS(frac(float4{-0.25f, -0x1p-30f, 2.75f, -0.0f}), (float4{0.75f, 1.0f, 0.75f, 0.0f}));
  EXPECT_BITS(frac(float4{kNaN, kInf, -kInf, 1.0e30f}), (float4{kNaN, bitsf(kFMadeNaN), bitsf(kFMadeNaN), 0.0f}));

  d.lastIndex = int4{4, 6, -1, 0};
  // The minimum with L comes first: with L = -1 the result is 0, not -1.
  EXPECT_BITS(ProjectToEdgeInt(int4{5, -3, 5, kMin}, &d), (int4{4, 0, 0, 0}));
  EXPECT_BITS(ProjectToEdgeInt(int4{INT_MAX, 6, -1, 7}, &d), (int4{4, 6, 0, 0}));
}

// ---- Only inside coordinates for finite inputs ----------------------------

float any_coordinate(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float sign = (rng() & 1) ? -1.0f : 1.0f;
  switch (rng() % 6) {
    case 0:
      return sign * unit(rng) * 4.0f;
    case 1:  // huge: 1e3 ... 3e38
      return sign * std::pow(10.0f, 3.0f + unit(rng) * 35.5f);
    case 2:  // tiny, subnormals included
      return sign * bitsf(rng() % 0x3A800000u);
    case 3:  // near integers and half-integers, a few ulps off
    {
      float v = float(int(rng() % 64) - 32) * 0.5f;
      for (int steps = int(rng() % 5) - 2; steps != 0; steps += steps < 0 ? 1 : -1)
        v = std::nextafter(v, steps < 0 ? -kInf : kInf);
      return v;
    }
    case 4:  // any bit pattern (non-finite ones are drawn again)
      return bitsf(uint32_t(rng()));
    default:
      return sign * float(rng() % 100000);
  }
}

float random_coordinate(std::mt19937& rng) {
  float v;
  do v = any_coordinate(rng); while (!std::isfinite(v));
  return v;
}

TEST(TranslatorProperty, ClampRepeatMirrorStayInsideForFiniteCoordinates) {
  std::mt19937 rng(12345);
  for (int image = 0; image < 300; ++image) {
    ImageDescriptor d = tc_test::make_descriptor(3, 1, 1, 1, 4);
    // Sizes up to 2^23, where W - 0.5 is still exact.
    int e[4];
    for (int k = 0; k < 4; ++k) e[k] = std::max(1, int(std::pow(2.0, std::uniform_real_distribution<double>(0, 23)(rng))));
    if (image < 3) e[0] = e[1] = e[2] = 1 << (22 + image / 2);
    d.extent = int4{e[0], e[1], e[2], e[3]};
    d.lastIndex = int4{e[0] - 1, e[1] - 1, e[2] - 1, e[3] - 1};
    d.extentF = float4{float(e[0]), float(e[1]), float(e[2]), float(e[3])};
    for (int n = 0; n < 2000; ++n) {
      const float4 s{random_coordinate(rng), random_coordinate(rng), random_coordinate(rng),
                     random_coordinate(rng)};
      for (const Config& cfg : kConfigs) {
        if (cfg.addressing == 0) continue;
        const int4 i = cfg.nearest(s, &d);
        alignas(16) int4 c0, c1;
        const float4 fr = cfg.linear(s, &d, &c0, &c1);
        for (int k = 0; k < 4; ++k) {
          ASSERT_TRUE(i[k] >= 0 && i[k] < e[k])
              << cfg.name << " nearest lane " << k << " s " << std::hexfloat << s[k] << " E " << e[k] << " -> " << i[k];
          if (k == 3) continue;  // no reader uses lane w of the corners
          ASSERT_TRUE(c0[k] >= 0 && c0[k] < e[k] && c1[k] >= 0 && c1[k] < e[k])
              << cfg.name << " linear lane " << k << " s " << std::hexfloat << s[k] << " E " << e[k] << " -> "
              << c0[k] << ", " << c1[k];
          // s * W may overflow to infinity (a NaN fraction) only without the fold.
          if (cfg.addressing >= 2 || !cfg.normalized) {
            ASSERT_TRUE(fr[k] >= 0.0f && fr[k] <= 1.0f) << cfg.name << " fraction " << fr[k] << " s " << std::hexfloat << s[k];
          }
        }
      }
    }
  }
}

// ---- Nearest sampled reads end to end --------------------------------------

// int(floor(v)): -2147483648 for NaN and values outside the 32-bit range.
int ref_int_floor(float v) {
  const float f = std::floor(v);
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return kMin;
  return int(f);
}

// The pixel coordinate of one lane, by the addressing rule, one rounded
// operation per line.
int ref_coordinate(int addressing, bool normalized, float s, float w, int l) {
  if (addressing == 0 || addressing == 1) {
    float v = s;
    if (normalized) v = s * w;
    int i = ref_int_floor(v);
    if (addressing == 1) {
      i = i < l ? i : l;
      i = i > 0 ? i : 0;
    }
    return i;
  }
  if (addressing == 2) {
    const float fl = std::floor(s);
    const float fr = s - fl;
    const float v = fr * w;
    const int i = ref_int_floor(v);
    return i <= l ? i : 0;
  }
  const float h = s * 0.5f;
  const float r = std::nearbyint(h);
  const float twice = r + r;
  const float d = s - twice;
  const float t = std::fabs(d);
  const float v = t * w;
  const int i = ref_int_floor(v);
  return i < l ? i : l;
}

TEST(NearestSampledRead, EveryAddressingModeThroughTranslatorAndReader) {
  constexpr int W = 5, H = 3;
  ImageDescriptor d = tc_test::make_descriptor(2, W, H, 1, 4, 24);
  tc_test::GuardedBuffer buf(24 * H);
  buf.fill_random(7);
  const float k8 = bitsf(0x3B808081);
  const float wf[2] = {float(W), float(H)};
  const int lf[2] = {W - 1, H - 1};
  int reads = 0, borders = 0;
  for (const Config& cfg : kConfigs) {
    for (int yi = -9; yi <= 12; ++yi) {
      for (int xi = -13; xi <= 17; ++xi) {
        float s[2] = {float(xi) * 0.4375f + 0.03125f, float(yi) * 0.3125f};
        if (cfg.normalized) {
          s[0] = s[0] / wf[0];
          s[1] = s[1] / wf[1];
        }
        const float4 coord{s[0], s[1], 0.0f, 0.0f};
        int c[2];
        for (int k = 0; k < 2; ++k) c[k] = ref_coordinate(cfg.addressing, cfg.normalized, s[k], wf[k], lf[k]);
        float4 expected{};
        const bool inside = c[0] >= 0 && c[0] < W && c[1] >= 0 && c[1] < H;
        if (inside) {
          const uint8_t* p = buf.data() + c[1] * 24 + c[0] * 4;
          for (int ch = 0; ch < 4; ++ch) expected[ch] = float(p[ch]) * k8;
        }
        const int4 ic = cfg.nearest(coord, &d);
        SCOPED_TRACE(std::string(cfg.name) + " at " + std::to_string(s[0]) + ", " + std::to_string(s[1]));
        EXPECT_BITS(read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8(ic, &d, buf.data()), expected);
        alignas(16) int4 c0, c1;
        cfg.corner_nearest(coord, &d, &c0, &c1);
        EXPECT_BITS(read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8(c0, &d, buf.data()), expected);
        if (cfg.addressing != 0) {
          ASSERT_TRUE(inside);
          EXPECT_BITS(read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8(ic, &d, buf.data()), expected);
        }
        ++reads;
        borders += !inside;
      }
    }
  }
  EXPECT_GT(borders, 100);  // the NONE members leave the image often
  EXPECT_GT(reads - borders, 2000);
  // A NaN coordinate with NONE addressing reads the border colour.
  const int4 nan_coord = trans_coord_float_NONE_TRUE_NEAREST(float4{kNaN, 0.5f, 0.0f, 0.0f}, &d);
  EXPECT_BITS(read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8(nan_coord, &d, buf.poison()), float4{});
}

// ---- Every nearest member against its rule, over the float bit patterns ---

// Every kNearestSweepStride-th bit pattern of a float, each in all four lanes
// in turn, against ref_coordinate. Each lane has its own W and L: consistent
// ones (W = E, L = E - 1, up to 2^24) and, for the clamping member, whose
// result does not depend on the two agreeing, inconsistent ones (L < 0,
// L > E).
constexpr uint32_t kNearestSweepStride = 1021;

void sweep_nearest(const float4& w, const int4& l) {
  ImageDescriptor d = tc_test::make_descriptor(3, 1, 1, 1, 4);
  d.extentF = w;
  d.lastIndex = l;
  for (const Config& cfg : kConfigs) {
    if (cfg.addressing != 1 && (w[0] != float(l[0] + 1) || w[1] != float(l[1] + 1))) continue;
    int failures = 0;
    for (uint64_t b = 0; b < (1ull << 32) && failures < 10; b += kNearestSweepStride) {
      float4 s;
      for (int k = 0; k < 4; ++k) s[k] = bitsf(uint32_t(b + uint64_t(k) * 0x40000000u));
      const int4 got = cfg.nearest(s, &d);
      alignas(16) int4 c0, c1;
      cfg.corner_nearest(s, &d, &c0, &c1);
      for (int k = 0; k < 4; ++k) {
        const int want = ref_coordinate(cfg.addressing, cfg.normalized, s[k], w[k], l[k]);
        if (got[k] != want || c0[k] != want) {
          ++failures;
          ADD_FAILURE() << cfg.name << " lane " << k << " s bits 0x" << std::hex << fbits(s[k]) << std::dec
                        << " W " << w[k] << " L " << l[k] << ": " << got[k] << " / " << c0[k] << ", want "
                        << want;
        }
      }
    }
  }
}

TEST(NearestTranslators, EveryMemberFollowsItsRuleOverTheFloatBitPatterns) {
  sweep_nearest(float4{4.0f, 5.0f, 8388608.0f, 16777216.0f}, int4{3, 4, 8388607, 16777215});
  sweep_nearest(float4{1.0f, 3.0f, 256.0f, 4097.0f}, int4{0, 2, 255, 4096});
  sweep_nearest(float4{4.0f, 4.0f, 0.5f, 1.0e9f}, int4{-1, 7, 0, INT_MAX});
}

}  // namespace
