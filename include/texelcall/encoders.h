// Pixel encoders: four lanes to the stored bytes of one pixel.
#ifndef TEXELCALL_ENCODERS_H
#define TEXELCALL_ENCODERS_H

#include "texelcall/formats.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// write_sample_<order>_<type>(colour, dst): encodes colour by the format's
// rule and stores exactly the pixel's bytes at dst; reads no memory. The
// 16-byte formats need a 16-byte aligned dst.
#define TEXELCALL_DECLARE_WRITE_SAMPLE(O, T, RET, LIN, SOA) void write_sample_##O##_##T(RET colour, void* dst);
TEXELCALL_FORMATS(TEXELCALL_DECLARE_WRITE_SAMPLE)
#undef TEXELCALL_DECLARE_WRITE_SAMPLE

// Per lane: t = value * scale; t = t < scale ? t : scale (NaN -> scale);
// t = t > low ? t : low; converted by the current rounding mode.
texelcall_int4 cvt_to_norm(texelcall_float4 value, texelcall_float4 scale, texelcall_float4 low);

TEXELCALL_END_C

#endif
