// Nearest reads: the border test and checkMask, the border colours, the pixel
// address (32-bit offset, zero-extended) and the agreement of every reader
// with its decoder and the scalar rules.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "bits.h"
#include "decode_ref.h"
#include "image.h"
#include "texelcall/texelcall.h"

using namespace tc_test;

namespace {

// The fixture of the border edge cases: extent (4, 4, 1, 1), pitch
// (4, 64, 0, 0), checkMask 0x00FF.
ImageDescriptor small_2d() { return make_descriptor(2, 4, 4, 1, 4, 64); }

// The border test exactly as its steps read: per lane m = max(c, -1), low
// when min(m, extent) == -1, high when extent is not greater than m.
uint32_t pattern_ref(int4 c, int4 extent) {
  uint32_t pattern = 0;
  for (int k = 0; k < 4; ++k) {
    const int m = c[k] > -1 ? c[k] : -1;
    const bool low = (m < extent[k] ? m : extent[k]) == -1;
    const bool high = !(extent[k] > m);
    if (low || high) pattern |= 0xFu << (4 * k);
  }
  return pattern;
}

TEST(BorderTest, NamedCoordinates) {
  ImageDescriptor d = small_2d();
  struct Case {
    int4 c;
    uint32_t out;
  } cases[] = {
      {{3, 3, 0, 0}, 0},      {{4, 0, 0, 0}, 0x000F}, {{0, 4, 0, 0}, 0x00F0},  {{-1, 0, 0, 0}, 0x000F},
      {{0, INT_MIN, 0, 0}, 0x00F0}, {{1, 2, 5, 9}, 0}, {{5, -1, 0, 0}, 0x00FF}, {{5, 0, 0, 0}, 0x000F},
      {{0, 0, 3, 0}, 0},      {{2, 3, 7, 9}, 0},
  };
  for (auto& k : cases) EXPECT_EQ(isOutOfBoundsInt(k.c, &d), k.out) << lane_text(k.c);
  d.checkMask = 0x0FFF;
  EXPECT_EQ(isOutOfBoundsInt(int4{0, 0, 3, 0}, &d), 0x0F00u);
  EXPECT_EQ(isOutOfBoundsInt(int4{2, 3, 7, 9}, &d), 0x0F00u);
}

// The whole rule over the values where it can go wrong, lane by lane, with
// checkMask bits above the low 16 set as well (they have no effect).
TEST(BorderTest, MatchesTheStepsForExtremeValues) {
  const int values[] = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 2, 3, 4, 5, INT_MAX - 1, INT_MAX};
  const int extents[] = {INT_MIN, -2, -1, 0, 1, 4, 5, INT_MAX};
  ImageDescriptor d = small_2d();
  d.checkMask = 0xFFFFFFFFu;
  for (int lane = 0; lane < 4; ++lane)
    for (int e : extents)
      for (int c : values) {
        d.extent = int4{8, 8, 8, 8};
        d.extent[lane] = e;
        int4 coord{1, 2, 3, 4};
        coord[lane] = c;
        ASSERT_EQ(isOutOfBoundsInt(coord, &d), pattern_ref(coord, d.extent))
            << "lane " << lane << " coordinate " << c << " extent " << e;
      }
  std::mt19937 rng(4);
  for (int i = 0; i < 20000; ++i) {
    int4 c, e;
    for (int k = 0; k < 4; ++k) {
      c[k] = values[rng() % std::size(values)];
      e[k] = extents[rng() % std::size(extents)];
    }
    d.extent = e;
    d.checkMask = uint32_t(rng());
    ASSERT_EQ(isOutOfBoundsInt(c, &d), pattern_ref(c, e) & d.checkMask & 0xFFFFu) << lane_text(c) << lane_text(e);
  }
}

// A lane takes part when any of its four bits is set; 0 turns the test off.
TEST(BorderTest, CheckMaskSelectsWholeLanes) {
  ImageDescriptor d = make_descriptor(3, 4, 4, 2, 4, 64);
  const FormatCase& f = format_named("RGBA_UNORM_INT8");
  std::vector<uint8_t> pixels(64 * 16 * 4, 0x5A);
  const std::pair<uint32_t, uint32_t> same[] = {{0x0011, 0x00FF}, {0x0001, 0x000F}, {0x0248, 0x0FFF},
                                                {0x8000, 0xF000}, {0xFFFF0011u, 0x00FF}};
  for (int x = -2; x <= 5; ++x)
    for (int y = -2; y <= 5; ++y)
      for (int z = -1; z <= 2; ++z)
        for (int w = -1; w <= 1; ++w) {
          const int4 c{x, y, z, w};
          for (auto [a, b] : same) {
            d.checkMask = a;
            const bool out_a = isOutOfBoundsInt(c, &d) != 0;
            d.checkMask = b;
            ASSERT_EQ(out_a, isOutOfBoundsInt(c, &d) != 0) << lane_text(c) << " masks " << a << " " << b;
          }
          d.checkMask = 0;
          ASSERT_EQ(isOutOfBoundsInt(c, &d), 0u);
          // With the test off the CLAMP reader reads like NO_CLAMP, even here.
          if (x >= 0 && y >= 0 && z >= 0) {
            ASSERT_BITS(f.clamp(c, &d, pixels.data()), f.no_clamp(c, &d, pixels.data()));
          }
        }
}

// ---- Border colours ---------------------------------------------------------

class NearestReader : public ::testing::TestWithParam<FormatCase> {};

// Outside coordinates give the border colour and touch no pixel memory: not
// with a null data address, not with one inside an inaccessible page, and
// not with the image placed right before one.
TEST_P(NearestReader, OutsideGivesTheBorderColourWithoutReading) {
  const FormatCase& f = GetParam();
  const unsigned ps = unsigned(f.pixel_bytes()), row = 4 * ps;
  ImageDescriptor d = make_descriptor(2, 4, 4, 1, ps, row);
  GuardedBuffer image(4 * row);  // ends exactly at the guard page
  image.fill_random(9);
  const int4 outside[] = {{4, 3, 0, 0},  {0, 4, 0, 0},        {-1, 0, 0, 0},     {0, -1, 0, 0},
                          {3, 4, 0, 0},  {INT_MIN, 0, 0, 0},  {0, INT_MAX, 0, 0}, {INT_MAX, INT_MIN, 7, 7},
                          {-1, -1, 0, 0}, {1000000, 3, 0, 0}};
  for (const int4& c : outside) {
    EXPECT_BITS(f.clamp(c, &d, nullptr), f.border()) << lane_text(c);
    EXPECT_BITS(f.clamp(c, &d, image.poison()), f.border()) << lane_text(c);
    EXPECT_BITS(f.clamp(c, &d, image.data()), f.border()) << lane_text(c);
  }
  // The last pixel, whose bytes end at the guard page, reads normally.
  EXPECT_BITS(f.clamp(int4{3, 3, 0, 0}, &d, image.data()), decode_ref(f, image.data() + 3 * ps + 3 * row));
}

// Inside coordinates: CLAMP, NO_CLAMP, load_pixel_ at extract_pixel_pointer_
// quad's address and the scalar rules all agree, on a 3D image with padded
// rows and slices and with junk in lane w.
TEST_P(NearestReader, InsideAgreesWithDecoderAndRules) {
  const FormatCase& f = GetParam();
  const int w = 5, h = 3, depth = 2;
  const unsigned ps = unsigned(f.pixel_bytes());
  const unsigned row = (w * ps + 16 + 15) / 16 * 16, slice = row * h + 32;
  ImageDescriptor d = make_descriptor(3, w, h, depth, ps, row, slice);
  GuardedBuffer image(slice * depth);
  image.fill_random(uint32_t(ps * 131 + f.type.size()));
  std::mt19937 rng(11);
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int4 c{x, y, z, int(rng())};
        const uint8_t* at = image.data() + x * ps + y * row + z * slice;
        void* addr = extract_pixel_pointer_quad(c, &d, image.data());
        ASSERT_EQ(addr, at) << lane_text(c);
        const Px want = decode_ref(f, at);
        ASSERT_BITS(f.load_pixel(addr), want) << lane_text(c);
        ASSERT_BITS(f.no_clamp(c, &d, image.data()), want) << lane_text(c);
        ASSERT_BITS(f.clamp(c, &d, image.data()), want) << lane_text(c);
      }
}

// The 32-bit offset is zero-extended: x = -1 reads the pixel 2^32 - pitch.x
// bytes after the data address (a data address 2^32 bytes before the pixel).
TEST_P(NearestReader, OffsetWrapsAt4GiB) {
  const FormatCase& f = GetParam();
  const unsigned ps = unsigned(f.pixel_bytes());
  ImageDescriptor d = make_descriptor(2, 4, 4, 1, ps);
  d.checkMask = 0;
  alignas(16) uint8_t pixel[16];
  for (int i = 0; i < 16; ++i) pixel[i] = uint8_t(0x31 * i + 5);
  const void* data = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pixel) + ps - (uintptr_t{1} << 32));
  const int4 c{-1, 0, 0, 0};
  EXPECT_BITS(f.no_clamp(c, &d, data), decode_ref(f, pixel));
  EXPECT_BITS(f.clamp(c, &d, data), decode_ref(f, pixel));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, NearestReader, ::testing::ValuesIn(all_formats()), FormatName());

TEST(BorderColours, TwentyFiveZeroAndTwentyEightWithAlpha) {
  ImageDescriptor d = small_2d();
  int zero = 0, alpha = 0;
  for (const FormatCase& f : all_formats()) {
    const Px b = f.clamp(int4{-1, 0, 0, 0}, &d, nullptr);
    zero += b.v[3] == 0;
    alpha += b.v[3] == f.one();
  }
  EXPECT_EQ(zero, 25);
  EXPECT_EQ(alpha, 28);
  EXPECT_BITS(format_named("R_UNSIGNED_INT8").clamp(int4{4, 0, 0, 0}, &d, nullptr), px(0, 0, 0, 1));
  EXPECT_BITS(format_named("RG_SIGNED_INT32").clamp(int4{4, 0, 0, 0}, &d, nullptr), px(0, 0, 0, 1));
  EXPECT_BITS(format_named("LUMINANCE_HALF_FLOAT").clamp(int4{4, 0, 0, 0}, &d, nullptr), px(0, 0, 0, 0x3F800000));
  EXPECT_BITS(format_named("DEPTH_UNORM_INT16").clamp(int4{4, 0, 0, 0}, &d, nullptr), px(0, 0, 0, 0));
}

// ---- Pixel address ----------------------------------------------------------

TEST(PixelAddress, ThirtyTwoBitOffsetZeroExtended) {
  uint8_t* const data = reinterpret_cast<uint8_t*>(uintptr_t{0x100000000000});
  struct Case {
    uint4 pitch;
    int4 c;
    uint64_t offset;
  } cases[] = {
      {{4, 64, 0, 0}, {1, 2, 5, 9}, 4 + 128},                 // z and w take no part without a pitch
      {{4, 64, 1024, 777}, {1, 2, 3, 9}, 4 + 128 + 3072},     // w never does
      {{16, 4096, 0, 0}, {-1, 0, 0, 0}, (1ull << 32) - 16},   // not data - 16
      {{16, 4096, 0, 0}, {0, -1, 0, 0}, (1ull << 32) - 4096},
      {{16, 4096, 0, 0}, {0x10000000, 0, 0, 0}, 0},           // 2^32 wraps to 0
      {{16, 262144, 0, 0}, {16383, 16383, 0, 0}, 0xFFFFFFF0ull},  // last pixel of 16384^2 RGBA_FLOAT
      {{8, 0x80000000u, 0x40000000u, 0}, {1, 1, 2, 0}, 8},    // the sum wraps too
      {{4, 64, 4096, 0}, {INT_MIN, INT_MAX, -3, 0}, (0u - 64u - 12288u) & 0xFFFFFFFFull},
  };
  for (auto& k : cases) {
    ImageDescriptor d = small_2d();
    d.pitch = k.pitch;
    EXPECT_EQ(static_cast<uint8_t*>(extract_pixel_pointer_quad(k.c, &d, data)) - data, int64_t(k.offset))
        << lane_text(k.c) << " pitch " << lane_text(k.pitch);
  }
}

}  // namespace
