// The vectorised sampled reads against the scalar pair that the selection
// picks by default, lane by lane and bit for bit: every format, sampler
// configuration, filter and width, over coordinates inside, on and beyond
// every edge, NaN, infinities and huge values, on images whose bytes end at
// an inaccessible region (a read outside the image faults).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "guarded_buffer.h"
#include "image.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

using tc_test::GuardedBuffer;
using tc_test::make_descriptor;

using Translate = int4 (*)(float4, const ImageDescriptor*);
using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
using NearestRead = uint4 (*)(int4, const ImageDescriptor*, const void*);
using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

struct Config {
  const char* name;
  uint32_t addressing;
  bool normalized;
};
const Config kConfigs[] = {
    {"NONE", TEXELCALL_CL_ADDRESS_NONE, false},
    {"NONE", TEXELCALL_CL_ADDRESS_NONE, true},
    {"CLAMP", TEXELCALL_CL_ADDRESS_CLAMP, false},
    {"CLAMP", TEXELCALL_CL_ADDRESS_CLAMP, true},
    {"CLAMP_TO_EDGE", TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, false},
    {"CLAMP_TO_EDGE", TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, true},
    {"REPEAT", TEXELCALL_CL_ADDRESS_REPEAT, true},
    {"MIRRORED_REPEAT", TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT, true},
};

float from_bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}
uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Coordinates of one dimension of extent e: inside, on and next to every
// edge and pixel centre (in pixels, or divided by e when normalised), beyond
// both edges, and the special values.
std::vector<float> edge_values(int e, bool normalized) {
  std::vector<float> px;
  for (float v : {0.0f, 0.5f, 1.0f, 1.5f, float(e) - 1.5f, float(e) - 1.0f, float(e) - 0.5f, float(e),
                  float(e) + 0.5f, float(e) + 1.0f, -0.5f, -1.0f, -1.5f, 2.0f * float(e), -2.0f * float(e),
                  3.0f * float(e) + 0.25f, -3.0f * float(e) - 0.75f, 0.25f, 0.75f, float(e) / 2.0f}) {
    px.push_back(v);
    px.push_back(std::nextafter(v, -INFINITY));
    px.push_back(std::nextafter(v, INFINITY));
  }
  std::vector<float> out;
  for (float v : px) out.push_back(normalized ? v / float(e) : v);
  for (uint32_t b : {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u,
                     0x00000001u, 0x80000001u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x4F000000u, 0xCF000000u, 0x4EFFFFFFu,
                     0xCF000001u, 0x5F000000u, 0xDF000000u, 0x3F800000u, 0xBF800000u, 0x3F7FFFFFu, 0x3F800001u,
                     0x4B000000u, 0xCB000000u, 0x4B7FFFFFu})
    out.push_back(from_bits(b));
  return out;
}

struct Geometry {
  int width, height;
  bool padded;  // rows padded to a multiple of 16 bytes plus 16
};

struct Image {
  ImageDescriptor desc;
  GuardedBuffer buffer;  // fenced: nothing after the image is readable
  Image(const Geometry& g, uint32_t pixel_bytes, uint32_t seed)
      : desc(make_descriptor(2, g.width, g.height, 1, pixel_bytes, row_pitch(g, pixel_bytes))),
        buffer(GuardedBuffer::fenced(size_t(row_pitch(g, pixel_bytes)) * unsigned(g.height))) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < buffer.size(); ++i) buffer.data()[i] = uint8_t(rng());
    desc.pixels = buffer.data();
  }
  static unsigned row_pitch(const Geometry& g, uint32_t pixel_bytes) {
    const unsigned tight = unsigned(g.width) * pixel_bytes;
    return g.padded ? (tight + 15) / 16 * 16 + 16 : tight;
  }
};

template <int N>
struct Width;
template <>
struct Width<8> {
  using F = float8;
  using U = uint8;
  static void call(const void* fn, F x, F y, const ImageDescriptor* image, const void* data, U* out) {
    using Fn = void (*)(F, F, const ImageDescriptor*, const void*, U*, U*, U*, U*);
    reinterpret_cast<Fn>(const_cast<void*>(fn))(x, y, image, data, out, out + 1, out + 2, out + 3);
  }
};
template <>
struct Width<16> {
  using F = float16;
  using U = uint16;
  static void call(const void* fn, F x, F y, const ImageDescriptor* image, const void* data, U* out) {
    using Fn = void (*)(F, F, const ImageDescriptor*, const void*, U*, U*, U*, U*);
    reinterpret_cast<Fn>(const_cast<void*>(fn))(x, y, image, data, out, out + 1, out + 2, out + 3);
  }
};

struct Case {
  uint32_t order, type;
  std::string format;
  bool filterable;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.format; }

std::vector<Case> cases() {
  std::vector<Case> out;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    Case c;
    texelcall_format_at(i, &c.order, &c.type);
    c.format = texelcall_format_name(c.order, c.type);
    texelcall_format_caps caps;
    texelcall_format_caps_of(c.order, c.type, &caps);
    c.filterable = caps.filterable != 0;
    out.push_back(c);
  }
  return out;
}

// The scalar pair's result for (x, y, 0, 0).
uint4 scalar_pair(const texelcall_callbacks& cb, bool linear, float x, float y, const ImageDescriptor* image,
                  const void* data) {
  const float4 coord = {x, y, 0.0f, 0.0f};
  if (linear) {
    alignas(16) int4 c0, c1;
    const float4 frac = reinterpret_cast<Corners>(cb.translate_corners)(coord, image, &c0, &c1);
    const float4 r = reinterpret_cast<LinearRead>(cb.read)(c0, c1, frac, image, data);
    uint4 u;
    std::memcpy(&u, &r, 16);
    return u;
  }
  const int4 c = reinterpret_cast<Translate>(cb.translate)(coord, image);
  return reinterpret_cast<NearestRead>(cb.read)(c, image, data);
}

// Calls the N-lane function on x, y (N lanes each) and checks every lane.
template <int N>
int check_lanes(const void* fn, const texelcall_callbacks& cb, bool linear, const float* x, const float* y,
                const ImageDescriptor* image, const std::string& name) {
  // Every result type travels the same way (N 32-bit lanes per channel),
  // so the unsigned one serves all formats.
  using F = typename Width<N>::F;
  using U = typename Width<N>::U;
  alignas(64) U out[4];
  std::memset(out, 0xCD, sizeof out);
  F xv, yv;
  std::memcpy(&xv, x, sizeof xv);
  std::memcpy(&yv, y, sizeof yv);
  Width<N>::call(fn, xv, yv, image, image->pixels, out);
  int failures = 0;
  for (int i = 0; i < N; ++i) {
    const uint4 want = scalar_pair(cb, linear, x[i], y[i], image, image->pixels);
    for (int k = 0; k < 4; ++k) {
      if (out[k][i] != want[k] && failures++ < 4) {
        ADD_FAILURE() << name << " lane " << i << " channel " << k << " at (" << x[i] << " [0x" << std::hex
                      << bits_of(x[i]) << "], " << y[i] << " [0x" << bits_of(y[i]) << "])" << ": got 0x"
                      << out[k][i] << ", scalar pair 0x" << want[k] << std::dec;
      }
    }
  }
  return failures;
}

texelcall_sampler sampler_of(const Config& c, bool linear) {
  return texelcall_sampler{c.addressing, c.normalized ? 1u : 0u,
                           uint32_t(linear ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST)};
}

std::string function_name(int n, bool linear, const Config& c, const Case& f) {
  return "soa" + std::to_string(n) + "_sample_" + (linear ? "LINEAR_" : "NEAREST_") + c.name + "_" +
         (c.normalized ? "TRUE_" : "FALSE_") + f.format;
}

const Geometry kGeometries[] = {{5, 3, true}, {16, 2, false}, {1, 1, false}};

// The coordinates of one check: every value of x against a few of y and the
// other way round, spread over the lanes so that neighbouring lanes differ.
struct Coords {
  std::vector<float> x, y;
};

Coords edge_coords(const Geometry& g, bool normalized, uint32_t seed) {
  const std::vector<float> xs = edge_values(g.width, normalized), ys = edge_values(g.height, normalized);
  Coords c;
  std::mt19937 rng(seed);
  // Blocks of 16 lanes whose four neighbours all lie inside (pixel
  // coordinates in [0.5, size - 0.5)), as they are, then with one lane
  // moved: just left of the image (outside, or across REPEAT's seam), just
  // below the right edge (REPEAT's seam, MIRRORED_REPEAT's turn, outside for
  // NONE and CLAMP), just below the bottom edge; the moved lane is in the
  // first chunk of 8 or in the second. The reads take a faster path for a
  // chunk whose lanes are all inside, and these blocks straddle its check.
  const auto inside = [&](int i, int size) {
    return 0.5f + float(size - 1) * (float((7 * i + 3 * (i >> 3)) % 16) + 0.5f) / 16.0f;
  };
  const auto scaled = [&](float v, int size) { return normalized ? v / float(size) : v; };
  const struct {
    int lane, axis;  // the moved lane (-1: none) and its dimension (0 x, 1 y)
    float at;        // its pixel coordinate there
  } kMoves[] = {{-1, 0, 0.0f},
                {5, 0, -0.3f},
                {11, 0, -0.3f},
                {3, 0, float(g.width) - 0.2f},
                {12, 0, float(g.width) - 0.2f},
                {2, 1, float(g.height) - 0.1f},
                {9, 1, float(g.height) - 0.1f}};
  for (const auto& m : kMoves)
    for (int i = 0; i < 16; ++i) {
      const float x = i == m.lane && m.axis == 0 ? m.at : inside(i, g.width);
      const float y = i == m.lane && m.axis == 1 ? m.at : inside(i + 5, g.height);
      c.x.push_back(scaled(x, g.width));
      c.y.push_back(scaled(y, g.height));
    }
  for (size_t i = 0; i < xs.size(); ++i) {
    c.x.push_back(xs[i]);
    c.y.push_back(ys[rng() % ys.size()]);
  }
  for (size_t i = 0; i < ys.size(); ++i) {
    c.x.push_back(xs[rng() % xs.size()]);
    c.y.push_back(ys[i]);
  }
  // Random coordinates over and around the image.
  std::uniform_real_distribution<float> ux(-1.5f * g.width, 2.5f * g.width), uy(-1.5f * g.height, 2.5f * g.height);
  for (int i = 0; i < 64; ++i) {
    const float x = ux(rng), y = uy(rng);
    c.x.push_back(normalized ? x / g.width : x);
    c.y.push_back(normalized ? y / g.height : y);
  }
  // Whole multiples of 16.
  while (c.x.size() % 16) {
    c.x.push_back(xs[rng() % xs.size()]);
    c.y.push_back(ys[rng() % ys.size()]);
  }
  return c;
}

class SampleTest : public ::testing::TestWithParam<Case> {};

// Every configuration, filter, width and geometry of the format, on the edge
// coordinates; the lanes of each call are checked one by one.
TEST_P(SampleTest, EveryLaneIsTheScalarPair) {
  const Case& f = GetParam();
  texelcall_format_caps caps;
  texelcall_format_caps_of(f.order, f.type, &caps);
  uint32_t seed = 1;
  for (const Geometry& g : kGeometries) {
    Image image(g, caps.bytes_per_pixel, seed++);
    for (const Config& c : kConfigs)
      for (bool linear : {false, true}) {
        if (linear && !f.filterable) continue;
        texelcall_callbacks cb;
        ASSERT_TRUE(texelcall_select(f.order, f.type, 2,
                                     sampler_of(c, linear),
                                     0, &cb));
        const Coords xy = edge_coords(g, c.normalized, seed++);
        for (int n : {8, 16}) {
          const std::string name = function_name(n, linear, c, f);
          const void* fn = texelcall_lookup(name.c_str());
          ASSERT_NE(fn, nullptr) << name;
          int failures = 0;
          for (size_t i = 0; i + n <= xy.x.size() && failures == 0; i += n)
            failures += n == 8 ? check_lanes<8>(fn, cb, linear, &xy.x[i], &xy.y[i], &image.desc, name)
                               : check_lanes<16>(fn, cb, linear, &xy.x[i], &xy.y[i], &image.desc, name);
        }
      }
  }
}

// Random coordinate bits (every float pattern equally likely), in every
// configuration.
TEST_P(SampleTest, RandomBitsAreTheScalarPair) {
  const Case& f = GetParam();
  texelcall_format_caps caps;
  texelcall_format_caps_of(f.order, f.type, &caps);
  Image image(Geometry{7, 4, true}, caps.bytes_per_pixel, 99);
  std::mt19937 rng(f.order * 131u + f.type);
  for (const Config& c : kConfigs)
    for (bool linear : {false, true}) {
      if (linear && !f.filterable) continue;
      texelcall_callbacks cb;
      ASSERT_TRUE(texelcall_select(f.order, f.type, 2,
                                   sampler_of(c, linear),
                                   0, &cb));
      for (int n : {8, 16}) {
        const std::string name = function_name(n, linear, c, f);
        const void* fn = texelcall_lookup(name.c_str());
        ASSERT_NE(fn, nullptr) << name;
        float x[16], y[16];
        int failures = 0;
        for (int round = 0; round < 16 && failures == 0; ++round) {
          for (int i = 0; i < 16; ++i) {
            x[i] = from_bits(uint32_t(rng()));
            y[i] = from_bits(uint32_t(rng()));
          }
          failures += n == 8 ? check_lanes<8>(fn, cb, linear, x, y, &image.desc, name)
                             : check_lanes<16>(fn, cb, linear, x, y, &image.desc, name);
        }
      }
    }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.format; }

INSTANTIATE_TEST_SUITE_P(AllFormats, SampleTest, ::testing::ValuesIn(cases()), case_name);

// One lane's result does not depend on the other lanes: a lane keeps its
// bits whatever coordinates its neighbours hold (inside, outside, NaN).
TEST(SampleLanes, AreIndependent) {
  Image image(Geometry{5, 3, true}, 4, 7);
  const char* names[] = {"soa8_sample_LINEAR_CLAMP_TRUE_RGBA_UNORM_INT8",
                         "soa8_sample_NEAREST_REPEAT_TRUE_RGBA_UNORM_INT8",
                         "soa16_sample_LINEAR_MIRRORED_REPEAT_TRUE_RGBA_UNORM_INT8",
                         "soa16_sample_NEAREST_NONE_FALSE_RGBA_UNSIGNED_INT8"};
  const float others[] = {0.3f, -7.0f, NAN, INFINITY, 1e30f, 2.2f};
  for (const char* name : names) {
    const void* fn = texelcall_lookup(name);
    ASSERT_NE(fn, nullptr) << name;
    const bool sixteen = name[3] == '1';
    alignas(64) uint16 out[4], first[4];
    for (int lane = 0; lane < (sixteen ? 16 : 8); ++lane) {
      for (int variant = 0; variant < 6; ++variant) {
        float x[16], y[16];
        for (int i = 0; i < 16; ++i) x[i] = y[i] = others[(i + variant) % 6];
        x[lane] = 0.41f;
        y[lane] = 0.77f;
        if (sixteen) {
          float16 xv, yv;
          std::memcpy(&xv, x, 64);
          std::memcpy(&yv, y, 64);
          Width<16>::call(fn, xv, yv, &image.desc, image.desc.pixels, out);
        } else {
          float8 xv, yv;
          std::memcpy(&xv, x, 32);
          std::memcpy(&yv, y, 32);
          alignas(32) uint8 o8[4];
          Width<8>::call(fn, xv, yv, &image.desc, image.desc.pixels, o8);
          for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 8; ++i) out[k][i] = o8[k][i];
        }
        if (variant == 0) std::memcpy(first, out, sizeof out);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k][lane], first[k][lane]) << name << " lane " << lane;
      }
    }
  }
}

// ---- The selection, the capability and the batch entry -----------------------

// The selection gives, for every format, configuration, filter and width,
// the function of that name, and refuses what has none, in its order.
TEST(SampleSelect, PicksTheFunctionOfTheConfigurationOrRefuses) {
  const texelcall_fn trap = reinterpret_cast<texelcall_fn>(const_cast<void*>(texelcall_lookup("trap_function")));
  for (const Case& f : cases()) {
    texelcall_format_caps caps;
    ASSERT_TRUE(texelcall_format_caps_of(f.order, f.type, &caps));
    EXPECT_EQ(caps.vector_sampled, f.filterable ? (TEXELCALL_VECTOR_SAMPLED_NEAREST | TEXELCALL_VECTOR_SAMPLED_LINEAR)
                                                : TEXELCALL_VECTOR_SAMPLED_NEAREST)
        << f.format;
    for (const Config& c : kConfigs)
      for (bool linear : {false, true})
        for (uint32_t n : {8u, 16u}) {
          texelcall_fn fn = nullptr;
          const texelcall_status st = texelcall_try_select_sample(f.order, f.type, sampler_of(c, linear), n, &fn);
          if (linear && !f.filterable) {
            EXPECT_EQ(st, TEXELCALL_ERR_NOT_FILTERABLE) << f.format;
            EXPECT_EQ(fn, trap);
            continue;
          }
          ASSERT_EQ(st, TEXELCALL_OK) << f.format;
          EXPECT_EQ(reinterpret_cast<const void*>(fn), texelcall_lookup(function_name(int(n), linear, c, f).c_str()))
              << function_name(int(n), linear, c, f);
          EXPECT_EQ(texelcall_select_sample(f.order, f.type, sampler_of(c, linear), n, &fn), 1);
        }
  }
  const uint32_t order = TEXELCALL_CL_RGBA, type = TEXELCALL_CL_UNORM_INT8;
  const texelcall_sampler good = sampler_of(kConfigs[5], true);
  texelcall_fn fn = nullptr;
  EXPECT_EQ(texelcall_try_select_sample(order, type, good, 8, nullptr), TEXELCALL_ERR_NULL_ARGUMENT);
  struct Refusal {
    uint32_t order, type;
    texelcall_sampler sampler;
    uint32_t lanes;
    texelcall_status status;
  };
  const Refusal refusals[] = {
      {order, 0x1234, good, 8, TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {order, 0x1234, good, 5, TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR},
      {order, 0x10DF, good, 8, TEXELCALL_ERR_UNSUPPORTED_FORMAT},  // UNORM_INT24: real, not served
      {order, type, good, 4, TEXELCALL_ERR_INVALID_LANES},
      {order, type, good, 32, TEXELCALL_ERR_INVALID_LANES},
      {order, type, {0x1135, 1, TEXELCALL_CL_FILTER_LINEAR}, 4, TEXELCALL_ERR_INVALID_LANES},
      {order, type, {0x1135, 1, TEXELCALL_CL_FILTER_LINEAR}, 8, TEXELCALL_ERR_INVALID_ADDRESSING_MODE},
      {order, type, {TEXELCALL_CL_ADDRESS_CLAMP, 2, TEXELCALL_CL_FILTER_LINEAR}, 8,
       TEXELCALL_ERR_INVALID_NORMALIZED_COORDS},
      {order, type, {TEXELCALL_CL_ADDRESS_CLAMP, 1, 0x1142}, 16, TEXELCALL_ERR_INVALID_FILTER_MODE},
      {order, type, {TEXELCALL_CL_ADDRESS_REPEAT, 0, TEXELCALL_CL_FILTER_NEAREST}, 16,
       TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED},
      {order, type, {TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT, 0, TEXELCALL_CL_FILTER_LINEAR}, 8,
       TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED},
  };
  for (const Refusal& r : refusals) {
    fn = nullptr;
    EXPECT_EQ(texelcall_try_select_sample(r.order, r.type, r.sampler, r.lanes, &fn), r.status)
        << texelcall_status_name(r.status);
    EXPECT_EQ(fn, trap);
    EXPECT_EQ(texelcall_select_sample(r.order, r.type, r.sampler, r.lanes, &fn), 0);
  }
}

// The batch entry on an image set up by the initialiser: every count
// (tails included) and configuration, each colour the scalar pair's.
TEST(SampleBatch, EveryCoordinateIsTheScalarPair) {
  for (const Case& f : cases()) {
    texelcall_format_caps caps;
    texelcall_format_caps_of(f.order, f.type, &caps);
    const Geometry g{6, 5, true};
    GuardedBuffer buffer = GuardedBuffer::fenced(size_t(Image::row_pitch(g, caps.bytes_per_pixel)) * g.height);
    buffer.fill_random(f.type);
    alignas(16) ImageDescriptor image;
    texelcall_image_desc desc{};
    desc.channel_order = f.order;
    desc.channel_type = f.type;
    desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
    desc.width = size_t(g.width);
    desc.height = size_t(g.height);
    desc.row_pitch = Image::row_pitch(g, caps.bytes_per_pixel);
    desc.data = buffer.data();
    ASSERT_EQ(texelcall_image_init(&image, &desc), TEXELCALL_OK) << f.format;
    for (const Config& c : kConfigs)
      for (bool linear : {false, true}) {
        const texelcall_sampler s = sampler_of(c, linear);
        if (linear && !f.filterable) {
          uint32_t sink[4];
          const float zero = 0.0f;
          EXPECT_EQ(texelcall_sample_batch(&image, s, &zero, &zero, 1, sink), TEXELCALL_ERR_NOT_FILTERABLE);
          continue;
        }
        texelcall_callbacks cb;
        ASSERT_TRUE(texelcall_select(f.order, f.type, 2, s, 0, &cb));
        const Coords xy = edge_coords(g, c.normalized, f.order + c.addressing);
        for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(40), xy.x.size() - 3}) {
          std::vector<uint32_t> out(4 * n + 4, 0xCDCDCDCDu);
          ASSERT_EQ(texelcall_sample_batch(&image, s, xy.x.data(), xy.y.data(), n, out.data() + 1), TEXELCALL_OK);
          EXPECT_EQ(out[0], 0xCDCDCDCDu);  // nothing before out (unaligned: one word in)
          for (size_t k = 4 * n + 1; k < out.size(); ++k) EXPECT_EQ(out[k], 0xCDCDCDCDu) << "written beyond n";
          int failures = 0;
          for (size_t i = 0; i < n && failures < 4; ++i) {
            const uint4 want = scalar_pair(cb, linear, xy.x[i], xy.y[i], &image, image.pixels);
            for (int k = 0; k < 4; ++k)
              if (out[1 + 4 * i + k] != want[k] && failures++ < 4)
                ADD_FAILURE() << f.format << " " << c.name << (linear ? " LINEAR" : " NEAREST") << " n=" << n
                              << " coordinate " << i << " channel " << k;
          }
        }
      }
  }
}

TEST(SampleBatch, Refusals) {
  GuardedBuffer buffer = GuardedBuffer::fenced(64);
  alignas(16) ImageDescriptor image2d, image1d;
  texelcall_image_desc desc{};
  desc.channel_order = TEXELCALL_CL_RGBA;
  desc.channel_type = TEXELCALL_CL_UNORM_INT8;
  desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
  desc.width = 4;
  desc.height = 4;
  desc.data = buffer.data();
  ASSERT_EQ(texelcall_image_init(&image2d, &desc), TEXELCALL_OK);
  desc.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE1D;
  ASSERT_EQ(texelcall_image_init(&image1d, &desc), TEXELCALL_OK);
  const texelcall_sampler s = sampler_of(kConfigs[5], false);
  const float c[1] = {0.5f};
  uint32_t out[4];
  EXPECT_EQ(texelcall_sample_batch(nullptr, s, c, c, 1, out), TEXELCALL_ERR_NULL_ARGUMENT);
  EXPECT_EQ(texelcall_sample_batch(&image2d, s, nullptr, c, 1, out), TEXELCALL_ERR_NULL_ARGUMENT);
  EXPECT_EQ(texelcall_sample_batch(&image2d, s, c, nullptr, 1, out), TEXELCALL_ERR_NULL_ARGUMENT);
  EXPECT_EQ(texelcall_sample_batch(&image2d, s, c, c, 1, nullptr), TEXELCALL_ERR_NULL_ARGUMENT);
  EXPECT_EQ(texelcall_sample_batch(&image2d, s, nullptr, nullptr, 0, nullptr), TEXELCALL_OK);
  EXPECT_EQ(texelcall_sample_batch(&image1d, s, c, c, 1, out), TEXELCALL_ERR_NOT_2D_IMAGE);
  EXPECT_EQ(texelcall_sample_batch(&image2d, {TEXELCALL_CL_ADDRESS_REPEAT, 0, TEXELCALL_CL_FILTER_NEAREST}, c, c, 1, out),
            TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED);
  EXPECT_EQ(texelcall_sample_batch(&image2d, {0x1199, 1, TEXELCALL_CL_FILTER_NEAREST}, c, c, 1, out),
            TEXELCALL_ERR_INVALID_ADDRESSING_MODE);
}

}  // namespace
