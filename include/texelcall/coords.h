// Coordinate translators: sampler coordinates to integer pixel coordinates,
// or to the two corners and the fraction of a linear sample.
#ifndef TEXELCALL_COORDS_H
#define TEXELCALL_COORDS_H

#include "texelcall/descriptor.h"
#include "texelcall/types.h"

// The sampler configurations that have translators of their own, as
// X(ADDRESSING, NORMALIZED). REPEAT and MIRRORED_REPEAT exist only with
// normalised coordinates.
#define TEXELCALL_TRANSLATORS(X) \
  X(NONE, FALSE)                 \
  X(NONE, TRUE)                  \
  X(CLAMP_TO_EDGE, FALSE)        \
  X(CLAMP_TO_EDGE, TRUE)         \
  X(REPEAT, TRUE)                \
  X(MIRRORED_REPEAT, TRUE)

TEXELCALL_BEGIN_C

// trans_coord_float_<addressing>_<normalized>_NEAREST(coord, image): the
// integer pixel coordinates of a nearest sample.
// trans_coord_float_float_<addressing>_<normalized>_NEAREST(coord, image, c0, c1):
// writes the same coordinates to *c0, returns (0, 0, 0, 0), never touches *c1.
// trans_coord_float_float_<addressing>_<normalized>_LINEAR(coord, image, c0, c1):
// writes the two corners of a linear sample and returns the fraction.
// c0 and c1 must be 16-byte aligned.
#define TEXELCALL_DECLARE_TRANSLATORS(A, N)                                                           \
  texelcall_int4 trans_coord_float_##A##_##N##_NEAREST(texelcall_float4 coord, const ImageDescriptor* image);              \
  texelcall_float4 trans_coord_float_float_##A##_##N##_NEAREST(texelcall_float4 coord, const ImageDescriptor* image,       \
                                                     texelcall_int4* c0, texelcall_int4* c1);                              \
  texelcall_float4 trans_coord_float_float_##A##_##N##_LINEAR(texelcall_float4 coord, const ImageDescriptor* image, texelcall_int4* c0, \
                                                    texelcall_int4* c1);
TEXELCALL_TRANSLATORS(TEXELCALL_DECLARE_TRANSLATORS)
#undef TEXELCALL_DECLARE_TRANSLATORS

// int(floor(coord)) per lane (-2147483648 for NaN, infinities, out of range).
texelcall_int4 ProjectNearest(texelcall_float4 coord);
// max(min(coord, lastIndex), 0) per lane.
texelcall_int4 ProjectToEdgeInt(texelcall_int4 coord, const ImageDescriptor* image);
// coord * extentF per lane.
texelcall_float4 Unnormalize(texelcall_float4 coord, const ImageDescriptor* image);
// v - floor(v) per lane.
texelcall_float4 frac(texelcall_float4 v);

TEXELCALL_END_C

#endif
