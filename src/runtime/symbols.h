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
// The list receives the macro by name and applies it to its entries. TC_SYM_FN is looked up when
// the whole list is expanded, not here, so a user may include this header first, define the
// TC_SYM_ macros later, and expand the list again under other definitions.
#define TC_RT_CONTRACT TEXELCALL_CONTRACT_FUNCTIONS(TC_RT_CONTRACT_FN)

// ---- decoders -----------------------------------------------------------------
#define TC_RT_LOAD_PIXEL(O, T, RET, LIN, SOA) TC_SYM_FN(load_pixel_##O##_##T, DECODER)
// Has two parameters where TC_RT_LOAD_PIXEL has five, because TEXELCALL_VALUE_FORMATS hands over
// only an order and a type. The pair RGBA, FLOAT would give load_value_RGBA_FLOAT.
#define TC_RT_LOAD_VALUE(O, T) TC_SYM_FN(load_value_##O##_##T, DECODER)
// The family mixes kinds: its last entry is data and goes through TC_SYM_OBJ, so FAMILY alone does
// not tell a user whether an entry can be called.
#define TC_RT_DECODERS                        \
  TEXELCALL_FORMATS(TC_RT_LOAD_PIXEL)         \
  TEXELCALL_VALUE_FORMATS(TC_RT_LOAD_VALUE)   \
  TC_SYM_FN(luminance_post_process, DECODER)  \
  TC_SYM_OBJ(read_imagef_sRGBA_UNORM_INT8_LUT, DECODER)

// ---- nearest readers ----------------------------------------------------------
#define TC_RT_NEAREST_READ(O, T, RET, LIN, SOA)          \
  TC_SYM_FN(read_sample_NEAREST_CLAMP_##O##_##T, NEAREST) \
  TC_SYM_FN(read_sample_NEAREST_NO_CLAMP_##O##_##T, NEAREST)
// Each format gives two names, so RGBA, FLOAT would give read_sample_NEAREST_CLAMP_RGBA_FLOAT and
// read_sample_NEAREST_NO_CLAMP_RGBA_FLOAT. LIN and SOA are ignored, so a format without linear or
// vectorised readers is still listed here.
#define TC_RT_NEAREST                    \
  TEXELCALL_FORMATS(TC_RT_NEAREST_READ)  \
  TC_SYM_FN(isOutOfBoundsInt, NEAREST)   \
  TC_SYM_FN(extract_pixel_pointer_quad, NEAREST)

// ---- translators --------------------------------------------------------------
#define TC_RT_TRANSLATOR(A, N)                                      \
  TC_SYM_FN(trans_coord_float_##A##_##N##_NEAREST, TRANSLATOR)       \
  TC_SYM_FN(trans_coord_float_float_##A##_##N##_NEAREST, TRANSLATOR) \
  TC_SYM_FN(trans_coord_float_float_##A##_##N##_LINEAR, TRANSLATOR)
// Each pair from the list gives three names, not four: LINEAR exists only in the float_float form.
// The four helpers after the list carry no mode in their names, so they are written once, outside
// the per-pair macro.
#define TC_RT_TRANSLATORS                       \
  TEXELCALL_TRANSLATORS(TC_RT_TRANSLATOR)       \
  TC_SYM_FN(ProjectNearest, TRANSLATOR)         \
  TC_SYM_FN(ProjectToEdgeInt, TRANSLATOR)       \
  TC_SYM_FN(Unnormalize, TRANSLATOR)            \
  TC_SYM_FN(frac, TRANSLATOR)

// ---- encoders -----------------------------------------------------------------
#define TC_RT_WRITE_SAMPLE(O, T, RET, LIN, SOA) TC_SYM_FN(write_sample_##O##_##T, ENCODER)
// The per-format macro uses only O and T, but it must accept all five columns because
// TEXELCALL_FORMATS passes the whole row to the macro it is given.
#define TC_RT_ENCODERS                      \
  TEXELCALL_FORMATS(TC_RT_WRITE_SAMPLE)     \
  TC_SYM_FN(cvt_to_norm, ENCODER)

// ---- linear filtering ---------------------------------------------------------
#define TC_RT_LINEAR_DIM(O, T, D)                                \
  TC_SYM_FN(read_sample_LINEAR##D##D_CLAMP_##O##_##T, LINEAR)    \
  TC_SYM_FN(read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, LINEAR)
// A format whose LIN is set gets six readers: three dimensions, each with and without the border
// test. In LINEAR##D##D_CLAMP_ only the first D is the parameter; the second belongs to the longer
// token D_CLAMP_ and stays as written, so D = 2 gives LINEAR2D_CLAMP_.
#define TC_RT_LINEAR_READ(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(LIN, TC_RT_LINEAR_DIM(O, T, 1) TC_RT_LINEAR_DIM(O, T, 2) TC_RT_LINEAR_DIM(O, T, 3))
// The SampleImage helpers have no order or type in their names. They stay outside the format list,
// since stamping them per format would repeat the same symbol.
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
// A format whose SOA is set gets two readers and a writer per width. O and T are passed on here as
// plain arguments, not pasted, so the preprocessor expands them first: a macro named like an order
// or a type, if defined where the list is expanded, would change the symbol names.
#define TC_RT_SOA_FORMAT(O, T, RET, LIN, SOA) TEXELCALL_IF(SOA, TEXELCALL_SOA_WIDTHS(TC_RT_SOA_ACCESS, O, T))
// The fourth parameter absorbs the empty argument left by the trailing comma in TC_RT_VECTORISED's
// call, in the place where TC_RT_SOA_ACCESS receives O and T. The name holds no format, so there
// is one symbol per width.
#define TC_RT_SOA_STUB(N, I, U, unused) TC_SYM_FN(soa##N##_read_sample_UNDEFINED_QUAD_INT, VECTORISED)

// The building blocks are C++ overloads: their Itanium-mangled linker names
// and demangled signatures (binutils' spelling), written out. The export test
// builds the same signatures from the naming rules and finds them in the
// archive; the lookup test demangles each name to its signature.
#define TC_RT_PTRS_4(T) T, T, T, T
// Builds the longer parameter lists by doubling, so the number of pointers cannot drift from the
// width in the macro's name.
#define TC_RT_PTRS_8(T) TC_RT_PTRS_4(T), TC_RT_PTRS_4(T)
// The type macros reach this by pasting TC_RT_PTRS_ with N, so a further width needs a list macro
// with exactly that number in its name.
#define TC_RT_PTRS_16(T) TC_RT_PTRS_8(T), TC_RT_PTRS_8(T)
// With int4 and ro this is a function taking (ocl_image2d_ro, int4, int4) and returning int4.
// Itanium names of ordinary functions leave out the return type, so a wrong one here would not
// show in the linker name. The number after _Z is the length of the source name: 22 for
// soa4_isInsideBoundsInt, 23 for the soa16_ form.
#define TC_RT_BOUNDS_TYPE(I, ACC) (I(*)(ocl_image2d_##ACC, I, I))
// N must be the lane count of I: after the base pointer comes one unsigned char** output per lane.
// For 4 lanes the mangled tail PhPS1_S2_S2_S2_ reads as the base pointer (Ph, later S1_), the
// first output (PS1_, later S2_) and three repeats of it. A wider form needs one S2_ more for each
// added lane.
#define TC_RT_ADDRESSES_TYPE(N, I, ACC) \
  (void (*)(ocl_image2d_##ACC, I, I, unsigned char*, TC_RT_PTRS_##N(unsigned char**)))
// One source pointer per lane, then four outputs, one vector per channel whatever the width. For 4
// lanes, PhS_S_S_ is the four sources and PDv4_jS1_S1_S1_ the four outputs, so only the S_ run
// grows with N.
#define TC_RT_LOAD_TYPE(N, U) (void (*)(TC_RT_PTRS_##N(unsigned char*), U*, U*, U*, U*))
#define TC_RT_LOAD_OOB_TYPE(N, I, U) (void (*)(I, TC_RT_PTRS_##N(unsigned char*), U*, U*, U*, U*))
// clang-format off
#define TC_RT_SOA_OVERLOADS \
  TC_SYM_CXX("_Z22soa4_isInsideBoundsInt14ocl_image2d_roDv4_iS0_",\
             "soa4_isInsideBoundsInt(ocl_image2d_ro, int __vector(4), int __vector(4))",\
             TC_RT_BOUNDS_TYPE(int4, ro), soa4_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z22soa4_isInsideBoundsInt14ocl_image2d_woDv4_iS0_",\
             "soa4_isInsideBoundsInt(ocl_image2d_wo, int __vector(4), int __vector(4))",\
             TC_RT_BOUNDS_TYPE(int4, wo), soa4_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z22soa4_isInsideBoundsInt14ocl_image2d_rwDv4_iS0_",\
             "soa4_isInsideBoundsInt(ocl_image2d_rw, int __vector(4), int __vector(4))",\
             TC_RT_BOUNDS_TYPE(int4, rw), soa4_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z31soa4_extract_pixel_pointer_quad14ocl_image2d_roDv4_iS0_PhPS1_S2_S2_S2_",\
             "soa4_extract_pixel_pointer_quad(ocl_image2d_ro, int __vector(4), int __vector(4), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(4, int4, ro), soa4_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z31soa4_extract_pixel_pointer_quad14ocl_image2d_rwDv4_iS0_PhPS1_S2_S2_S2_",\
             "soa4_extract_pixel_pointer_quad(ocl_image2d_rw, int __vector(4), int __vector(4), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(4, int4, rw), soa4_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z34soa4_load_pixel_RGBA_UNSIGNED_INT8PhS_S_S_PDv4_jS1_S1_S1_",\
             "soa4_load_pixel_RGBA_UNSIGNED_INT8(unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(4)*, unsigned int __vector(4)*, unsigned int __vector(4)*, unsigned int __vector(4)*)",\
             TC_RT_LOAD_TYPE(4, uint4), soa4_load_pixel_RGBA_UNSIGNED_INT8, VECTORISED) \
  TC_SYM_CXX("_Z38soa4_load_pixel_RGBA_UNSIGNED_INT8_oobDv4_iPhS0_S0_S0_PDv4_jS2_S2_S2_",\
             "soa4_load_pixel_RGBA_UNSIGNED_INT8_oob(int __vector(4), unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(4)*, unsigned int __vector(4)*, unsigned int __vector(4)*, unsigned int __vector(4)*)",\
             TC_RT_LOAD_OOB_TYPE(4, int4, uint4), soa4_load_pixel_RGBA_UNSIGNED_INT8_oob, VECTORISED) \
  TC_SYM_CXX("_Z22soa8_isInsideBoundsInt14ocl_image2d_roDv8_iS0_",\
             "soa8_isInsideBoundsInt(ocl_image2d_ro, int __vector(8), int __vector(8))",\
             TC_RT_BOUNDS_TYPE(int8, ro), soa8_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z22soa8_isInsideBoundsInt14ocl_image2d_woDv8_iS0_",\
             "soa8_isInsideBoundsInt(ocl_image2d_wo, int __vector(8), int __vector(8))",\
             TC_RT_BOUNDS_TYPE(int8, wo), soa8_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z22soa8_isInsideBoundsInt14ocl_image2d_rwDv8_iS0_",\
             "soa8_isInsideBoundsInt(ocl_image2d_rw, int __vector(8), int __vector(8))",\
             TC_RT_BOUNDS_TYPE(int8, rw), soa8_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z31soa8_extract_pixel_pointer_quad14ocl_image2d_roDv8_iS0_PhPS1_S2_S2_S2_S2_S2_S2_S2_",\
             "soa8_extract_pixel_pointer_quad(ocl_image2d_ro, int __vector(8), int __vector(8), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(8, int8, ro), soa8_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z31soa8_extract_pixel_pointer_quad14ocl_image2d_rwDv8_iS0_PhPS1_S2_S2_S2_S2_S2_S2_S2_",\
             "soa8_extract_pixel_pointer_quad(ocl_image2d_rw, int __vector(8), int __vector(8), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(8, int8, rw), soa8_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z34soa8_load_pixel_RGBA_UNSIGNED_INT8PhS_S_S_S_S_S_S_PDv8_jS1_S1_S1_",\
             "soa8_load_pixel_RGBA_UNSIGNED_INT8(unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(8)*, unsigned int __vector(8)*, unsigned int __vector(8)*, unsigned int __vector(8)*)",\
             TC_RT_LOAD_TYPE(8, uint8), soa8_load_pixel_RGBA_UNSIGNED_INT8, VECTORISED) \
  TC_SYM_CXX("_Z38soa8_load_pixel_RGBA_UNSIGNED_INT8_oobDv8_iPhS0_S0_S0_S0_S0_S0_S0_PDv8_jS2_S2_S2_",\
             "soa8_load_pixel_RGBA_UNSIGNED_INT8_oob(int __vector(8), unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(8)*, unsigned int __vector(8)*, unsigned int __vector(8)*, unsigned int __vector(8)*)",\
             TC_RT_LOAD_OOB_TYPE(8, int8, uint8), soa8_load_pixel_RGBA_UNSIGNED_INT8_oob, VECTORISED) \
  TC_SYM_CXX("_Z23soa16_isInsideBoundsInt14ocl_image2d_roDv16_iS0_",\
             "soa16_isInsideBoundsInt(ocl_image2d_ro, int __vector(16), int __vector(16))",\
             TC_RT_BOUNDS_TYPE(int16, ro), soa16_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z23soa16_isInsideBoundsInt14ocl_image2d_woDv16_iS0_",\
             "soa16_isInsideBoundsInt(ocl_image2d_wo, int __vector(16), int __vector(16))",\
             TC_RT_BOUNDS_TYPE(int16, wo), soa16_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z23soa16_isInsideBoundsInt14ocl_image2d_rwDv16_iS0_",\
             "soa16_isInsideBoundsInt(ocl_image2d_rw, int __vector(16), int __vector(16))",\
             TC_RT_BOUNDS_TYPE(int16, rw), soa16_isInsideBoundsInt, VECTORISED) \
  TC_SYM_CXX("_Z32soa16_extract_pixel_pointer_quad14ocl_image2d_roDv16_iS0_PhPS1_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_",\
             "soa16_extract_pixel_pointer_quad(ocl_image2d_ro, int __vector(16), int __vector(16), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(16, int16, ro), soa16_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z32soa16_extract_pixel_pointer_quad14ocl_image2d_rwDv16_iS0_PhPS1_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_",\
             "soa16_extract_pixel_pointer_quad(ocl_image2d_rw, int __vector(16), int __vector(16), unsigned char*, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**, unsigned char**)",\
             TC_RT_ADDRESSES_TYPE(16, int16, rw), soa16_extract_pixel_pointer_quad, VECTORISED) \
  TC_SYM_CXX("_Z35soa16_load_pixel_RGBA_UNSIGNED_INT8PhS_S_S_S_S_S_S_S_S_S_S_S_S_S_S_PDv16_jS1_S1_S1_",\
             "soa16_load_pixel_RGBA_UNSIGNED_INT8(unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(16)*, unsigned int __vector(16)*, unsigned int __vector(16)*, unsigned int __vector(16)*)",\
             TC_RT_LOAD_TYPE(16, uint16), soa16_load_pixel_RGBA_UNSIGNED_INT8, VECTORISED) \
  TC_SYM_CXX("_Z39soa16_load_pixel_RGBA_UNSIGNED_INT8_oobDv16_iPhS0_S0_S0_S0_S0_S0_S0_S0_S0_S0_S0_S0_S0_S0_S0_PDv16_jS2_S2_S2_",\
             "soa16_load_pixel_RGBA_UNSIGNED_INT8_oob(int __vector(16), unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned char*, unsigned int __vector(16)*, unsigned int __vector(16)*, unsigned int __vector(16)*, unsigned int __vector(16)*)",\
             TC_RT_LOAD_OOB_TYPE(16, int16, uint16), soa16_load_pixel_RGBA_UNSIGNED_INT8_oob, VECTORISED)
// clang-format on

// The sampled reads, per format, configuration and width.
#define TC_RT_SAMPLE_NEAREST(N, A, NORM, O, T) TC_SYM_FN(soa##N##_sample_NEAREST_##A##_##NORM##_##O##_##T, VECTORISED)
// The parameter order must match what TEXELCALL_SAMPLE_WIDTHS passes. The arguments are only
// pasted, so a swapped pair would still preprocess and would surface later as a symbol that does
// not exist.
#define TC_RT_SAMPLE_LINEAR(N, A, NORM, O, T) TC_SYM_FN(soa##N##_sample_LINEAR_##A##_##NORM##_##O##_##T, VECTORISED)
// Adapts one list to another: TEXELCALL_SAMPLERS supplies A and NORM and forwards O and T, and
// TEXELCALL_SAMPLE_WIDTHS then puts N in front of them for the naming macro.
#define TC_RT_SAMPLE_NEAREST_WIDTHS(A, NORM, O, T) TEXELCALL_SAMPLE_WIDTHS(TC_RT_SAMPLE_NEAREST, A, NORM, O, T)
// This stage is needed because the two lists are nested. A macro is not expanded again inside its
// own expansion, so each nesting level must use a list macro of a different name.
#define TC_RT_SAMPLE_LINEAR_WIDTHS(A, NORM, O, T) TEXELCALL_SAMPLE_WIDTHS(TC_RT_SAMPLE_LINEAR, A, NORM, O, T)
// Nearest reads are listed for every format, linear ones only where LIN is set. SOA is not
// consulted, so a format without the plain vectorised accesses of TC_RT_SOA_FORMAT still has
// sampled reads.
#define TC_RT_SAMPLE_FORMAT(O, T, RET, LIN, SOA)                 \
  TEXELCALL_SAMPLERS(TC_RT_SAMPLE_NEAREST_WIDTHS, O, T)          \
  TEXELCALL_IF(LIN, TEXELCALL_SAMPLERS(TC_RT_SAMPLE_LINEAR_WIDTHS, O, T))

// TEXELCALL_FORMATS appears twice in sequence, not nested, so both uses expand; the plain accesses
// of all formats come before the first sampled read. This is the one family that uses TC_SYM_CXX.
#define TC_RT_VECTORISED                          \
  TEXELCALL_FORMATS(TC_RT_SOA_FORMAT)             \
  TEXELCALL_FORMATS(TC_RT_SAMPLE_FORMAT)          \
  TEXELCALL_SOA_WIDTHS(TC_RT_SOA_STUB, )          \
  TC_RT_SOA_OVERLOADS

// ---- compiler built-ins ---------------------------------------------------------
#define TC_RT_WIDTH_CONVERSION(op, N, A, B) TC_SYM_FN(__ocl_##op##_v##N##i##A##_v##N##i##B, BUILTIN)
// S is pasted after both type names, so an S of 4 gives __ocl_trunc_double4_float4 and an empty S
// gives __ocl_trunc_double_float. N is accepted because the list passes it, but the name does not
// use it.
#define TC_RT_NARROWING(S, N) TC_SYM_FN(__ocl_trunc_double##S##_float##S, BUILTIN)
// N = 8 and B = 32 give __ocl_select_v8i32.
#define TC_RT_SELECT(N, B) TC_SYM_FN(__ocl_select_v##N##i##B, BUILTIN)
// The element letter is u here, where the selects and width conversions have i: N = 8 and B = 32
// end the name in _v8u32.
#define TC_RT_BIT_SCAN(op, N, B) TC_SYM_FN(__ocl_helper_##op##_v##N##u##B, BUILTIN)
// The four names after the lists follow no pattern and come from no list, so adding or removing
// such a function means editing this macro by hand.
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
// The object's type is dropped, since TC_SYM_OBJ has no place for it. A user that needs the type
// must get it from the object's declaration.
#define TC_RT_CONSTANTS TEXELCALL_CONSTANT_OBJECTS(TC_RT_CONSTANT)

// Entries follow each other with no separator, so the TC_SYM_ definitions must supply their own
// comma or semicolon. All three must be defined, if only as empty, or their calls stay in the
// output as plain text. The order of the families here is the order of the rows in a table stamped
// from the list, and it differs from the order of the sections above. A new family's macro has no
// effect until it is added here.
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
