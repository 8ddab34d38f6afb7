// Compiler support built-ins: integer width conversions, double-to-float
// narrowings, selects, per-element leading/trailing zero counts, lane-mask
// expansion, pipe-handle and sampler-initializer conversions.
//
// Vector types. tc_v<N><k><B> is a vector of N elements of kind k (i: two's
// complement integer, u: unsigned integer, f: IEEE binary floating point) of
// B bits, e.g. tc_v3i8 (OpenCL char3), tc_v16u64 (ulong16), tc_v4f64
// (double4). The representation is the one a kernel compiler uses for the
// OpenCL vector of the same element type and count:
//   - N = 1: the plain scalar (tc_v1i16 is int16_t, tc_v1f64 is double);
//   - N = 2, 4, 8, 16: a GCC/Clang vector-extension type of N elements,
//     element 0 at the lowest address, sizeof = N * B / 8;
//   - N = 3: stored as the four-element vector (tc_v3i8 is tc_v4i8, 4 bytes;
//     tc_v3f64 is tc_v4f64, 32 bytes). Only elements 0..2 carry values; the
//     fourth element of a 3-element result is the conversion of the
//     argument's fourth element.
// Under the x86-64 calling convention this passes a vector of up to 4 bytes
// (char2, char3, char4, short2) in a general-purpose register like an
// integer, one of 8 or 16 bytes in an XMM register, one of 32 bytes in a YMM
// register at x86-64-v3 (in memory at x86-64-v2), and larger ones in memory;
// results come back the same way (larger ones through a hidden pointer).
// Integer vectors of the conversions and selects have signed elements; the
// bit counts take and return unsigned ones. Both have the same layout.
#ifndef TEXELCALL_BUILTINS_H
#define TEXELCALL_BUILTINS_H

#include <stdint.h>

#include "texelcall/types.h"

// Defines tc_v1<P> to tc_v16<P> for the element type E.
#define TEXELCALL_BUILTIN_VECTORS(P, E)                   \
  typedef E tc_v1##P;                                     \
  typedef TEXELCALL_VECTOR(E, 2 * sizeof(E)) tc_v2##P;    \
  typedef TEXELCALL_VECTOR(E, 4 * sizeof(E)) tc_v3##P;    \
  typedef TEXELCALL_VECTOR(E, 4 * sizeof(E)) tc_v4##P;    \
  typedef TEXELCALL_VECTOR(E, 8 * sizeof(E)) tc_v8##P;    \
  typedef TEXELCALL_VECTOR(E, 16 * sizeof(E)) tc_v16##P;
TEXELCALL_BUILTIN_VECTORS(i8, int8_t)
TEXELCALL_BUILTIN_VECTORS(i16, int16_t)
TEXELCALL_BUILTIN_VECTORS(i32, int32_t)
TEXELCALL_BUILTIN_VECTORS(i64, int64_t)
TEXELCALL_BUILTIN_VECTORS(u8, uint8_t)
TEXELCALL_BUILTIN_VECTORS(u16, uint16_t)
TEXELCALL_BUILTIN_VECTORS(u32, uint32_t)
TEXELCALL_BUILTIN_VECTORS(u64, uint64_t)
TEXELCALL_BUILTIN_VECTORS(f32, float)
TEXELCALL_BUILTIN_VECTORS(f64, double)

// The width conversions that exist: X(op, N, A, B) declares
// __ocl_<op>_v<N>i<A>_v<N>i<B>, taking tc_v<N>i<A> and returning tc_v<N>i<B>.
// zext reads elements as unsigned, sext as signed; trunc keeps the low B bits.
// One line per row of the conversion table; a row that exists for every
// element count (1, 2, 3, 4, 8, 16) is written with TEXELCALL_EVERY_COUNT.
#define TEXELCALL_EVERY_COUNT(X, op, A, B) \
  X(op, 1, A, B) X(op, 2, A, B) X(op, 3, A, B) X(op, 4, A, B) X(op, 8, A, B) X(op, 16, A, B)
#define TEXELCALL_WIDTH_CONVERSIONS(X)                                                        \
  TEXELCALL_EVERY_COUNT(X, zext, 8, 16)                                                       \
  TEXELCALL_EVERY_COUNT(X, sext, 8, 16)                                                       \
  TEXELCALL_EVERY_COUNT(X, trunc, 16, 8)                                                      \
  X(zext, 1, 8, 32) X(zext, 2, 8, 32) X(zext, 3, 8, 32)                                       \
  X(sext, 3, 8, 32) X(sext, 8, 8, 32) X(sext, 16, 8, 32)                                      \
  X(trunc, 3, 32, 8)                                                                          \
  TEXELCALL_EVERY_COUNT(X, zext, 8, 64)                                                       \
  TEXELCALL_EVERY_COUNT(X, sext, 8, 64)                                                       \
  TEXELCALL_EVERY_COUNT(X, trunc, 64, 8)                                                      \
  X(zext, 2, 16, 32) X(zext, 3, 16, 32) X(zext, 4, 16, 32) X(zext, 8, 16, 32) X(zext, 16, 16, 32) \
  X(sext, 3, 16, 32) X(sext, 8, 16, 32) X(sext, 16, 16, 32)                                   \
  X(trunc, 2, 32, 16) X(trunc, 3, 32, 16) X(trunc, 4, 32, 16) X(trunc, 8, 32, 16)             \
  X(trunc, 16, 32, 16)                                                                        \
  TEXELCALL_EVERY_COUNT(X, zext, 16, 64)                                                      \
  TEXELCALL_EVERY_COUNT(X, sext, 16, 64)                                                      \
  TEXELCALL_EVERY_COUNT(X, trunc, 64, 16)                                                     \
  TEXELCALL_EVERY_COUNT(X, zext, 32, 64)                                                      \
  TEXELCALL_EVERY_COUNT(X, sext, 32, 64)                                                      \
  TEXELCALL_EVERY_COUNT(X, trunc, 64, 32)

// The double-to-float narrowings: X(S, N) declares
// __ocl_trunc_double<S>_float<S>, S being empty for the scalar.
#define TEXELCALL_NARROWINGS(X) X(, 1) X(2, 2) X(3, 3) X(4, 4) X(8, 8) X(16, 16)

// The selects: X(N, B) declares __ocl_select_v<N>i<B>.
#define TEXELCALL_SELECTS(X) X(8, 64) X(16, 32)

// The bit counts: X(op, N, B) declares __ocl_helper_<op>_v<N>u<B>, op being
// clz or ctz, for every N in 1, 2, 4, 8, 16 and B in 8, 16, 32, 64.
#define TEXELCALL_BIT_SCAN_WIDTHS(X, op, N) X(op, N, 8) X(op, N, 16) X(op, N, 32) X(op, N, 64)
#define TEXELCALL_BIT_SCAN_SHAPES(X, op)                                                   \
  TEXELCALL_BIT_SCAN_WIDTHS(X, op, 1) TEXELCALL_BIT_SCAN_WIDTHS(X, op, 2)                 \
  TEXELCALL_BIT_SCAN_WIDTHS(X, op, 4) TEXELCALL_BIT_SCAN_WIDTHS(X, op, 8)                 \
  TEXELCALL_BIT_SCAN_WIDTHS(X, op, 16)
#define TEXELCALL_BIT_SCANS(X) TEXELCALL_BIT_SCAN_SHAPES(X, clz) TEXELCALL_BIT_SCAN_SHAPES(X, ctz)

TEXELCALL_BEGIN_C

#define TEXELCALL_DECLARE_WIDTH_CONVERSION(op, N, A, B) \
  tc_v##N##i##B __ocl_##op##_v##N##i##A##_v##N##i##B(tc_v##N##i##A x);
TEXELCALL_WIDTH_CONVERSIONS(TEXELCALL_DECLARE_WIDTH_CONVERSION)
#undef TEXELCALL_DECLARE_WIDTH_CONVERSION

// Each element converted as IEEE 754 prescribes under the current rounding
// mode (MXCSR): overflow to infinity (round to nearest), NaN stays a quiet
// NaN of the same sign, tiny values become subnormal or zero.
#define TEXELCALL_DECLARE_NARROWING(S, N) tc_v##N##f32 __ocl_trunc_double##S##_float##S(tc_v##N##f64 x);
TEXELCALL_NARROWINGS(TEXELCALL_DECLARE_NARROWING)
#undef TEXELCALL_DECLARE_NARROWING

// Element i is b[i] where the top bit of mask[i] is set, else a[i].
#define TEXELCALL_DECLARE_SELECT(N, B) \
  tc_v##N##i##B __ocl_select_v##N##i##B(tc_v##N##i##B a, tc_v##N##i##B b, tc_v##N##i##B mask);
TEXELCALL_SELECTS(TEXELCALL_DECLARE_SELECT)
#undef TEXELCALL_DECLARE_SELECT

// Leading (clz) or trailing (ctz) zero bits of each element; a zero element
// gives B.
#define TEXELCALL_DECLARE_BIT_SCAN(op, N, B) tc_v##N##u##B __ocl_helper_##op##_v##N##u##B(tc_v##N##u##B x);
TEXELCALL_BIT_SCANS(TEXELCALL_DECLARE_BIT_SCAN)
#undef TEXELCALL_DECLARE_BIT_SCAN

// Bit l of *out_j is bit 4j + l/4 of m. Stored in the order out0, out1,
// out2, out3, so where outputs coincide the higher one's value remains.
void __ocl_expand_mask_4x16(uint16_t m, uint16_t* out0, uint16_t* out1, uint16_t* out2, uint16_t* out3);

// A pipe handle is the address of its pipe: an address-width value passed as
// a pointer. Both return their argument unchanged.
void* __ocl_wpipe2ptr(void* write_pipe);
void* __ocl_rpipe2ptr(void* read_pipe);

// A sampler value is the 32-bit integer of its initializer: the argument,
// unchanged.
int32_t __translate_sampler_initializer(int32_t initializer);

TEXELCALL_END_C

#endif
