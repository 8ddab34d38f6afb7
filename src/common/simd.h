// Internal vector helpers shared by every family.
//
// Everything here is force-inlined and internal: no exported function calls
// another, and no helper appears among the archive's symbols.
#ifndef TEXELCALL_COMMON_SIMD_H
#define TEXELCALL_COMMON_SIMD_H

#include <stdint.h>
#include <string.h>

#include "common/export.h"
#include "common/intrin.h"
#include "common/numerics.h"
#include "texelcall/descriptor.h"
#include "texelcall/types.h"

#define TC_INLINE inline __attribute__((always_inline))
// Lambdas of the templates are force-inlined like every other helper.
#define TC_LAMBDA __attribute__((always_inline))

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

}  // namespace texelcall

#endif
