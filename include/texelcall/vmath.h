// Float-to-integer conversion routines of the device's vector math library,
// which the signed-normalised and 16-bit depth writers call. texelcall ships
// stand-ins in the separate archive texelcall_vmath; a runtime with its own
// vector math library links that instead.
//
// All five convert to the nearest integer with ties to even, whatever the
// current rounding mode.
#ifndef TEXELCALL_VMATH_H
#define TEXELCALL_VMATH_H

#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// Saturated to [0, 4294967295]; NaN gives 0.
uint32_t __ocl_kelp_x0_cvtfptou32rtesatf1(float value);
// Saturated to [-2147483648, 2147483647]; NaN gives 0.
int32_t __ocl_kelp_x0_cvtfptoi32rtesatf1(float value);
texelcall_int4 __ocl_kelp_x0_cvtfptoi32rtesatf4(texelcall_float4 value);
// Without saturation: callers only pass values in [-128, 127].
int32_t __ocl_kelp_x0_cvtfptoi32rtenosatf1(float value);
texelcall_int4 __ocl_kelp_x0_cvtfptoi32rtenosatf4(texelcall_float4 value);

TEXELCALL_END_C

#endif
