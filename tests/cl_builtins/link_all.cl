// Calls every built-in of the lists in every overload, stamped from the
// library's own lists: linking this file against the archive leaves no name
// unresolved only if the archive defines each overload under the name clang
// gives its declaration here.
#include "cl_builtins/cl_lists.h"

#define IN(T) (*(const __global T *)in)
#define OUT(T) (*(__global T *)out)

// Conversions.
#define CONV_ONE(rsuffix, mode, ssuffix, sat, wsuffix, n, S, D) \
  OUT(D##wsuffix) = convert_##D##wsuffix##ssuffix##rsuffix(IN(S##wsuffix));
#define CONV_SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(CONV_ONE, ssuffix, sat, __VA_ARGS__)
#define CONV_TO_INT(wsuffix, n, S, D) TC_CL_SATURATIONS(CONV_SAT, wsuffix, n, S, D)
#define CONV_TO_FLOAT(wsuffix, n, S, D) CONV_SAT(, false, wsuffix, n, S, D)
#define CONV_FROM(S, D, kind) TC_CL_WIDTHS(CONV_TO_##kind, S, D)
#define CONV_TO(D, kind) TC_CL_DEFER(TC_CL_ALL_TYPES_I)()(CONV_FROM, D, kind)

void link_conversions(const __global uchar *in, __global uchar *out) {
  TC_CL_EXPAND(TC_CL_INTEGER_TYPES(CONV_TO, INT) TC_CL_FLOAT_TYPES(CONV_TO, FLOAT))
}

// Maths functions. A, B, C are inputs at three offsets; pointer forms store
// through a __global, a __local and a __private pointer.
#define A(T) (*(const __global T *)in)
#define B(T) (*(const __global T *)(in + 128))
#define C(T) (*(const __global T *)(in + 256))
#define M_UNARY_W(w, n, F, name) OUT(F##w) = name(A(F##w));
#define M_BINARY_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F##w));
#define M_BINARY_SCALAR_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F));
#define M_TERNARY_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F##w), C(F##w));
#define M_INT_ARG_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(int##w));
#define M_POINTER_SPACE(space, w, F, name) OUT(F##w) = name(A(F##w), (space F##w *)SPACE_PTR(space));
#define M_POINTER_W(w, n, F, name) TC_CL_STORE_SPACES(M_POINTER_SPACE, w, F, name)
#define M_FREXP_SPACE(space, w, F) OUT(F##w) = frexp(A(F##w), (space int##w *)SPACE_PTR(space));
#define M_FREXP_W(w, n, F) TC_CL_STORE_SPACES(M_FREXP_SPACE, w, F)
#define M_LDEXP_SCALAR_W(w, n, F) OUT(F##w) = ldexp(A(F##w), B(int));
#define SPACE_PTR(space) SPACE_PTR_##space
#define SPACE_PTR___global (out + 512)
#define SPACE_PTR___local loc
#define SPACE_PTR___private priv
#define M_TYPE(F, name, shape, widths) widths(M_##shape##_W, F, name)
#define M_SHAPE(name, shape, widths) TC_CL_FLOAT_TYPES(M_TYPE, name, shape, widths)
#define M_FREXP_T(F, ...) TC_CL_WIDTHS(M_FREXP_W, F)
#define M_LDEXP_T(F, ...) TC_CL_VECTOR_WIDTHS(M_LDEXP_SCALAR_W, F)
#define N_UNARY_W(w, n, name, prefix) OUT(float##w) = prefix##name(A(float##w));
#define N_BINARY_W(w, n, name, prefix) OUT(float##w) = prefix##name(A(float##w), B(float##w));
#define N_UNARY(name, prefix) TC_CL_WIDTHS(N_UNARY_W, name, prefix)
#define N_BINARY(name, prefix) TC_CL_WIDTHS(N_BINARY_W, name, prefix)
#define N_PREFIX(prefix, ...) TC_CL_NATIVE_UNARY(N_UNARY, prefix) TC_CL_NATIVE_BINARY(N_BINARY, prefix)

void link_maths(const __global uchar *in, __global uchar *out, __local uchar *loc) {
  double16 priv[2];
  TC_CL_MATH_UNARY(M_SHAPE, UNARY, TC_CL_WIDTHS)
  TC_CL_MATH_BINARY(M_SHAPE, BINARY, TC_CL_WIDTHS)
  TC_CL_MATH_BINARY_SCALAR(M_SHAPE, BINARY_SCALAR, TC_CL_VECTOR_WIDTHS)
  TC_CL_MATH_TERNARY(M_SHAPE, TERNARY, TC_CL_WIDTHS)
  TC_CL_MATH_INT_ARG(M_SHAPE, INT_ARG, TC_CL_WIDTHS)
  TC_CL_MATH_POINTER(M_SHAPE, POINTER, TC_CL_WIDTHS)
  TC_CL_FLOAT_TYPES(M_FREXP_T)
  TC_CL_FLOAT_TYPES(M_LDEXP_T)
  TC_CL_NATIVE_PREFIXES(N_PREFIX)
  OUT(double16) = priv[0];
}
