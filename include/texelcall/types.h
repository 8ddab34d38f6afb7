// Vector value types shared by every texelcall function.
//
// Every vector is a GCC/Clang vector-extension type, lane x (element 0) at the
// lowest address, so it travels in vector registers exactly as a kernel
// compiler passes the OpenCL vector of the same element type and count.
// Callers must be compiled for the same instruction-set level as the library
// (see TEXELCALL_ARCH): 256- and 512-bit vectors are passed differently at
// different levels.
//
// The canonical names are prefixed (texelcall_float4, ...; texelcall::float4
// in C++), and the public headers use only those. The short global
// spellings (float4, int8, ...) are typedefs of them, defined unless
// TEXELCALL_NO_SHORT_NAMES is defined before the first texelcall header, for
// code that has its own uint8 or float4 (CUDA's, say). A typedef is no new
// type: the exported names, mangled ones included, are the same either way.
#ifndef TEXELCALL_TYPES_H
#define TEXELCALL_TYPES_H

#include <stdint.h>

#define TEXELCALL_VECTOR(elem, bytes) elem __attribute__((vector_size(bytes)))

// The vector types, as X(name, element type, bytes):
//  - four 32-bit lanes: coordinates (x, y, z, w) and colours (r, g, b, a);
//  - two 32-bit lanes: the coordinates of 1D arrays and 2D images in the
//    OpenCL C image built-ins;
//  - eight and sixteen 32-bit lanes, one per work-item, for the vectorised
//    (structure-of-arrays) functions;
//  - eight 16-bit lanes (the half-precision bit masks).
#define TEXELCALL_VECTOR_TYPES(X)                                     \
  X(int4, int, 16) X(uint4, unsigned int, 16) X(float4, float, 16)    \
  X(int2, int, 8) X(uint2, unsigned int, 8) X(float2, float, 8)       \
  X(int8, int, 32) X(uint8, unsigned int, 32) X(float8, float, 32)    \
  X(int16, int, 64) X(uint16, unsigned int, 64) X(float16, float, 64) \
  X(ushort8, unsigned short, 16)

#define TEXELCALL_DEFINE_VECTOR(name, elem, bytes) typedef TEXELCALL_VECTOR(elem, bytes) texelcall_##name;
TEXELCALL_VECTOR_TYPES(TEXELCALL_DEFINE_VECTOR)
#undef TEXELCALL_DEFINE_VECTOR

#ifndef TEXELCALL_NO_SHORT_NAMES
#define TEXELCALL_SHORT_VECTOR(name, elem, bytes) typedef texelcall_##name name;
TEXELCALL_VECTOR_TYPES(TEXELCALL_SHORT_VECTOR)
#undef TEXELCALL_SHORT_VECTOR
#endif

#ifdef __cplusplus
namespace texelcall {
#define TEXELCALL_CXX_VECTOR(name, elem, bytes) typedef ::texelcall_##name name;
TEXELCALL_VECTOR_TYPES(TEXELCALL_CXX_VECTOR)
#undef TEXELCALL_CXX_VECTOR
}  // namespace texelcall
#endif

#ifdef __cplusplus
#define TEXELCALL_BEGIN_C extern "C" {
#define TEXELCALL_END_C }
#else
#define TEXELCALL_BEGIN_C
#define TEXELCALL_END_C
#endif

#endif
