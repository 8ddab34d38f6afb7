// The pixel address and the border test in their three forms (one position,
// the neighbours of a linear sample, N work-items at once) agree with each
// other and with the rules written out plainly here, over the coordinates
// where they could part: negative values, the last index, the extent, the
// 32-bit limits and offsets that wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/address.h"
#include "image.h"

namespace {

using namespace texelcall;

// The coordinate values tried in every lane, for an image of extent e.
std::vector<int> lane_values(int e) {
  return {INT32_MIN, INT32_MIN + 1, -65536, -2, -1, 0, 1, e - 1, e, e + 1, 1 << 20, INT32_MAX};
}

// The rules themselves.
uint32_t plain_offset(int4 c, const ImageDescriptor& d) {
  uint32_t off = 0;
  for (int k = 0; k < 3; ++k) off += uint32_t(c[k]) * d.pitch[k];
  return off;
}
bool plain_outside(int4 c, const ImageDescriptor& d) {
  uint32_t pattern = 0;
  for (int k = 0; k < 4; ++k)
    if (c[k] < 0 || c[k] >= d.extent[k]) pattern |= 0xFu << (4 * k);
  return (pattern & d.checkMask) != 0;
}

// Descriptors of 1D, 2D and 3D images, some with pitches whose products wrap
// modulo 2^32, and checkMask values beyond the ones a runtime stores (none,
// all four lanes, bits above the pattern).
std::vector<ImageDescriptor> descriptors() {
  std::vector<ImageDescriptor> out;
  out.push_back(tc_test::make_descriptor(1, 7, 1, 1, 4));
  out.push_back(tc_test::make_descriptor(2, 5, 3, 1, 8));
  out.push_back(tc_test::make_descriptor(3, 4, 3, 2, 16));
  ImageDescriptor wrap = tc_test::make_descriptor(3, 6, 5, 4, 16);
  wrap.pitch = uint4{0x9E3779B1u, 0x7FFFFFF0u, 0xFFFFFFF0u, 0x12345678u};
  out.push_back(wrap);
  for (uint32_t mask : {0u, 0xFFFFu, 0xFFFF00FFu}) {
    ImageDescriptor d = tc_test::make_descriptor(2, 9, 2, 1, 2);
    d.checkMask = mask;
    out.push_back(d);
  }
  return out;
}

int4 at(const ImageDescriptor& d, int i, int j, int k, int l) {
  return int4{lane_values(d.extent[0])[i], lane_values(d.extent[1])[j], lane_values(d.extent[2])[k],
              lane_values(d.extent[3])[l]};
}

TEST(AddressTest, OnePositionFollowsTheRules) {
  for (const ImageDescriptor& d : descriptors()) {
    const int n = int(lane_values(0).size());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
          for (int l = 0; l < n; l += 3) {
            const int4 c = at(d, i, j, k, l);
            const uint8_t* base = reinterpret_cast<const uint8_t*>(uintptr_t{1} << 40);
            ASSERT_EQ(pixel_address(c, &d, base), base + plain_offset(c, d))
                << c[0] << " " << c[1] << " " << c[2];
            ASSERT_EQ(is_outside(c, &d), plain_outside(c, d)) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
            // The inside form of the flags gives the same answer.
            ASSERT_EQ(outside_checked(inside_lanes(m128i(c), load_extent(&d)), check_bits(&d)) != 0,
                      plain_outside(c, d));
          }
  }
}

// The coordinate of neighbour N, lane by lane from its position.
int4 neighbour(Position p, int4 c0, int4 c1) {
  int4 c;
  for (int k = 0; k < 4; ++k) c[k] = p.lane[k] == From::C0 ? c0[k] : p.lane[k] == From::C1 ? c1[k] : 0;
  return c;
}

template <int D, int N>
void expect_neighbour(const Addresses<D>& a, const Border& b, int4 c0, int4 c1, const ImageDescriptor& d,
                      const uint8_t* base) {
  const int4 c = neighbour(position(D, N), c0, c1);
  const uint8_t* const p = a.template pixel<N>();
  ASSERT_EQ(p, pixel_address(c, &d, base)) << "D " << D << " neighbour " << N;
  const bool outside = neighbour_outside<D, N>(b);
  ASSERT_EQ(outside, is_outside(c, &d)) << "D " << D << " neighbour " << N;
}

template <int D, int... N>
void expect_neighbours(int4 c0, int4 c1, const ImageDescriptor& d, std::integer_sequence<int, N...>) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(uintptr_t{3} << 40);
  const Addresses<D> a(c0, c1, _mm_load_si128(reinterpret_cast<const __m128i*>(&d.pitch)), base);
  const Border b = corner_border(c0, c1, &d);
  (expect_neighbour<D, N>(a, b, c0, c1, d, base), ...);
}

TEST(AddressTest, LinearNeighboursAgreeWithOnePosition) {
  for (const ImageDescriptor& d : descriptors()) {
    const int n = int(lane_values(0).size());
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
          const int4 c0 = at(d, i, j, k, (i + j + k) % n);
          // The second corner one step further (what a translator gives), and
          // anywhere else in the value set.
          seed = seed * 1664525u + 1013904223u;
          const int4 far = at(d, seed % n, (seed >> 8) % n, (seed >> 16) % n, (seed >> 24) % n);
          for (const int4 c1 : {int4(uint4(c0) + 1u), far}) {
            expect_neighbours<1>(c0, c1, d, std::make_integer_sequence<int, 2>{});
            expect_neighbours<2>(c0, c1, d, std::make_integer_sequence<int, 4>{});
            expect_neighbours<3>(c0, c1, d, std::make_integer_sequence<int, 8>{});
          }
        }
  }
}

// The vectorised form serves 2D images: lastIndex = extent - 1 and
// checkMask selecting x and y (the runtime's guarantees).
template <int N>
void expect_work_items(const ImageDescriptor& d) {
  const int n = int(lane_values(0).size());
  std::vector<int4> coords;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) coords.push_back(at(d, i, j, 0, 0));
  // Lane r of vector v takes coordinate (v + 7r) mod size, so every
  // coordinate meets every lane.
  for (size_t v = 0; v < coords.size(); ++v) {
    IntV<N> x, y;
    for (int r = 0; r < N; ++r) {
      const int4 c = coords[(v + 7 * size_t(r)) % coords.size()];
      x[r] = c[0];
      y[r] = c[1];
    }
    const IntV<N> inside = inside_mask<N>(&d, x, y);
    const UintV<N> off = pixel_offsets<N>(&d, x, y);
    const Chunked<N, uint32_t> parts = chunked_offsets<N>(&d, x, y);
    uint32_t by_parts[N];
    for_lanes<N>([&](auto i) { by_parts[i.value] = offset_at<i.value>(parts); });
    for (int r = 0; r < N; ++r) {
      const int4 c{x[r], y[r], 0, 0};
      ASSERT_EQ(inside[r], is_outside(c, &d) ? 0 : -1) << "N " << N << " lane " << r << ": " << x[r] << " " << y[r];
      ASSERT_EQ(off[r], pixel_offset(c, &d)) << "N " << N << " lane " << r;
      ASSERT_EQ(by_parts[r], off[r]) << "N " << N << " lane " << r;
    }
  }
}

TEST(AddressTest, WorkItemsAgreeWithOnePosition) {
  for (int width : {1, 5, 64}) {
    ImageDescriptor d = tc_test::make_descriptor(2, width, 3, 1, 4, 0x10000);
    expect_work_items<4>(d);
    expect_work_items<8>(d);
    expect_work_items<16>(d);
    d.pitch = uint4{0x9E3779B1u, 0xFFFFFFF0u, 0, 0};
    expect_work_items<4>(d);
    expect_work_items<8>(d);
    expect_work_items<16>(d);
  }
}

}  // namespace
