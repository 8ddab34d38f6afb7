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

// ---- constant objects ---------------------------------------------------------
#define TC_RT_CONSTANT(TYPE, NAME) TC_SYM_OBJ(NAME, CONSTANT)
#define TC_RT_CONSTANTS TEXELCALL_CONSTANT_OBJECTS(TC_RT_CONSTANT)

#define TC_RUNTIME_SYMBOLS \
  TC_RT_CONTRACT           \
  TC_RT_CONSTANTS          \
  TC_RT_DECODERS           \
  TC_RT_NEAREST

#endif
