#ifndef TEXELCALL_FORMATS_SRGB_TABLE_H
#define TEXELCALL_FORMATS_SRGB_TABLE_H

#include "texelcall/decoders.h"

namespace texelcall {
// The decoders read the exported table itself.
constexpr const float* kSrgbTable = read_imagef_sRGBA_UNORM_INT8_LUT;
}  // namespace texelcall

#endif
