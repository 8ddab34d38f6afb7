// Vector value types shared by every texelcall function.
//
// Every vector is a GCC/Clang vector-extension type, lane x (element 0) at the
// lowest address, so it travels in vector registers exactly as a kernel
// compiler passes the OpenCL vector of the same element type and count.
// Callers must be compiled for the same instruction-set level as the library
// (see TEXELCALL_ARCH): 256- and 512-bit vectors are passed differently at
// different levels.
#ifndef TEXELCALL_TYPES_H
#define TEXELCALL_TYPES_H

#include <stdint.h>

#define TEXELCALL_VECTOR(elem, bytes) elem __attribute__((vector_size(bytes)))

// Four 32-bit lanes: coordinates (x, y, z, w) and colours (r, g, b, a).
typedef TEXELCALL_VECTOR(int, 16) int4;
typedef TEXELCALL_VECTOR(unsigned int, 16) uint4;
typedef TEXELCALL_VECTOR(float, 16) float4;

// Eight and sixteen 32-bit lanes, one per work-item, for the vectorised
// (structure-of-arrays) functions.
typedef TEXELCALL_VECTOR(int, 32) int8;
typedef TEXELCALL_VECTOR(unsigned int, 32) uint8;
typedef TEXELCALL_VECTOR(float, 32) float8;
typedef TEXELCALL_VECTOR(int, 64) int16;
typedef TEXELCALL_VECTOR(unsigned int, 64) uint16;
typedef TEXELCALL_VECTOR(float, 64) float16;

// Eight 16-bit lanes (the half-precision bit masks).
typedef TEXELCALL_VECTOR(unsigned short, 16) ushort8;

#ifdef __cplusplus
#define TEXELCALL_BEGIN_C extern "C" {
#define TEXELCALL_END_C }
#else
#define TEXELCALL_BEGIN_C
#define TEXELCALL_END_C
#endif

#endif
