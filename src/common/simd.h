// Internal vector helpers shared by every family.
//
// Everything here is force-inlined and internal: no exported function calls
// another, and no helper appears among the archive's symbols.
#ifndef TEXELCALL_COMMON_SIMD_H
#define TEXELCALL_COMMON_SIMD_H

#include <immintrin.h>
#include <stdint.h>
#include <string.h>

#include "texelcall/descriptor.h"
#include "texelcall/types.h"

// Defines an exported C-linkage entry point.
#define TC_EXPORT extern "C" __attribute__((visibility("default")))
#define TC_INLINE inline __attribute__((always_inline))

namespace texelcall {

template <class To, class From>
TC_INLINE To bits_as(From from) {
  static_assert(sizeof(To) == sizeof(From), "bits_as needs equal sizes");
  To to;
  memcpy(&to, &from, sizeof(To));
  return to;
}

// Conversions between the public vector types and the intrinsic types; these
// are free reinterpretations.
TC_INLINE __m128i m128i(int4 v) { return (__m128i)v; }
TC_INLINE __m128i m128i(uint4 v) { return (__m128i)v; }
TC_INLINE __m128i m128i(float4 v) { return _mm_castps_si128((__m128)v); }
TC_INLINE __m128 m128(float4 v) { return (__m128)v; }
TC_INLINE __m128 m128(int4 v) { return _mm_castsi128_ps((__m128i)v); }
TC_INLINE int4 as_int4(__m128i v) { return (int4)v; }
TC_INLINE uint4 as_uint4(__m128i v) { return (uint4)v; }
TC_INLINE float4 as_float4(__m128 v) { return (float4)v; }
TC_INLINE float4 as_float4(__m128i v) { return (float4)_mm_castsi128_ps(v); }

template <class V>
TC_INLINE V from_m128i(__m128i v) {
  return (V)v;
}
template <>
TC_INLINE float4 from_m128i<float4>(__m128i v) {
  return (float4)_mm_castsi128_ps(v);
}

// Unaligned little-endian loads of stored channel data.
TC_INLINE uint32_t load_u8(const void* p) { return *static_cast<const uint8_t*>(p); }
TC_INLINE uint32_t load_u16(const void* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
TC_INLINE uint32_t load_u32(const void* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
TC_INLINE uint64_t load_u64(const void* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}

// Address of the pixel at the integer coordinates c: the 32-bit offset
// c.x*pitch.x + c.y*pitch.y + c.z*pitch.z (products and sums wrap modulo
// 2^32) added, zero-extended, to the data address. Lane w takes no part.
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

}  // namespace texelcall

#endif
