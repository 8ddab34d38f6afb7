// A consumer's own global types under the short vector spellings: byte and
// 16-bit integers as some code bases name them, and CUDA's float4/int4
// structs. With TEXELCALL_NO_SHORT_NAMES every texelcall header must compile
// after these, in C and in C++ (the header check includes this first).
#ifndef TEXELCALL_TEST_OWN_VECTOR_NAMES_H
#define TEXELCALL_TEST_OWN_VECTOR_NAMES_H

typedef unsigned char uint8;
typedef signed char int8;
typedef short int16;
typedef unsigned short uint16;
typedef unsigned short ushort8;
struct int2 { int x, y; };
struct uint2 { unsigned x, y; };
struct float2 { float x, y; };
struct int4 { int x, y, z, w; };
struct uint4 { unsigned x, y, z, w; };
struct float4 { float x, y, z, w; };
struct float8 { float v[8]; };
struct float16 { float v[16]; };
#ifndef __cplusplus
typedef struct int2 int2;
typedef struct uint2 uint2;
typedef struct float2 float2;
typedef struct int4 int4;
typedef struct uint4 uint4;
typedef struct float4 float4;
typedef struct float8 float8;
typedef struct float16 float16;
#endif

#define TEXELCALL_NO_SHORT_NAMES

#endif
