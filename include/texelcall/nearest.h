// Nearest-filter readers, the border test and the pixel address helper.
#ifndef TEXELCALL_NEAREST_H
#define TEXELCALL_NEAREST_H

#include "texelcall/descriptor.h"
#include "texelcall/formats.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// read_sample_NEAREST_CLAMP_<order>_<type>(coord, image, data): border test
// first (outside coordinates give the format's border colour, no memory is
// read), then the pixel at coord is decoded.
// read_sample_NEAREST_NO_CLAMP_<order>_<type>: no test; coord must lie inside.
#define TEXELCALL_DECLARE_NEAREST(O, T, RET, LIN, SOA)                                               \
  RET read_sample_NEAREST_CLAMP_##O##_##T(texelcall_int4 coord, const ImageDescriptor* image, const void* data); \
  RET read_sample_NEAREST_NO_CLAMP_##O##_##T(texelcall_int4 coord, const ImageDescriptor* image, const void* data);
TEXELCALL_FORMATS(TEXELCALL_DECLARE_NEAREST)
#undef TEXELCALL_DECLARE_NEAREST

// The border test's lane pattern ANDed with checkMask: 0 when coord lies
// inside, otherwise bits 4k..4k+3 are set for each outside lane k.
uint32_t isOutOfBoundsInt(texelcall_int4 coord, const ImageDescriptor* image);

// data + (coord.x*pitch.x + coord.y*pitch.y + coord.z*pitch.z), the offset
// computed modulo 2^32 and zero-extended.
void* extract_pixel_pointer_quad(texelcall_int4 coord, const ImageDescriptor* image, void* data);

TEXELCALL_END_C

#endif
