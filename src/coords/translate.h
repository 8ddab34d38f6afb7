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

#include <type_traits>

#include "common/lane_ops.h"

namespace texelcall {

enum class Addressing { NONE, CLAMP_TO_EDGE, REPEAT, MIRRORED_REPEAT };

// ---- Where the descriptor lanes come from ---------------------------------
// A translator reads W (extentF), L (lastIndex) and E (extent), adds
// minus_half() and steps the second corner by increment(). For one
// coordinate these are the descriptor's four lanes, with lane w's -0.0 and
// 0; for dimension K of several work-items, lane K in every lane.
struct CoordLanes {
  using F = __m128;
  using I = __m128i;
  const ImageDescriptor* image;
  TC_INLINE F W() const { return _mm_load_ps((const float*)&image->extentF); }
  TC_INLINE I L() const { return _mm_load_si128((const __m128i*)&image->lastIndex); }
  TC_INLINE I E() const { return _mm_load_si128((const __m128i*)&image->extent); }
  static TC_INLINE F minus_half() { return _mm_setr_ps(-0.5f, -0.5f, -0.5f, -0.0f); }
  static TC_INLINE I increment() { return _mm_setr_epi32(1, 1, 1, 0); }
};

// Compatibility names of the scalar descriptor loads.
TC_INLINE __m128 extent_f(const ImageDescriptor* image) { return CoordLanes{image}.W(); }
TC_INLINE __m128i last_index(const ImageDescriptor* image) { return CoordLanes{image}.L(); }
TC_INLINE __m128i extent_i(const ImageDescriptor* image) { return CoordLanes{image}.E(); }

// ---- The arithmetic ---------------------------------------------------------

// max(min(c, L), 0): the minimum with L first.
template <class I>
TC_INLINE I clamp_to_edge(I c, I L) {
  return max_i(min_i(c, L), zero_like(c));
}
TC_INLINE __m128i clamp_to_edge(__m128i c, const ImageDescriptor* image) {
  return clamp_to_edge(c, last_index(image));
}

// s × W where the coordinates are normalised.
template <bool Normalized, class Lanes, class F>
TC_INLINE F scaled(F s, const Lanes& d) {
  if constexpr (Normalized) {
    return mul_f(s, d.W());
  } else {
    return s;
  }
}
template <bool Normalized>
TC_INLINE __m128 scaled(__m128 s, const ImageDescriptor* image) {
  return scaled<Normalized>(s, CoordLanes{image});
}

// REPEAT's fold into [0, 1], then scaled: (s - floor(s)) * W.
template <class Lanes, class F>
TC_INLINE F repeat_scaled(F s, const Lanes& d) {
  const F fl = floor4(s);
  const F fr = sub_f(s, fl);
  return mul_f(fr, d.W());
}

// 2 * rint(0.5 * s) for MIRRORED_REPEAT: s rounded to the nearest even
// integer. The halving and the doubling are exact (the halving of a
// subnormal s rounds, but rint gives +-0 for it either way), so
// s - 2 * rint(0.5 * s) is exact too: the distance from s to the nearest
// even integer, in [0, 1] once its sign is dropped. Halving by stepping the
// exponent down in the bit pattern serves as well and gives the same
// coordinates; the multiply needs one constant fewer.
template <class F>
TC_INLINE F twice_rounded_half(F s) {
  const F half = mul_f(s, splat(s, 0.5f));
  const F r = rint4(half);
  return add_f(r, r);
}

// The pixel coordinates of a nearest sample.
template <Addressing A, bool Normalized, class Lanes, class F>
TC_INLINE auto nearest_coords(F s, const Lanes& d) {
  if constexpr (A == Addressing::NONE) {
    return int_of(floor4(scaled<Normalized>(s, d)));
  } else if constexpr (A == Addressing::CLAMP_TO_EDGE) {
    // Every -2147483648 (NaN, infinities, beyond the 32-bit range) becomes 0.
    // The floor is left to the clamp: truncation differs from it only for
    // negative non-integral values, and those end at 0 either way (min with
    // L keeps a negative value negative or makes it L < 0; max with 0).
    return clamp_to_edge(int_of(scaled<Normalized>(s, d)), d.L());
  } else if constexpr (A == Addressing::REPEAT) {
    static_assert(Normalized, "REPEAT exists with normalised coordinates only");
    // i is E when s - floor(s) rounds up to 1.0: the test against L wraps it
    // to 0. NaN and infinities give -2147483648, which passes the test.
    const auto i = int_of(repeat_scaled(s, d));
    const auto beyond = greater_i(i, d.L());
    return and_not_i(beyond, i);
  } else {
    static_assert(Normalized, "MIRRORED_REPEAT exists with normalised coordinates only");
    // t * W with t = |d|, d = s - 2r, is converted as |int(d * W)|: the
    // product's rounding and the truncation are symmetric in the sign, and
    // truncation is the floor for t * W >= 0 (no lower clamp is needed). A
    // NaN gives -2147483648, which the absolute value keeps.
    const F dist = sub_f(s, twice_rounded_half(s));
    const auto i = abs_i(int_of(mul_f(dist, d.W())));
    return min_i(i, d.L());
  }
}
template <Addressing A, bool Normalized>
TC_INLINE __m128i nearest_coords(__m128 s, const ImageDescriptor* image) {
  return nearest_coords<A, Normalized>(s, CoordLanes{image});
}

// The two corners and the fraction of a linear sample.
template <class F, class I>
struct Corners {
  I first, second;
  F frac;
};

template <Addressing A, bool Normalized, class Lanes, class F>
TC_INLINE auto linear_corners(F s, const Lanes& d) {
  F v;
  if constexpr (A == Addressing::NONE || A == Addressing::CLAMP_TO_EDGE) {
    v = scaled<Normalized>(s, d);
  } else if constexpr (A == Addressing::REPEAT) {
    static_assert(Normalized, "REPEAT exists with normalised coordinates only");
    v = repeat_scaled(s, d);
  } else {
    static_assert(Normalized, "MIRRORED_REPEAT exists with normalised coordinates only");
    // |s - 2 * rint(0.5 * s)| * W
    const F dist = sub_f(s, twice_rounded_half(s));
    const F t = abs4(dist);
    v = mul_f(t, d.W());
  }
  const F u = add_f(v, d.minus_half());
  const F f = floor4(u);
  const auto i0 = int_of(f);
  const auto inc = d.increment();
  const auto i1 = add_i(i0, inc);
  using I = std::remove_const_t<decltype(i0)>;
  I first, second;
  if constexpr (A == Addressing::NONE) {
    first = i0;
    second = i1;
  } else if constexpr (A == Addressing::CLAMP_TO_EDGE) {
    first = clamp_to_edge(i0, d.L());
    second = clamp_to_edge(i1, d.L());
  } else if constexpr (A == Addressing::REPEAT) {
    const I e = d.E();
    // i0 + E when i0 < 0.
    const I negative = sign_i(i0);
    first = add_i(i0, and_i(negative, e));
    // i1 - E when i1 > E - 1 (lane w: when i1 > E.w, its increment being 0).
    const I beyond = greater_i(i1, sub_i(e, inc));
    second = sub_i(i1, and_i(beyond, e));
  } else {
    first = max_i(i0, zero_like(i0));
    second = min_i(i1, d.L());
  }
  return Corners<F, I>{first, second, sub_f(u, f)};
}

// The linear sample of one coordinate: both corners stored (one aligned
// 16-byte store each), the fraction returned. Lane w: -0.0 is added instead
// of -0.5 and the increment is 0, so the second corner's lane w is the
// first's.
template <Addressing A, bool Normalized>
TC_INLINE __m128 linear_corners(__m128 s, const ImageDescriptor* image, int4* c0, int4* c1) {
  const auto c = linear_corners<A, Normalized>(s, CoordLanes{image});
  _mm_store_si128(reinterpret_cast<__m128i*>(c0), c.first);
  _mm_store_si128(reinterpret_cast<__m128i*>(c1), c.second);
  return c.frac;
}

// ---- Translators that hand their result on ------------------------------------
// The image record's entries: a translator's result goes straight to the
// reader `read`, in registers, with the image and its data, as a tail call.
// A nearest entry returns what its reader does, the format's result type R
// (float4, int4 or uint4); the linear readers all return float4.
template <class R>
using NearestReader = R (*)(int4 coord, const ImageDescriptor* image, const void* data);
using LinearReader = float4 (*)(int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data);
template <Addressing A, bool Normalized, class R>
TC_INLINE R nearest_entry(float4 s, const ImageDescriptor* image, const void* data, NearestReader<R> read) {
  return read(as_int4(nearest_coords<A, Normalized>(m128(s), CoordLanes{image})), image, data);
}
template <Addressing A, bool Normalized>
TC_INLINE float4 linear_entry(float4 s, const ImageDescriptor* image, const void* data, LinearReader read) {
  const auto c = linear_corners<A, Normalized>(m128(s), CoordLanes{image});
  return read(as_int4(c.first), as_int4(c.second), as_float4(c.frac), image, data);
}

}  // namespace texelcall

#endif
