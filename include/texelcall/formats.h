// The one list of the 53 image formats texelcall serves.
//
// TEXELCALL_FORMATS(X) expands X(ORDER, TYPE, RESULT, LINEAR, SOA) once per
// format:
//   ORDER   channel order word  (RGBA, BGRA, sRGBA, sBGRA, RG, R, A,
//                                INTENSITY, LUMINANCE, DEPTH)
//   TYPE    channel type word   (UNSIGNED_INT8 ... HALF_FLOAT)
//   RESULT  lane type of decoded pixels and of writer colours
//           (uint4 for unsigned, int4 for signed, float4 otherwise)
//   LINEAR  1 when the format has linear readers (float colours), else 0
//   SOA     1 when the format has vectorised reads and writes, else 0
//
// Every exported per-format name, and its declaration, is stamped from this
// list. TEXELCALL_IF_<flag>(...) keeps its arguments when the flag is 1.
#ifndef TEXELCALL_FORMATS_H
#define TEXELCALL_FORMATS_H

#define TEXELCALL_IF_1(...) __VA_ARGS__
#define TEXELCALL_IF_0(...)
#define TEXELCALL_IF(flag, ...) TEXELCALL_IF_##flag(__VA_ARGS__)

#define TEXELCALL_FORMATS(X)                        \
  X(RGBA, UNSIGNED_INT8, texelcall_uint4, 0, 1)               \
  X(RG, UNSIGNED_INT8, texelcall_uint4, 0, 1)                 \
  X(R, UNSIGNED_INT8, texelcall_uint4, 0, 1)                  \
  X(RGBA, UNSIGNED_INT16, texelcall_uint4, 0, 1)              \
  X(RG, UNSIGNED_INT16, texelcall_uint4, 0, 1)                \
  X(R, UNSIGNED_INT16, texelcall_uint4, 0, 1)                 \
  X(RGBA, UNSIGNED_INT32, texelcall_uint4, 0, 1)              \
  X(RG, UNSIGNED_INT32, texelcall_uint4, 0, 1)                \
  X(R, UNSIGNED_INT32, texelcall_uint4, 0, 1)                 \
  X(RGBA, SIGNED_INT8, texelcall_int4, 0, 0)                  \
  X(RG, SIGNED_INT8, texelcall_int4, 0, 0)                    \
  X(R, SIGNED_INT8, texelcall_int4, 0, 0)                     \
  X(RGBA, SIGNED_INT16, texelcall_int4, 0, 0)                 \
  X(RG, SIGNED_INT16, texelcall_int4, 0, 0)                   \
  X(R, SIGNED_INT16, texelcall_int4, 0, 0)                    \
  X(RGBA, SIGNED_INT32, texelcall_int4, 0, 0)                 \
  X(RG, SIGNED_INT32, texelcall_int4, 0, 0)                   \
  X(R, SIGNED_INT32, texelcall_int4, 0, 0)                    \
  X(RGBA, UNORM_INT8, texelcall_float4, 1, 0)                 \
  X(BGRA, UNORM_INT8, texelcall_float4, 1, 0)                 \
  X(sRGBA, UNORM_INT8, texelcall_float4, 1, 0)                \
  X(sBGRA, UNORM_INT8, texelcall_float4, 1, 0)                \
  X(RG, UNORM_INT8, texelcall_float4, 1, 0)                   \
  X(R, UNORM_INT8, texelcall_float4, 1, 0)                    \
  X(A, UNORM_INT8, texelcall_float4, 1, 0)                    \
  X(INTENSITY, UNORM_INT8, texelcall_float4, 1, 0)            \
  X(LUMINANCE, UNORM_INT8, texelcall_float4, 1, 0)            \
  X(RGBA, UNORM_INT16, texelcall_float4, 1, 0)                \
  X(RG, UNORM_INT16, texelcall_float4, 1, 0)                  \
  X(R, UNORM_INT16, texelcall_float4, 1, 0)                   \
  X(A, UNORM_INT16, texelcall_float4, 1, 0)                   \
  X(INTENSITY, UNORM_INT16, texelcall_float4, 1, 0)           \
  X(LUMINANCE, UNORM_INT16, texelcall_float4, 1, 0)           \
  X(DEPTH, UNORM_INT16, texelcall_float4, 1, 0)               \
  X(RGBA, SNORM_INT8, texelcall_float4, 1, 0)                 \
  X(RG, SNORM_INT8, texelcall_float4, 1, 0)                   \
  X(R, SNORM_INT8, texelcall_float4, 1, 0)                    \
  X(RGBA, SNORM_INT16, texelcall_float4, 1, 0)                \
  X(RG, SNORM_INT16, texelcall_float4, 1, 0)                  \
  X(R, SNORM_INT16, texelcall_float4, 1, 0)                   \
  X(RGBA, FLOAT, texelcall_float4, 1, 0)                      \
  X(RG, FLOAT, texelcall_float4, 1, 0)                        \
  X(R, FLOAT, texelcall_float4, 1, 0)                         \
  X(A, FLOAT, texelcall_float4, 1, 0)                         \
  X(INTENSITY, FLOAT, texelcall_float4, 1, 0)                 \
  X(LUMINANCE, FLOAT, texelcall_float4, 1, 0)                 \
  X(DEPTH, FLOAT, texelcall_float4, 1, 0)                     \
  X(RGBA, HALF_FLOAT, texelcall_float4, 1, 0)                 \
  X(RG, HALF_FLOAT, texelcall_float4, 1, 0)                   \
  X(R, HALF_FLOAT, texelcall_float4, 1, 0)                    \
  X(A, HALF_FLOAT, texelcall_float4, 1, 0)                    \
  X(INTENSITY, HALF_FLOAT, texelcall_float4, 1, 0)            \
  X(LUMINANCE, HALF_FLOAT, texelcall_float4, 1, 0)

// The single-channel decoders exist for these (ORDER, TYPE) pairs.
#define TEXELCALL_VALUE_FORMATS(X) \
  X(INTENSITY, FLOAT)              \
  X(INTENSITY, UNORM_INT8)         \
  X(INTENSITY, UNORM_INT16)        \
  X(INTENSITY, HALF_FLOAT)         \
  X(LUMINANCE, FLOAT)              \
  X(LUMINANCE, UNORM_INT8)         \
  X(LUMINANCE, UNORM_INT16)        \
  X(LUMINANCE, HALF_FLOAT)

#endif
