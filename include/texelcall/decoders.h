// Pixel decoders: the stored bytes of one pixel to its four lanes, and the
// sRGB decoding table.
#ifndef TEXELCALL_DECODERS_H
#define TEXELCALL_DECODERS_H

#include "texelcall/formats.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// load_pixel_<order>_<type>(pixel): decodes the pixel whose first byte is at
// `pixel`. The 16-byte formats need a 16-byte aligned address.
#define TEXELCALL_DECLARE_LOAD_PIXEL(O, T, RET, LIN, SOA) RET load_pixel_##O##_##T(const void* pixel);
TEXELCALL_FORMATS(TEXELCALL_DECLARE_LOAD_PIXEL)
#undef TEXELCALL_DECLARE_LOAD_PIXEL

// load_value_<order>_<type>(pixel): the single channel of an INTENSITY or
// LUMINANCE pixel, equal to lane x of load_pixel_.
#define TEXELCALL_DECLARE_LOAD_VALUE(O, T) float load_value_##O##_##T(const void* pixel);
TEXELCALL_VALUE_FORMATS(TEXELCALL_DECLARE_LOAD_VALUE)
#undef TEXELCALL_DECLARE_LOAD_VALUE

// Returns colour with lane w replaced by 1.0; lanes x, y, z unchanged.
texelcall_float4 luminance_post_process(texelcall_float4 colour);

// Entry i is the linear intensity of the 8-bit sRGB code i (64-byte aligned).
extern const float read_imagef_sRGBA_UNORM_INT8_LUT[256];

TEXELCALL_END_C

#endif
