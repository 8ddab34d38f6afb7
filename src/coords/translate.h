// The translator template: sampler coordinates to pixel coordinates (nearest)
// or to two corners and a fraction (linear), for every addressing mode and
// normalisation.
//
// Every step is one vector operation on all four lanes, rounded by itself
// (no fused multiply-add): s * W - 0.5 is a rounded product to which -0.5 is
// then added. floor keeps infinities and NaN; int() of an integral value is
// cvttps2dq, which gives -2147483648 for NaN, infinities and values outside
// the 32-bit range. Integer additions wrap (the intrinsics work modulo 2^32).
#ifndef TEXELCALL_COORDS_TRANSLATE_H
#define TEXELCALL_COORDS_TRANSLATE_H

#include "common/simd.h"

namespace texelcall {

enum class Addressing { NONE, CLAMP_TO_EDGE, REPEAT, MIRRORED_REPEAT };

TC_INLINE __m128 floor4(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
TC_INLINE __m128 rint4(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
TC_INLINE __m128 abs4(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
// int() of an integral value.
TC_INLINE __m128i int_of(__m128 integral) { return _mm_cvttps_epi32(integral); }
// int(floor(v)) for v that is +0.0 or more, or NaN: truncation is the floor
// there, and a value of 2^31 or more gives -2147483648 either way.
TC_INLINE __m128i int_floor_nonneg(__m128 v) { return _mm_cvttps_epi32(v); }

TC_INLINE __m128 extent_f(const ImageDescriptor* image) { return _mm_load_ps((const float*)&image->extentF); }
TC_INLINE __m128i last_index(const ImageDescriptor* image) {
  return _mm_load_si128((const __m128i*)&image->lastIndex);
}
TC_INLINE __m128i extent_i(const ImageDescriptor* image) {
  return _mm_load_si128((const __m128i*)&image->extent);
}

// max(min(c, L), 0): the minimum with L first.
TC_INLINE __m128i clamp_to_edge(__m128i c, const ImageDescriptor* image) {
  return _mm_max_epi32(_mm_min_epi32(c, last_index(image)), _mm_setzero_si128());
}

// s × W where the coordinates are normalised.
template <bool Normalized>
TC_INLINE __m128 scaled(__m128 s, const ImageDescriptor* image) {
  if constexpr (Normalized) {
    return _mm_mul_ps(s, extent_f(image));
  } else {
    return s;
  }
}

// REPEAT's fold into [0, 1], then scaled: (s - floor(s)) * W.
TC_INLINE __m128 repeat_scaled(__m128 s, const ImageDescriptor* image) {
  const __m128 fl = floor4(s);
  const __m128 fr = _mm_sub_ps(s, fl);
  return _mm_mul_ps(fr, extent_f(image));
}

// 2 * rint(0.5 * s) for MIRRORED_REPEAT: s rounded to the nearest even
// integer. The halving and the doubling are exact (the halving of a
// subnormal s rounds, but rint gives +-0 for it either way), so
// s - 2 * rint(0.5 * s) is exact too: the distance from s to the nearest
// even integer, in [0, 1] once its sign is dropped. Halving by stepping the
// exponent down in the bit pattern serves as well and gives the same
// coordinates; the multiply needs one constant fewer.
TC_INLINE __m128 twice_rounded_half(__m128 s) {
  const __m128 half = _mm_mul_ps(s, _mm_set1_ps(0.5f));
  const __m128 r = rint4(half);
  return _mm_add_ps(r, r);
}

// The pixel coordinates of a nearest sample.
template <Addressing A, bool Normalized>
TC_INLINE __m128i nearest_coords(__m128 s, const ImageDescriptor* image) {
  if constexpr (A == Addressing::NONE) {
    return int_of(floor4(scaled<Normalized>(s, image)));
  } else if constexpr (A == Addressing::CLAMP_TO_EDGE) {
    // Every -2147483648 (NaN, infinities, beyond the 32-bit range) becomes 0.
    // The floor is left to the clamp: truncation differs from it only for
    // negative non-integral values, and those end at 0 either way (min with
    // L keeps a negative value negative or makes it L < 0; max with 0).
    return clamp_to_edge(_mm_cvttps_epi32(scaled<Normalized>(s, image)), image);
  } else if constexpr (A == Addressing::REPEAT) {
    static_assert(Normalized, "REPEAT exists with normalised coordinates only");
    // i is E when s - floor(s) rounds up to 1.0: the test against L wraps it
    // to 0. NaN and infinities give -2147483648, which passes the test.
    const __m128i i = int_floor_nonneg(repeat_scaled(s, image));
    const __m128i beyond = _mm_cmpgt_epi32(i, last_index(image));
    return _mm_andnot_si128(beyond, i);
  } else {
    static_assert(Normalized, "MIRRORED_REPEAT exists with normalised coordinates only");
    // t * W with t = |d|, d = s - 2r, is converted as |int(d * W)|: the
    // product's rounding and the truncation are symmetric in the sign, and
    // truncation is the floor for t * W >= 0 (no lower clamp is needed). A
    // NaN gives -2147483648, which the absolute value keeps.
    const __m128 d = _mm_sub_ps(s, twice_rounded_half(s));
    const __m128i i = _mm_abs_epi32(_mm_cvttps_epi32(_mm_mul_ps(d, extent_f(image))));
    return _mm_min_epi32(i, last_index(image));
  }
}

// The linear sample: both corners stored (one aligned 16-byte store each),
// the fraction returned. Lane w: -0.0 is added instead of -0.5 and the
// increment is 0, so the second corner's lane w is the first's.
template <Addressing A, bool Normalized>
TC_INLINE __m128 linear_corners(__m128 s, const ImageDescriptor* image, int4* c0, int4* c1) {
  __m128 v;
  if constexpr (A == Addressing::NONE || A == Addressing::CLAMP_TO_EDGE) {
    v = scaled<Normalized>(s, image);
  } else if constexpr (A == Addressing::REPEAT) {
    static_assert(Normalized, "REPEAT exists with normalised coordinates only");
    v = repeat_scaled(s, image);
  } else {
    static_assert(Normalized, "MIRRORED_REPEAT exists with normalised coordinates only");
    // |s - 2 * rint(0.5 * s)| * W
    const __m128 d = _mm_sub_ps(s, twice_rounded_half(s));
    const __m128 t = abs4(d);
    v = _mm_mul_ps(t, extent_f(image));
  }
  const __m128 u = _mm_add_ps(v, _mm_setr_ps(-0.5f, -0.5f, -0.5f, -0.0f));
  const __m128 f = floor4(u);
  const __m128i i0 = int_of(f);
  const __m128i inc = _mm_setr_epi32(1, 1, 1, 0);
  const __m128i i1 = _mm_add_epi32(i0, inc);
  __m128i first, second;
  if constexpr (A == Addressing::NONE) {
    first = i0;
    second = i1;
  } else if constexpr (A == Addressing::CLAMP_TO_EDGE) {
    first = clamp_to_edge(i0, image);
    second = clamp_to_edge(i1, image);
  } else if constexpr (A == Addressing::REPEAT) {
    const __m128i e = extent_i(image);
    // i0 + E when i0 < 0.
    const __m128i negative = _mm_srai_epi32(i0, 31);
    first = _mm_add_epi32(i0, _mm_and_si128(negative, e));
    // i1 - E when i1 > E - 1 (lane w: when i1 > E.w, its increment being 0).
    const __m128i beyond = _mm_cmpgt_epi32(i1, _mm_sub_epi32(e, inc));
    second = _mm_sub_epi32(i1, _mm_and_si128(beyond, e));
  } else {
    first = _mm_max_epi32(i0, _mm_setzero_si128());
    second = _mm_min_epi32(i1, last_index(image));
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(c0), first);
  _mm_store_si128(reinterpret_cast<__m128i*>(c1), second);
  return _mm_sub_ps(u, f);
}

}  // namespace texelcall

#endif
