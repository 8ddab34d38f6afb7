// Linear filtering: the blend kernels and the linear readers.
#ifndef TEXELCALL_LINEAR_H
#define TEXELCALL_LINEAR_H

#include "texelcall/descriptor.h"
#include "texelcall/formats.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// Blend kernels over decoded neighbours; the fraction comes last and its lane
// w is never read. Texel names: T0/T1, T00..T11, T000..T111, each digit
// saying for x, y, z whether the neighbour takes the first (0) or the second
// (1) corner's coordinate.
float4 SampleImage1DFloat(float4 t0, float4 t1, float4 frac);
float4 SampleImage2DFloat(float4 t00, float4 t10, float4 t01, float4 t11, float4 frac);
// values = (s00, s10, s01, s11); the blended value comes back in all lanes.
float4 SampleImage2DFloatCh1(float4 values, float4 frac);
float4 SampleImage3DFloat(float4 t000, float4 t100, float4 t010, float4 t110, float4 t001, float4 t101,
                          float4 t011, float4 t111, float4 frac);

// read_sample_LINEAR<d>D_NO_CLAMP_<order>_<type>(c0, c1, frac, image, data):
// the corners and fraction of a LINEAR translator; every neighbour must lie
// inside the image. read_sample_LINEAR<d>D_CLAMP_<order>_<type>: each
// neighbour outside the lanes checkMask selects is replaced by the format's
// border texel and not read.
#define TEXELCALL_DECLARE_LINEAR_DIM(O, T, D)                                                          \
  float4 read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T(int4 c0, int4 c1, float4 frac,                    \
                                                     const ImageDescriptor* image, const void* data);  \
  float4 read_sample_LINEAR##D##D_CLAMP_##O##_##T(int4 c0, int4 c1, float4 frac,                       \
                                                  const ImageDescriptor* image, const void* data);
#define TEXELCALL_DECLARE_LINEAR(O, T, RET, LIN, SOA)                                                  \
  TEXELCALL_IF(LIN, TEXELCALL_DECLARE_LINEAR_DIM(O, T, 1) TEXELCALL_DECLARE_LINEAR_DIM(O, T, 2)      \
                        TEXELCALL_DECLARE_LINEAR_DIM(O, T, 3))
TEXELCALL_FORMATS(TEXELCALL_DECLARE_LINEAR)
#undef TEXELCALL_DECLARE_LINEAR
#undef TEXELCALL_DECLARE_LINEAR_DIM

TEXELCALL_END_C

#endif
