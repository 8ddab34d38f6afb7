// The linear blend arithmetic, bit for bit: the exported blend kernels and
// every linear reader use these templates and nothing else.
//
// Each statement is one rounded single-precision operation. The weights are
// computed once as scalars and applied to all four lanes; fused multiply-adds
// stand exactly where the blend rules list them, in their order, and nowhere
// else (the library is built with -ffp-contract=off).
#ifndef TEXELCALL_LINEAR_BLEND_H
#define TEXELCALL_LINEAR_BLEND_H

#include <cmath>

#include "common/simd.h"

namespace texelcall {

// w * t per lane, one rounding.
TC_INLINE float4 scale(float w, float4 t) { return as_float4(_mm_mul_ps(_mm_set1_ps(w), m128(t))); }

// fma(w, t, acc) per lane, one rounding for the whole of w * t + acc.
TC_INLINE float4 fused(float w, float4 t, float4 acc) {
#if defined(__FMA__)
  return as_float4(_mm_fmadd_ps(_mm_set1_ps(w), m128(t), m128(acc)));
#else
  return float4{std::fma(w, t[0], acc[0]), std::fma(w, t[1], acc[1]), std::fma(w, t[2], acc[2]),
                std::fma(w, t[3], acc[3])};
#endif
}

// 1D: a = 1 - u; the result is fma(a, T0, u * T1).
TC_INLINE float4 blend_1d(float4 t0, float4 t1, float4 frac) {
  const float u = frac[0];
  const float a = 1.0f - u;
  const float4 p = scale(u, t1);
  return fused(a, t0, p);
}

// The four weights of a plane, from lanes x and y of the fraction: the 2D
// weights, and the in-plane weights of 3D. (The single-channel blend lists
// them as b * a, b * u, v * a, v * u: the same products.)
struct PlaneWeights {
  float w00, w10, w01, w11;
};

TC_INLINE PlaneWeights plane_weights(float4 frac) {
  const float u = frac[0];
  const float v = frac[1];
  const float a = 1.0f - u;
  const float b = 1.0f - v;
  const float w00 = a * b;
  const float w10 = u * b;
  const float w01 = v * a;
  const float w11 = u * v;
  return {w00, w10, w01, w11};
}

// 2D: the chain starts with the plain product of T10; T00, T01 and T11 are
// fused in, in that order.
TC_INLINE float4 blend_2d(float4 t00, float4 t10, float4 t01, float4 t11, float4 frac) {
  const PlaneWeights w = plane_weights(frac);
  float4 acc = scale(w.w10, t10);
  acc = fused(w.w00, t00, acc);
  acc = fused(w.w01, t01, acc);
  return fused(w.w11, t11, acc);
}

// 2D single channel: s holds (s00, s10, s01, s11). Four products, then three
// rounded additions from the left; no fused operation.
TC_INLINE float4 blend_2d_ch1(float4 s, float4 frac) {
  const PlaneWeights w = plane_weights(frac);
  const float4 p = as_float4(_mm_mul_ps(_mm_setr_ps(w.w00, w.w10, w.w01, w.w11), m128(s)));
  const float r0 = p[0] + p[1];
  const float r1 = r0 + p[2];
  const float r = r1 + p[3];
  return as_float4(_mm_set1_ps(r));
}

// 3D: each of the eight weights is the rounded in-plane weight times the z
// factor. The chain starts with the plain product of T100, then T000 and the
// other six in the order T010, T110, T001, T101, T011, T111 are fused in.
TC_INLINE float4 blend_3d(float4 t000, float4 t100, float4 t010, float4 t110, float4 t001, float4 t101,
                          float4 t011, float4 t111, float4 frac) {
  const PlaneWeights q = plane_weights(frac);
  const float w = frac[2];
  const float c = 1.0f - w;
  const float w000 = c * q.w00;
  const float w100 = c * q.w10;
  const float w010 = c * q.w01;
  const float w110 = c * q.w11;
  const float w001 = w * q.w00;
  const float w101 = w * q.w10;
  const float w011 = w * q.w01;
  const float w111 = w * q.w11;
  float4 acc = scale(w100, t100);
  acc = fused(w000, t000, acc);
  acc = fused(w010, t010, acc);
  acc = fused(w110, t110, acc);
  acc = fused(w001, t001, acc);
  acc = fused(w101, t101, acc);
  acc = fused(w011, t011, acc);
  return fused(w111, t111, acc);
}

}  // namespace texelcall

#endif
