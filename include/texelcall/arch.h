// Which instruction-set level of the library the running processor can run.
//
// texelcall is built once per x86-64 micro-architecture level (see
// TEXELCALL_ARCHES), or for the one AArch64 level; a runtime picks the
// archive, or the dynamically loaded build, that matches the processor it
// finds itself on. This function lives in the small texelcall_runtime
// library, which is compiled for the baseline level so that it can run on
// any processor of its architecture.
#ifndef TEXELCALL_ARCH_H
#define TEXELCALL_ARCH_H

#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// The highest level that both the processor and the operating system support:
// "x86-64-v4" (AVX-512 F/BW/CD/DQ/VL), "x86-64-v3" (AVX2, FMA, F16C, BMI1/2,
// LZCNT, MOVBE), "x86-64-v2" (SSE4.2, SSSE3, POPCNT, CMPXCHG16B, LAHF) or
// "x86-64" (none of these: no build of the library runs here). Each level
// includes the ones below it. On AArch64: "aarch64" (Armv8-A with the
// floating-point unit and Advanced SIMD), or "aarch64-nosimd" (no build runs
// here). The string is static; the call keeps no state.
const char* texelcall_detect_arch(void);

TEXELCALL_END_C

#endif
