// Every exported function and object of the leaf library, as one X-macro
// stamped from the families' own lists (the format list for the per-format
// families, each family's public list for the others).
//
// Before expanding TC_RUNTIME_SYMBOLS, define
//   TC_SYM_FN(NAME, FAMILY)    an extern "C" function
//   TC_SYM_OBJ(NAME, FAMILY)   an extern "C" object
//   TC_SYM_CXX(MANGLED, SIGNATURE, TYPE, NAME, FAMILY)
//                              a C++ overload: its mangled linker name, its
//                              demangled signature, its function pointer type
//                              and its source name
// where FAMILY is the suffix of a TEXELCALL_FAMILY_ constant.
#ifndef TEXELCALL_RUNTIME_SYMBOLS_H
#define TEXELCALL_RUNTIME_SYMBOLS_H

#include "texelcall/texelcall.h"

// TC_SYM_CXX's TYPE comes in parentheses, since it holds commas;
// TC_RT_STRIP TYPE removes them.
#define TC_RT_STRIP(...) __VA_ARGS__

// ---- contract -----------------------------------------------------------------
#define TC_RT_CONTRACT_FN(NAME) TC_SYM_FN(NAME, CONTRACT)
#define TC_RT_CONTRACT TEXELCALL_CONTRACT_FUNCTIONS(TC_RT_CONTRACT_FN)

// ---- decoders -----------------------------------------------------------------
#define TC_RT_LOAD_PIXEL(O, T, RET, LIN, SOA) TC_SYM_FN(load_pixel_##O##_##T, DECODER)
#define TC_RT_LOAD_VALUE(O, T) TC_SYM_FN(load_value_##O##_##T, DECODER)
#define TC_RT_DECODERS                        \
  TEXELCALL_FORMATS(TC_RT_LOAD_PIXEL)         \
  TEXELCALL_VALUE_FORMATS(TC_RT_LOAD_VALUE)   \
  TC_SYM_FN(luminance_post_process, DECODER)  \
  TC_SYM_OBJ(read_imagef_sRGBA_UNORM_INT8_LUT, DECODER)

// ---- nearest readers ----------------------------------------------------------
#define TC_RT_NEAREST_READ(O, T, RET, LIN, SOA)          \
  TC_SYM_FN(read_sample_NEAREST_CLAMP_##O##_##T, NEAREST) \
  TC_SYM_FN(read_sample_NEAREST_NO_CLAMP_##O##_##T, NEAREST)
#define TC_RT_NEAREST                    \
  TEXELCALL_FORMATS(TC_RT_NEAREST_READ)  \
  TC_SYM_FN(isOutOfBoundsInt, NEAREST)   \
  TC_SYM_FN(extract_pixel_pointer_quad, NEAREST)

// ---- translators --------------------------------------------------------------
#define TC_RT_TRANSLATOR(A, N)                                      \
  TC_SYM_FN(trans_coord_float_##A##_##N##_NEAREST, TRANSLATOR)       \
  TC_SYM_FN(trans_coord_float_float_##A##_##N##_NEAREST, TRANSLATOR) \
  TC_SYM_FN(trans_coord_float_float_##A##_##N##_LINEAR, TRANSLATOR)
#define TC_RT_TRANSLATORS                       \
  TEXELCALL_TRANSLATORS(TC_RT_TRANSLATOR)       \
  TC_SYM_FN(ProjectNearest, TRANSLATOR)         \
  TC_SYM_FN(ProjectToEdgeInt, TRANSLATOR)       \
  TC_SYM_FN(Unnormalize, TRANSLATOR)            \
  TC_SYM_FN(frac, TRANSLATOR)

// ---- encoders -----------------------------------------------------------------
#define TC_RT_WRITE_SAMPLE(O, T, RET, LIN, SOA) TC_SYM_FN(write_sample_##O##_##T, ENCODER)
#define TC_RT_ENCODERS                      \
  TEXELCALL_FORMATS(TC_RT_WRITE_SAMPLE)     \
  TC_SYM_FN(cvt_to_norm, ENCODER)

// ---- linear filtering ---------------------------------------------------------
#define TC_RT_LINEAR_DIM(O, T, D)                                \
  TC_SYM_FN(read_sample_LINEAR##D##D_CLAMP_##O##_##T, LINEAR)    \
  TC_SYM_FN(read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, LINEAR)
#define TC_RT_LINEAR_READ(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(LIN, TC_RT_LINEAR_DIM(O, T, 1) TC_RT_LINEAR_DIM(O, T, 2) TC_RT_LINEAR_DIM(O, T, 3))
#define TC_RT_LINEAR                          \
  TEXELCALL_FORMATS(TC_RT_LINEAR_READ)        \
  TC_SYM_FN(SampleImage1DFloat, LINEAR)       \
  TC_SYM_FN(SampleImage2DFloat, LINEAR)       \
  TC_SYM_FN(SampleImage2DFloatCh1, LINEAR)    \
  TC_SYM_FN(SampleImage3DFloat, LINEAR)

// ---- vectorised access --------------------------------------------------------
#define TC_RT_SOA_ACCESS(N, I, U, O, T)                                      \
  TC_SYM_FN(soa##N##_read_sample_NEAREST_CLAMP_##O##_##T, VECTORISED)         \
  TC_SYM_FN(soa##N##_read_sample_NEAREST_NO_CLAMP_##O##_##T, VECTORISED)      \
  TC_SYM_FN(soa##N##_write_sample_##O##_##T, VECTORISED)
#define TC_RT_SOA_FORMAT(O, T, RET, LIN, SOA) TEXELCALL_IF(SOA, TEXELCALL_SOA_WIDTHS(TC_RT_SOA_ACCESS, O, T))
#define TC_RT_SOA_STUB(N, I, U, unused) TC_SYM_FN(soa##N##_read_sample_UNDEFINED_QUAD_INT, VECTORISED)

// The building blocks are C++ overloads, listed under their Itanium-mangled
// linker names with their demangled signatures. Per width N: the mangled
// name's length prefix (one digit more for N = 16), N - 1 repeats of a
// substitution, and N-element parameter lists.
#define TC_RT_PICK_4(a, b) a
#define TC_RT_PICK_8(a, b) a
#define TC_RT_PICK_16(a, b) b
#define TC_RT_MORE_4(s) s s s
#define TC_RT_MORE_8(s) TC_RT_MORE_4(s) s s s s
#define TC_RT_MORE_16(s) TC_RT_MORE_8(s) s s s s s s s s
#define TC_RT_TEXT_4(s) s ", " s ", " s ", " s
#define TC_RT_TEXT_8(s) TC_RT_TEXT_4(s) ", " TC_RT_TEXT_4(s)
#define TC_RT_TEXT_16(s) TC_RT_TEXT_8(s) ", " TC_RT_TEXT_8(s)
#define TC_RT_TYPES_4(t) t, t, t, t
#define TC_RT_TYPES_8(t) TC_RT_TYPES_4(t), TC_RT_TYPES_4(t)
#define TC_RT_TYPES_16(t) TC_RT_TYPES_8(t), TC_RT_TYPES_8(t)
#define TC_RT_VEC(N, E) E " __vector(" #N ")"

#define TC_RT_SOA_BOUNDS(N, I, ACC)                                                                   \
  TC_SYM_CXX("_Z" TC_RT_PICK_##N("22", "23") "soa" #N "_isInsideBoundsInt14ocl_image2d_" #ACC "Dv" #N "_iS0_", \
             "soa" #N "_isInsideBoundsInt(ocl_image2d_" #ACC ", " TC_RT_VEC(N, "int") ", " TC_RT_VEC(N, "int") ")", \
             (I(*)(ocl_image2d_##ACC, I, I)), soa##N##_isInsideBoundsInt, VECTORISED)
#define TC_RT_SOA_ADDRESSES(N, I, ACC)                                                                     \
  TC_SYM_CXX("_Z" TC_RT_PICK_##N("31", "32") "soa" #N "_extract_pixel_pointer_quad14ocl_image2d_" #ACC "Dv" #N \
             "_iS0_PhPS1_" TC_RT_MORE_##N("S2_"),                                                          \
             "soa" #N "_extract_pixel_pointer_quad(ocl_image2d_" #ACC ", " TC_RT_VEC(N, "int") ", "          \
             TC_RT_VEC(N, "int") ", unsigned char*, " TC_RT_TEXT_##N("unsigned char**") ")",                  \
             (void (*)(ocl_image2d_##ACC, I, I, unsigned char*, TC_RT_TYPES_##N(unsigned char**))),           \
             soa##N##_extract_pixel_pointer_quad, VECTORISED)
#define TC_RT_SOA_BLOCKS(N, I, U, unused)                                                                   \
  TC_RT_SOA_BOUNDS(N, I, ro) TC_RT_SOA_BOUNDS(N, I, wo) TC_RT_SOA_BOUNDS(N, I, rw)                        \
  TC_RT_SOA_ADDRESSES(N, I, ro) TC_RT_SOA_ADDRESSES(N, I, rw)                                             \
  TC_SYM_CXX("_Z" TC_RT_PICK_##N("34", "35") "soa" #N "_load_pixel_RGBA_UNSIGNED_INT8Ph" TC_RT_MORE_##N("S_") \
             "PDv" #N "_jS1_S1_S1_",                                                                      \
             "soa" #N "_load_pixel_RGBA_UNSIGNED_INT8(" TC_RT_TEXT_##N("unsigned char*") ", "              \
             TC_RT_TEXT_4(TC_RT_VEC(N, "unsigned int") "*") ")",                                           \
             (void (*)(TC_RT_TYPES_##N(unsigned char*), U*, U*, U*, U*)), soa##N##_load_pixel_RGBA_UNSIGNED_INT8, \
             VECTORISED)                                                                                   \
  TC_SYM_CXX("_Z" TC_RT_PICK_##N("38", "39") "soa" #N "_load_pixel_RGBA_UNSIGNED_INT8_oobDv" #N "_iPh"        \
             TC_RT_MORE_##N("S0_") "PDv" #N "_jS2_S2_S2_",                                                 \
             "soa" #N "_load_pixel_RGBA_UNSIGNED_INT8_oob(" TC_RT_VEC(N, "int") ", "                         \
             TC_RT_TEXT_##N("unsigned char*") ", " TC_RT_TEXT_4(TC_RT_VEC(N, "unsigned int") "*") ")",      \
             (void (*)(I, TC_RT_TYPES_##N(unsigned char*), U*, U*, U*, U*)),                               \
             soa##N##_load_pixel_RGBA_UNSIGNED_INT8_oob, VECTORISED)

// The sampled reads, per format, configuration and width.
#define TC_RT_SAMPLE_NEAREST(N, A, NORM, O, T) TC_SYM_FN(soa##N##_sample_NEAREST_##A##_##NORM##_##O##_##T, VECTORISED)
#define TC_RT_SAMPLE_LINEAR(N, A, NORM, O, T) TC_SYM_FN(soa##N##_sample_LINEAR_##A##_##NORM##_##O##_##T, VECTORISED)
#define TC_RT_SAMPLE_NEAREST_WIDTHS(A, NORM, O, T) TEXELCALL_SAMPLE_WIDTHS(TC_RT_SAMPLE_NEAREST, A, NORM, O, T)
#define TC_RT_SAMPLE_LINEAR_WIDTHS(A, NORM, O, T) TEXELCALL_SAMPLE_WIDTHS(TC_RT_SAMPLE_LINEAR, A, NORM, O, T)
#define TC_RT_SAMPLE_FORMAT(O, T, RET, LIN, SOA)                 \
  TEXELCALL_SAMPLERS(TC_RT_SAMPLE_NEAREST_WIDTHS, O, T)          \
  TEXELCALL_IF(LIN, TEXELCALL_SAMPLERS(TC_RT_SAMPLE_LINEAR_WIDTHS, O, T))

#define TC_RT_VECTORISED                          \
  TEXELCALL_FORMATS(TC_RT_SOA_FORMAT)             \
  TEXELCALL_FORMATS(TC_RT_SAMPLE_FORMAT)          \
  TEXELCALL_SOA_WIDTHS(TC_RT_SOA_STUB, )          \
  TEXELCALL_SOA_WIDTHS(TC_RT_SOA_BLOCKS, )

// ---- compiler built-ins ---------------------------------------------------------
#define TC_RT_WIDTH_CONVERSION(op, N, A, B) TC_SYM_FN(__ocl_##op##_v##N##i##A##_v##N##i##B, BUILTIN)
#define TC_RT_NARROWING(S, N) TC_SYM_FN(__ocl_trunc_double##S##_float##S, BUILTIN)
#define TC_RT_SELECT(N, B) TC_SYM_FN(__ocl_select_v##N##i##B, BUILTIN)
#define TC_RT_BIT_SCAN(op, N, B) TC_SYM_FN(__ocl_helper_##op##_v##N##u##B, BUILTIN)
#define TC_RT_BUILTINS                                      \
  TEXELCALL_WIDTH_CONVERSIONS(TC_RT_WIDTH_CONVERSION)       \
  TEXELCALL_NARROWINGS(TC_RT_NARROWING)                     \
  TEXELCALL_SELECTS(TC_RT_SELECT)                           \
  TEXELCALL_BIT_SCANS(TC_RT_BIT_SCAN)                       \
  TC_SYM_FN(__ocl_expand_mask_4x16, BUILTIN)                \
  TC_SYM_FN(__ocl_wpipe2ptr, BUILTIN)                       \
  TC_SYM_FN(__ocl_rpipe2ptr, BUILTIN)                       \
  TC_SYM_FN(__translate_sampler_initializer, BUILTIN)

// ---- constant objects ---------------------------------------------------------
#define TC_RT_CONSTANT(TYPE, NAME) TC_SYM_OBJ(NAME, CONSTANT)
#define TC_RT_CONSTANTS TEXELCALL_CONSTANT_OBJECTS(TC_RT_CONSTANT)

#define TC_RUNTIME_SYMBOLS \
  TC_RT_CONTRACT           \
  TC_RT_CONSTANTS          \
  TC_RT_TRANSLATORS        \
  TC_RT_DECODERS           \
  TC_RT_ENCODERS           \
  TC_RT_NEAREST            \
  TC_RT_LINEAR             \
  TC_RT_VECTORISED         \
  TC_RT_BUILTINS

#endif
