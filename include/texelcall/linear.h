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
texelcall_float4 SampleImage1DFloat(texelcall_float4 t0, texelcall_float4 t1, texelcall_float4 frac);
texelcall_float4 SampleImage2DFloat(texelcall_float4 t00, texelcall_float4 t10, texelcall_float4 t01, texelcall_float4 t11, texelcall_float4 frac);
// values = (s00, s10, s01, s11); the blended value comes back in all lanes.
texelcall_float4 SampleImage2DFloatCh1(texelcall_float4 values, texelcall_float4 frac);
texelcall_float4 SampleImage3DFloat(texelcall_float4 t000, texelcall_float4 t100, texelcall_float4 t010, texelcall_float4 t110, texelcall_float4 t001, texelcall_float4 t101,
                          texelcall_float4 t011, texelcall_float4 t111, texelcall_float4 frac);

// read_sample_LINEAR<d>D_NO_CLAMP_<order>_<type>(c0, c1, frac, image, data):
// the corners and fraction of a LINEAR translator; every neighbour must lie
// inside the image. read_sample_LINEAR<d>D_CLAMP_<order>_<type>: each
// neighbour outside the lanes checkMask selects is replaced by the format's
// border texel and not read.
#define TEXELCALL_DECLARE_LINEAR_DIM(O, T, D)                                                          \
  texelcall_float4 read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T(texelcall_int4 c0, texelcall_int4 c1, texelcall_float4 frac,                    \
                                                     const ImageDescriptor* image, const void* data);  \
  texelcall_float4 read_sample_LINEAR##D##D_CLAMP_##O##_##T(texelcall_int4 c0, texelcall_int4 c1, texelcall_float4 frac,                       \
                                                  const ImageDescriptor* image, const void* data);
#define TEXELCALL_DECLARE_LINEAR(O, T, RET, LIN, SOA)                                                  \
  TEXELCALL_IF(LIN, TEXELCALL_DECLARE_LINEAR_DIM(O, T, 1) TEXELCALL_DECLARE_LINEAR_DIM(O, T, 2)      \
                        TEXELCALL_DECLARE_LINEAR_DIM(O, T, 3))
TEXELCALL_FORMATS(TEXELCALL_DECLARE_LINEAR)
#undef TEXELCALL_DECLARE_LINEAR
#undef TEXELCALL_DECLARE_LINEAR_DIM

TEXELCALL_END_C

#endif
