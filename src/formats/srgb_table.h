#ifndef TEXELCALL_FORMATS_SRGB_TABLE_H
#define TEXELCALL_FORMATS_SRGB_TABLE_H

extern "C" const float read_imagef_sRGBA_UNORM_INT8_LUT[256];

namespace texelcall {
// The decoders read the exported table itself.
constexpr const float* kSrgbTable = read_imagef_sRGBA_UNORM_INT8_LUT;
}  // namespace texelcall

#endif
