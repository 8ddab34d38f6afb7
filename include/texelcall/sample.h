// Vectorised sampled reads of 2D images: float coordinates of 8 or 16
// work-items (one x and one y vector, lane i of each is work-item i), the
// coordinate translation and the read fused in one call, the four result
// channels out as vectors.
//
// soaN_sample_<filter>_<addressing>_<normalized>_<order>_<type>(x, y, image, data, r, g, b, a)
//
// Lane i of r, g, b and a is, bit for bit, lane x, y, z and w of what the
// scalar pair that texelcall_select picks by default for that sampler
// returns for the coordinate (x[i], y[i], 0, 0): the translator of the
// addressing mode, then the reader with the border test (a lane outside the
// image reads no memory and gives the border colour), except after
// CLAMP_TO_EDGE, whose translator keeps every coordinate inside. NONE and
// CLAMP therefore give the same results. The four channel vectors are stored
// whole: r, g, b and a must be aligned to the vector's size (32 or 64
// bytes). NEAREST exists for every format, LINEAR for the filterable ones.
#ifndef TEXELCALL_SAMPLE_H
#define TEXELCALL_SAMPLE_H

#include "texelcall/descriptor.h"
#include "texelcall/formats.h"
#include "texelcall/types.h"

// X(ADDRESSING, NORMALIZED, ...) once per sampler configuration of the
// vectorised sampled reads: the translators' configurations and CLAMP.
#define TEXELCALL_SAMPLERS(X, ...)         \
  X(NONE, FALSE, __VA_ARGS__)              \
  X(NONE, TRUE, __VA_ARGS__)               \
  X(CLAMP, FALSE, __VA_ARGS__)             \
  X(CLAMP, TRUE, __VA_ARGS__)              \
  X(CLAMP_TO_EDGE, FALSE, __VA_ARGS__)     \
  X(CLAMP_TO_EDGE, TRUE, __VA_ARGS__)      \
  X(REPEAT, TRUE, __VA_ARGS__)             \
  X(MIRRORED_REPEAT, TRUE, __VA_ARGS__)

// F(N, ...) once per width of the sampled reads.
#define TEXELCALL_SAMPLE_WIDTHS(F, ...) \
  F(8, __VA_ARGS__)                     \
  F(16, __VA_ARGS__)

// The N-lane vector of a format's result lane type (texelcall_float4 -> texelcall_floatN, ...).
#define TEXELCALL_SAMPLE_LANES_texelcall_float4(N) texelcall_float##N
#define TEXELCALL_SAMPLE_LANES_texelcall_int4(N) texelcall_int##N
#define TEXELCALL_SAMPLE_LANES_texelcall_uint4(N) texelcall_uint##N
#define TEXELCALL_SAMPLE_LANES(RET, N) TEXELCALL_SAMPLE_LANES_##RET(N)

// The parameter list of one sampled read.
#define TEXELCALL_SAMPLE_PARAMS(N, RET)                                                            \
  texelcall_float##N x, texelcall_float##N y, const ImageDescriptor *image, const void *data,                          \
      TEXELCALL_SAMPLE_LANES(RET, N) * r, TEXELCALL_SAMPLE_LANES(RET, N) * g,                      \
      TEXELCALL_SAMPLE_LANES(RET, N) * b, TEXELCALL_SAMPLE_LANES(RET, N) * a

TEXELCALL_BEGIN_C

#define TEXELCALL_DECLARE_SAMPLE_NEAREST(N, A, NORM, O, T, RET) \
  void soa##N##_sample_NEAREST_##A##_##NORM##_##O##_##T(TEXELCALL_SAMPLE_PARAMS(N, RET));
#define TEXELCALL_DECLARE_SAMPLE_LINEAR(N, A, NORM, O, T, RET) \
  void soa##N##_sample_LINEAR_##A##_##NORM##_##O##_##T(TEXELCALL_SAMPLE_PARAMS(N, RET));
#define TEXELCALL_DECLARE_SAMPLE_NEAREST_WIDTHS(A, NORM, O, T, RET) \
  TEXELCALL_SAMPLE_WIDTHS(TEXELCALL_DECLARE_SAMPLE_NEAREST, A, NORM, O, T, RET)
#define TEXELCALL_DECLARE_SAMPLE_LINEAR_WIDTHS(A, NORM, O, T, RET) \
  TEXELCALL_SAMPLE_WIDTHS(TEXELCALL_DECLARE_SAMPLE_LINEAR, A, NORM, O, T, RET)
#define TEXELCALL_DECLARE_SAMPLE(O, T, RET, LIN, SOA)                             \
  TEXELCALL_SAMPLERS(TEXELCALL_DECLARE_SAMPLE_NEAREST_WIDTHS, O, T, RET)          \
  TEXELCALL_IF(LIN, TEXELCALL_SAMPLERS(TEXELCALL_DECLARE_SAMPLE_LINEAR_WIDTHS, O, T, RET))
TEXELCALL_FORMATS(TEXELCALL_DECLARE_SAMPLE)
#undef TEXELCALL_DECLARE_SAMPLE
#undef TEXELCALL_DECLARE_SAMPLE_NEAREST_WIDTHS
#undef TEXELCALL_DECLARE_SAMPLE_LINEAR_WIDTHS
#undef TEXELCALL_DECLARE_SAMPLE_NEAREST
#undef TEXELCALL_DECLARE_SAMPLE_LINEAR

TEXELCALL_END_C

#endif
