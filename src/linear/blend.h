// The linear blend arithmetic, bit for bit: the exported blend kernels, every
// linear reader and the vectorised sampled reads use these templates and
// nothing else.
//
// Each statement is one rounded single-precision operation. The templates
// are written once over a weight type W and a texel type V: for one sample
// the weights are scalars (float) applied to the four lanes of a float4
// texel; for several work-items W and V are both registers of one lane per
// work-item (one channel of each). Fused multiply-adds stand exactly where
// the blend rules list them, in their order, and nowhere else (the library
// is built with -ffp-contract=off).
#ifndef TEXELCALL_LINEAR_BLEND_H
#define TEXELCALL_LINEAR_BLEND_H

#include <cmath>

#include "common/lane_ops.h"

namespace texelcall {

// w * t per lane, one rounding. Every product and sum of the blend keeps its
// operands in the order written here, the weight before the texel, for the
// NaN it returns (common/lane_ops.h).
TC_INLINE float4 scale(float w, float4 t) { return as_float4(mul_first(_mm_set1_ps(w), m128(t))); }

// fma(w, t, acc) per lane, one rounding for the whole of w * t + acc.
TC_INLINE float4 fused(float w, float4 t, float4 acc) {
#if TC_HAVE_FMA_FIRST4
  return as_float4(fma_first(_mm_set1_ps(w), m128(t), m128(acc)));
#else
  return float4{std::fma(w, t[0], acc[0]), std::fma(w, t[1], acc[1]), std::fma(w, t[2], acc[2]),
                std::fma(w, t[3], acc[3])};
#endif
}

// The same two steps with one weight per lane.
TC_INLINE __m128 scale(__m128 w, __m128 t) { return mul_first(w, t); }
TC_INLINE __m128 fused(__m128 w, __m128 t, __m128 acc) {
#if TC_HAVE_FMA_FIRST4
  return fma_first(w, t, acc);
#else
  return __m128{std::fma(w[0], t[0], acc[0]), std::fma(w[1], t[1], acc[1]), std::fma(w[2], t[2], acc[2]),
                std::fma(w[3], t[3], acc[3])};
#endif
}
#if defined(__AVX2__) && defined(__FMA__)
TC_INLINE __m256 scale(__m256 w, __m256 t) { return mul_first(w, t); }
TC_INLINE __m256 fused(__m256 w, __m256 t, __m256 acc) { return fma_first(w, t, acc); }
#endif

// 1D: a = 1 - u; the result is fma(a, T0, u * T1).
template <class W, class V>
TC_INLINE V blend_1d(V t0, V t1, W u) {
  const W a = 1.0f - u;
  const V p = scale(u, t1);
  return fused(a, t0, p);
}
TC_INLINE float4 blend_1d(float4 t0, float4 t1, float4 frac) {
  const float u = frac[0];
  return blend_1d(t0, t1, u);
}

// The four in-plane weights from u and v: a = 1 - u, b = 1 - v.
template <class W>
struct PlaneWeights {
  W w00, w10, w01, w11;
};

template <class W>
TC_INLINE PlaneWeights<W> plane_weights(W u, W v) {
  const W a = 1.0f - u;
  const W b = 1.0f - v;
  const W w00 = mul_first(a, b);
  const W w10 = mul_first(u, b);
  const W w01 = mul_first(v, a);
  const W w11 = mul_first(u, v);
  return {w00, w10, w01, w11};
}
TC_INLINE PlaneWeights<float> plane_weights(float4 frac) {
  const float u = frac[0];
  const float v = frac[1];
  return plane_weights(u, v);
}

// 2D: acc = w10*T10, then T00, T01 and T11 fused in, in that order.
template <class W, class V>
TC_INLINE V blend_2d(V t00, V t10, V t01, V t11, const PlaneWeights<W>& w) {
  V acc = scale(w.w10, t10);
  acc = fused(w.w00, t00, acc);
  acc = fused(w.w01, t01, acc);
  return fused(w.w11, t11, acc);
}
TC_INLINE float4 blend_2d(float4 t00, float4 t10, float4 t01, float4 t11, float4 frac) {
  const PlaneWeights<float> w = plane_weights(frac);
  return blend_2d(t00, t10, t01, t11, w);
}

// The single-channel sum: ((p00 + p10) + p01) + p11, each addition rounded,
// of the products p = w * s (no fused operation; the texel's NaN before
// its weight's). p[0] .. p[3] are the
// products of T00, T10, T01 and T11: the lanes of one float4, or four
// registers of one lane per work-item.
template <class P>
TC_INLINE auto sum_ch1(const P& p) {
  const auto r0 = add_first(p[0], p[1]);
  const auto r1 = add_first(r0, p[2]);
  return add_first(r1, p[3]);
}

template <class W>
struct Products {
  W p[4];
  TC_INLINE W operator[](int i) const { return p[i]; }
};
template <class W>
TC_INLINE W blend_2d_ch1(W s00, W s10, W s01, W s11, const PlaneWeights<W>& w) {
  return sum_ch1(Products<W>{{mul_first(s00, w.w00), mul_first(s10, w.w10), mul_first(s01, w.w01),
                              mul_first(s11, w.w11)}});
}

// 2D single channel: the four values packed in one float4, the weights
// applied by one multiply, the sum in its order; the result in every lane.
TC_INLINE float4 blend_2d_ch1(float4 s, float4 frac) {
  const PlaneWeights<float> w = plane_weights(frac);
  const float4 p = as_float4(mul_first(m128(s), _mm_setr_ps(w.w00, w.w10, w.w01, w.w11)));
  const float r = sum_ch1(p);
  return as_float4(_mm_set1_ps(r));
}

// 3D: the eight weights are the rounded in-plane weights times the z factor
// (c = 1 - w, or w); acc = w100*T100, then T000, T010, T110, T001, T101,
// T011 and T111 fused in, in that order.
template <class W>
TC_INLINE float4 blend_3d(float4 t000, float4 t100, float4 t010, float4 t110, float4 t001, float4 t101,
                          float4 t011, float4 t111, const PlaneWeights<W>& q, W w) {
  const W c = 1.0f - w;
  const W w000 = mul_first(c, q.w00);
  const W w100 = mul_first(c, q.w10);
  const W w010 = mul_first(c, q.w01);
  const W w110 = mul_first(c, q.w11);
  const W w001 = mul_first(w, q.w00);
  const W w101 = mul_first(w, q.w10);
  const W w011 = mul_first(w, q.w01);
  const W w111 = mul_first(w, q.w11);
  float4 acc = scale(w100, t100);
  acc = fused(w000, t000, acc);
  acc = fused(w010, t010, acc);
  acc = fused(w110, t110, acc);
  acc = fused(w001, t001, acc);
  acc = fused(w101, t101, acc);
  acc = fused(w011, t011, acc);
  return fused(w111, t111, acc);
}
TC_INLINE float4 blend_3d(float4 t000, float4 t100, float4 t010, float4 t110, float4 t001, float4 t101,
                          float4 t011, float4 t111, float4 frac) {
  const PlaneWeights<float> q = plane_weights(frac);
  const float w = frac[2];
  return blend_3d(t000, t100, t010, t110, t001, t101, t011, t111, q, w);
}

}  // namespace texelcall

#endif
