// Stand-ins for the five conversion routines of the device's vector math
// library. Each rounds to nearest, ties to even, with an explicit rounding
// immediate, so the caller's MXCSR rounding mode has no effect.
#include "common/export.h"
#include "common/intrin.h"
#include "texelcall/vmath.h"


namespace {

inline __m128 round_even(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }

// Integral lanes to signed 32-bit, saturating; NaN gives 0.
inline __m128i to_i32_sat(__m128 r) {
  const __m128i converted = _mm_cvttps_epi32(r);  // out of range -> INT_MIN
  const __m128 too_big = _mm_cmpge_ps(r, _mm_set1_ps(2147483648.0f));
  const __m128 is_nan = _mm_cmpunord_ps(r, r);
  __m128i out = _mm_blendv_epi8(converted, _mm_set1_epi32(0x7FFFFFFF), _mm_castps_si128(too_big));
  return _mm_andnot_si128(_mm_castps_si128(is_nan), out);
}

}  // namespace

TC_EXPORT uint32_t __ocl_kelp_x0_cvtfptou32rtesatf1(float value) {
  const float r = _mm_cvtss_f32(round_even(_mm_set_ss(value)));
  if (!(r > 0.0f)) return 0;  // negative, zero and NaN
  if (r >= 4294967296.0f) return 0xFFFFFFFFu;
  if (r >= 2147483648.0f) return (uint32_t)_mm_cvttss_si32(_mm_set_ss(r - 2147483648.0f)) + 0x80000000u;
  return (uint32_t)_mm_cvttss_si32(_mm_set_ss(r));
}

TC_EXPORT int32_t __ocl_kelp_x0_cvtfptoi32rtesatf1(float value) {
  return _mm_cvtsi128_si32(to_i32_sat(round_even(_mm_set_ss(value))));
}

TC_EXPORT int4 __ocl_kelp_x0_cvtfptoi32rtesatf4(float4 value) {
  return (int4)to_i32_sat(round_even((__m128)value));
}

TC_EXPORT int32_t __ocl_kelp_x0_cvtfptoi32rtenosatf1(float value) {
  return _mm_cvttss_si32(round_even(_mm_set_ss(value)));
}

TC_EXPORT int4 __ocl_kelp_x0_cvtfptoi32rtenosatf4(float4 value) {
  return (int4)_mm_cvttps_epi32(round_even((__m128)value));
}
