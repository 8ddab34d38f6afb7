// Maths kernels for the value test: m_<name>_<type>(a, b, c, out, out2,
// count, width) runs count elements (a multiple of 48) through the built-in
// at the given vector width; out2 receives what the pointer forms store.
// Stamped from the library's lists of functions, types and widths.
#include "cl_builtins/cl_lists.h"

#include "kernel_io.h"

#define M_TYPE(F, name, shape) KERNEL_N(name, F, shape)
#define KERNEL_N(name, F, shape) KERNEL_D(name, F, shape)
#define KERNEL_D(name, F, shape) \
  void m_##name##_##F(const __global F *a, const __global F *b, const __global F *c, __global F *out, \
                      __global F *out2, int count, int width) {                                     \
    switch (width) { TC_CL_WIDTHS(CASE_##shape, F, name) }                                         \
  }
#define CASE_UNARY(w, n, F, name) case n: for (int i = 0; i < count; i += n) STORE(F, n, out, i, name(LOAD(F, n, a, i))); break;
#define CASE_BINARY(w, n, F, name) case n: for (int i = 0; i < count; i += n) STORE(F, n, out, i, name(LOAD(F, n, a, i), LOAD(F, n, b, i))); break;
#define CASE_TERNARY(w, n, F, name) case n: for (int i = 0; i < count; i += n) STORE(F, n, out, i, name(LOAD(F, n, a, i), LOAD(F, n, b, i), LOAD(F, n, c, i))); break;
#define CASE_INT_ARG(w, n, F, name) case n: for (int i = 0; i < count; i += n) STORE(F, n, out, i, name(LOAD(F, n, a, i), LOAD(int, n, (const __global int *)b, i))); break;
#define CASE_POINTER(w, n, F, name) case n: for (int i = 0; i < count; i += n) { F##w s; STORE(F, n, out, i, name(LOAD(F, n, a, i), &s)); STORE(F, n, out2, i, s); } break;
#define CASE_FREXP(w, n, F, name) case n: for (int i = 0; i < count; i += n) { int##w e; STORE(F, n, out, i, name(LOAD(F, n, a, i), &e)); STORE(int, n, (__global int *)out2, i, e); } break;
#define M_SHAPE(name, shape) TC_CL_FLOAT_TYPES(M_TYPE, name, shape)

TC_CL_MATH_UNARY(M_SHAPE, UNARY)
TC_CL_MATH_BINARY(M_SHAPE, BINARY)
TC_CL_MATH_TERNARY(M_SHAPE, TERNARY)
TC_CL_MATH_INT_ARG(M_SHAPE, INT_ARG)
TC_CL_MATH_POINTER(M_SHAPE, POINTER)
M_SHAPE(frexp, FREXP)

#define N_UNARY(name, prefix) KERNEL_N(prefix##name, float, UNARY)
#define N_BINARY(name, prefix) KERNEL_N(prefix##name, float, BINARY)
#define N_PREFIX(prefix, ...) TC_CL_NATIVE_UNARY(N_UNARY, prefix) TC_CL_NATIVE_BINARY(N_BINARY, prefix)
TC_CL_NATIVE_PREFIXES(N_PREFIX)
