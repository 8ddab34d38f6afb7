// The exported blend kernels, for callers that have decoded the neighbours
// themselves. The readers inline the same templates.
#include "linear/blend.h"
#include "texelcall/linear.h"

using namespace texelcall;

TC_EXPORT float4 SampleImage1DFloat(float4 t0, float4 t1, float4 frac) { return blend_1d(t0, t1, frac); }

TC_EXPORT float4 SampleImage2DFloat(float4 t00, float4 t10, float4 t01, float4 t11, float4 frac) {
  return blend_2d(t00, t10, t01, t11, frac);
}

TC_EXPORT float4 SampleImage2DFloatCh1(float4 values, float4 frac) { return blend_2d_ch1(values, frac); }

TC_EXPORT float4 SampleImage3DFloat(float4 t000, float4 t100, float4 t010, float4 t110, float4 t001,
                                    float4 t101, float4 t011, float4 t111, float4 frac) {
  return blend_3d(t000, t100, t010, t110, t001, t101, t011, t111, frac);
}
