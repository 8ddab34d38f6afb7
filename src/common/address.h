// The pixel address and the border test, in the three forms the readers
// use, side by side:
//  - one position (the nearest readers, isOutOfBoundsInt and
//    extract_pixel_pointer_quad);
//  - the neighbours of a linear sample, built from its two corners;
//  - N work-items at once (the vectorised functions), 4, 8 or 16 lanes.
//
// The rules are the same in all three:
//  - address: data + the 32-bit offset x*pitch.x + y*pitch.y + z*pitch.z
//    (each product the low 32 bits, the sums modulo 2^32), zero-extended;
//    lane w takes no part;
//  - border test: a lane is outside when its coordinate is negative or not
//    less than the extent, and the position is outside when an outside lane
//    is one that checkMask selects. The vectorised form tests x and y of a
//    2D image against lastIndex (= extent - 1), which is the same test.
#ifndef TEXELCALL_COMMON_ADDRESS_H
#define TEXELCALL_COMMON_ADDRESS_H

#include "common/lanes.h"
#include "common/simd.h"
#include "texelcall/descriptor.h"

namespace texelcall {

// ==== One position =========================================================

// The 32-bit offset of the pixel at the integer coordinates c.
TC_INLINE uint32_t pixel_offset(int4 c, const ImageDescriptor* image) {
  __m128i prod = _mm_mullo_epi32(m128i(c), _mm_load_si128((const __m128i*)&image->pitch));
  __m128i yz = _mm_shuffle_epi32(prod, _MM_SHUFFLE(3, 3, 2, 1));
  __m128i z = _mm_shuffle_epi32(prod, _MM_SHUFFLE(3, 3, 3, 2));
  return (uint32_t)_mm_cvtsi128_si32(_mm_add_epi32(_mm_add_epi32(prod, yz), z));
}

TC_INLINE const uint8_t* pixel_address(int4 c, const ImageDescriptor* image, const void* data) {
  return static_cast<const uint8_t*>(data) + pixel_offset(c, image);
}

// The border test's lane pattern: four equal bits per lane (lane k owns bits
// 4k..4k+3), set where the coordinate lies outside the image. The rule is:
// m = max(c, -1); the lane is low when min(m, extent) == -1 and high when
// extent is not greater than m. For every c and extent that is exactly
// "c < 0 or c >= extent" (c < 0 makes m = -1, which is low or high whatever
// the extent; for c >= 0, m = c and only the high flag can be set), which is
// what is computed: c >= extent as max(c, extent) == c, c < 0 from the sign.
//
// Two equivalent forms of the flags serve two kinds of caller:
// outside_lanes (all ones where outside) tests one position in the fewest
// instructions, since the extent folds into the maximum; inside_lanes (all
// ones where inside, "c >= 0 and extent > c") costs one operation less per
// position, which pays when several positions are built from the same
// lanes (the neighbours of a linear read).
TC_INLINE __m128i outside_lanes(__m128i c, __m128i extent) {
  const __m128i high = _mm_cmpeq_epi32(_mm_max_epi32(c, extent), c);
  return _mm_or_si128(high, _mm_srai_epi32(c, 31));
}

TC_INLINE __m128i inside_lanes(__m128i c, __m128i extent) {
  return _mm_andnot_si128(_mm_srai_epi32(c, 31), _mm_cmpgt_epi32(extent, c));
}

TC_INLINE __m128i load_extent(const ImageDescriptor* image) {
  return _mm_load_si128((const __m128i*)&image->extent);
}

// checkMask's 16 pattern bits (the bits above them select nothing).
TC_INLINE uint32_t check_bits(const ImageDescriptor* image) { return (uint16_t)image->checkMask; }

// The outside pattern of a position given by its inside lanes, ANDed with
// the 16 pattern bits of checkMask: nonzero when the position lies outside.
TC_INLINE uint32_t outside_checked(__m128i inside, uint32_t check) {
  return ~(uint32_t)_mm_movemask_epi8(inside) & check;
}

TC_INLINE uint32_t outside_pattern(int4 c, const ImageDescriptor* image) {
  return (uint32_t)_mm_movemask_epi8(outside_lanes(m128i(c), load_extent(image)));
}

// The pattern of outside_lanes has no bits above the 16 of the lanes, so
// ANDing it with the whole of checkMask selects what checkMask's 16 pattern
// bits select.
TC_INLINE bool is_outside(int4 c, const ImageDescriptor* image) {
  return (outside_pattern(c, image) & image->checkMask) != 0;
}

// ==== The neighbours of a linear sample ====================================

// Where each lane of a neighbour's position comes from: the first corner,
// the second corner, or the constant 0.
enum class From { C0, C1, Zero };

struct Position {
  From lane[4];  // x, y, z, w
};

// Neighbour n of a D-dimensional sample, with the blend's naming: bit 0 of n
// set takes x from the second corner, bit 1 takes y, bit 2 takes z
// (n = 0, 1, 2, 3 are T00, T10, T01, T11 in 2D). The corner neighbours (the
// first and the last) are the corners themselves in all four lanes; the
// others have 0 in lane w, and the 2D ones also 0 in lane z.
constexpr Position position(int dims, int n) {
  constexpr From c0 = From::C0, c1 = From::C1, z = From::Zero;
  if (dims == 1) return n == 0 ? Position{{c0, c0, c0, c0}} : Position{{c1, c1, c1, c1}};
  if (n == 0) return {{c0, c0, c0, c0}};
  if (n == (1 << dims) - 1) return {{c1, c1, c1, c1}};
  const From x = (n & 1) ? c1 : c0;
  const From y = (n & 2) ? c1 : c0;
  if (dims == 2) return {{x, y, z, z}};
  return {{x, y, (n & 4) ? c1 : c0, z}};
}

// The neighbours' pixel addresses.
//
// In 2D and 3D the three terms x*pitch.x, y*pitch.y and z*pitch.z of each
// corner are kept in general-purpose registers, and every neighbour's offset
// is a sum of two or three of them, formed only when the neighbour is read.
// In 1D the two neighbours are the corners, whose offsets are summed in
// vector lanes at once.
template <int D>
struct Addresses {
  const uint8_t* base;
  uint32_t t0[3], t1[3];

  TC_INLINE Addresses(int4 c0, int4 c1, __m128i pitch, const void* data)
      : base(static_cast<const uint8_t*>(data)) {
    const __m128i p0 = _mm_mullo_epi32(m128i(c0), pitch);
    const __m128i p1 = _mm_mullo_epi32(m128i(c1), pitch);
    t0[0] = (uint32_t)_mm_cvtsi128_si32(p0);
    t0[1] = (uint32_t)_mm_extract_epi32(p0, 1);
    t0[2] = (uint32_t)_mm_extract_epi32(p0, 2);
    t1[0] = (uint32_t)_mm_cvtsi128_si32(p1);
    t1[1] = (uint32_t)_mm_extract_epi32(p1, 1);
    t1[2] = (uint32_t)_mm_extract_epi32(p1, 2);
  }

  static TC_INLINE uint32_t term(From from, uint32_t first, uint32_t second) {
    return from == From::C0 ? first : from == From::C1 ? second : 0u;
  }

  template <int N>
  TC_INLINE const uint8_t* pixel() const {
    constexpr Position p = position(D, N);
    uint32_t offset = term(p.lane[0], t0[0], t1[0]) + term(p.lane[1], t0[1], t1[1]);
    if constexpr (p.lane[2] != From::Zero) offset += term(p.lane[2], t0[2], t1[2]);
    return base + offset;
  }
};

template <>
struct Addresses<1> {
  const uint8_t* base;
  uint32_t offset[2];

  TC_INLINE Addresses(int4 c0, int4 c1, __m128i pitch, const void* data)
      : base(static_cast<const uint8_t*>(data)) {
    const __m128i p0 = _mm_mullo_epi32(m128i(c0), pitch);
    const __m128i p1 = _mm_mullo_epi32(m128i(c1), pitch);
    const __m128i xy = _mm_unpacklo_epi32(p0, p1);  // (x0, x1, y0, y1)
    const __m128i zw = _mm_unpackhi_epi32(p0, p1);  // (z0, z1, w0, w1)
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(xy, _mm_unpackhi_epi64(xy, xy)), zw);
    offset[0] = (uint32_t)_mm_cvtsi128_si32(sum);
    offset[1] = (uint32_t)_mm_extract_epi32(sum, 1);
  }

  template <int N>
  TC_INLINE const uint8_t* pixel() const {
    return base + offset[N];
  }
};

// The 16-bit blend immediate selecting the lanes of a position that come
// from `from`.
constexpr int lanes_from(Position p, From from) {
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (p.lane[k] == from) mask |= 3 << (2 * k);
  return mask;
}

// The corners' inside lanes of the border test (and those of the value 0 in
// every lane), and checkMask.
struct Border {
  __m128i in0, in1, inz;
  uint32_t check;
};

TC_INLINE Border corner_border(int4 c0, int4 c1, const ImageDescriptor* image) {
  const __m128i extent = load_extent(image);
  return Border{inside_lanes(m128i(c0), extent), inside_lanes(m128i(c1), extent),
                inside_lanes(_mm_setzero_si128(), extent), check_bits(image)};
}

// The border test of neighbour N: its lane flags are picked from the
// corners' as its position picks its lanes, and the lanes outside are tested
// against checkMask.
template <int D, int N>
TC_INLINE bool neighbour_outside(const Border& b) {
  constexpr Position p = position(D, N);
  // The zero lanes are the same for every non-corner neighbour, so the first
  // blend is shared among them.
  __m128i flags = b.in0;
  if constexpr (lanes_from(p, From::Zero) != 0) flags = _mm_blend_epi16(flags, b.inz, lanes_from(p, From::Zero));
  flags = _mm_blend_epi16(flags, b.in1, lanes_from(p, From::C1));
  return outside_checked(flags, b.check) != 0;
}

// ==== N work-items at once (2D images) =====================================

// A vector whose lane's top bit is set exactly where the lane is outside
// 0 <= x <= lastIndex.x, 0 <= y <= lastIndex.y (signed): the two limit
// comparisons give all ones, and a negative x or y sets the top bit of x | y.
// (Vectors wider than a register are tested by halves: the compiler would
// otherwise split a wide comparison into single lanes.)
template <int N>
TC_INLINE IntV<N> outside_signs(const ImageDescriptor* image, IntV<N> x, IntV<N> y) {
  if constexpr (N > kRegisterLanes) {
    return join<N>(outside_signs<N / 2>(image, chunk<N / 2, 0>(x), chunk<N / 2, 0>(y)),
                   outside_signs<N / 2>(image, chunk<N / 2, 1>(x), chunk<N / 2, 1>(y)));
  } else {
    const IntV<N> high = (x > broadcast<N, 0>(image->lastIndex)) | (y > broadcast<N, 1>(image->lastIndex));
    return bit_or<N>(high, x | y);
  }
}

// The bounds test's lane mask: -1 inside, 0 outside.
template <int N>
TC_INLINE IntV<N> inside_mask(const ImageDescriptor* image, IntV<N> x, IntV<N> y) {
  return ~(outside_signs<N>(image, x, y) >> 31);
}

// x*pitch.x + y*pitch.y per lane, modulo 2^32.
template <int N>
TC_INLINE UintV<N> pixel_offsets(const ImageDescriptor* image, IntV<N> x, IntV<N> y) {
  const UintV<N> px = (UintV<N>)broadcast<N, 0>(image->pitch);
  const UintV<N> py = (UintV<N>)broadcast<N, 1>(image->pitch);
  return (UintV<N>)x * px + (UintV<N>)y * py;
}

// Lane I of a vector of pixel offsets, in one of two ways: extracted by
// itself (vmovd, vpextrd), or taken from the 64-bit lane that holds it and
// its neighbour (vmovq, vpextrq), which the integer side splits with a shift.
// The pairs need half as many moves from vector to integer registers, where
// a gather of two 8-lane chunks spends its time (measured: 16 lanes about
// 15% faster), but two instructions more per four lanes, which buys nothing
// for a single chunk.
template <int I, bool Pairs, class V>
TC_INLINE uint32_t offset_lane(V off) {
  if constexpr (Pairs) {
    return (uint32_t)(((Vec<uint64_t, sizeof(V) / 8>)off)[I / 2] >> (32 * (I % 2)));
  } else {
    return off[I];
  }
}

// The pixel offsets of lanes (x, y), by register-wide chunks.
template <int N>
TC_INLINE Chunked<N, uint32_t> chunked_offsets(const ImageDescriptor* image, IntV<N> x, IntV<N> y) {
  constexpr int C = kChunk<N>;
  return chunked<N, uint32_t>(
      [&](auto k) TC_LAMBDA { return pixel_offsets<C>(image, chunk<C, k.value>(x), chunk<C, k.value>(y)); });
}

// Lane I's offset.
template <int I, int N>
TC_INLINE uint32_t offset_at(const Chunked<N, uint32_t>& off) {
  constexpr int C = kChunk<N>;
  return offset_lane<I % C, (C >= 8 && N > C)>(off.part[I / C]);
}

}  // namespace texelcall

#endif
