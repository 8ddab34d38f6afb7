// Every maths, common and relational function, integer function and
// conversion of the lists on a sample of inputs, for texelcall-run and PoCL
// alike: sample_float and sample_double; work-item i stores function k's
// result of (a[i], b[i], c[i]) at out[k * n + i], in the order of the lists
// (test_cl_run.cpp reads them in the same order). Integer functions (of int
// for float, of long for double) work on the inputs' bits.
#include "cl_builtins/cl_lists.h"

// Result k of work-item i, written only within the `rows` rows the host
// expects; the row after them receives the number of results, which the
// host checks against its own list.
#define PUT(v) { if (k < rows) out[k * n + i] = (v); ++k; }
#define F1(name, ...) PUT(name(x));
#define F2(name, ...) PUT(name(x, y));
#define F3(name, ...) PUT(name(x, y, z));
#define N1(name, prefix) PUT(prefix##name(x));
#define N2(name, prefix) PUT(prefix##name(x, y));
#define NP(prefix, ...) TC_CL_NATIVE_UNARY(N1, prefix) TC_CL_NATIVE_BINARY(N2, prefix)
#define NATIVE_float TC_CL_NATIVE_PREFIXES(NP)
#define NATIVE_double
#define R1(name, ...) PUT(name(x));
#define R2(name, ...) PUT(name(x, y));
#define I2(name, F, I) PUT(as_##F(name(xi, yi)));
#define I3(name, F, I) PUT(as_##F(name(xi, yi, zi)));
#define CONV_TO_INT(rsuffix, mode, ssuffix, sat, F, I) PUT(as_##F(convert_##I##ssuffix##rsuffix(x)));
#define CONV_SAT(ssuffix, sat, F, I) TC_CL_ROUNDINGS(CONV_TO_INT, ssuffix, sat, F, I)
#define CONV_TO_FLOAT(rsuffix, mode, F, I) PUT(convert_##F##rsuffix(xi));

#define I1(name, F, I) PUT(as_##F(name(xi)));
// mul24 and mad24 (int only) on operands within 24 bits, where OpenCL C
// defines them; upsample of the halves of the integer type.
#define INT24_float                                                                           \
  PUT(as_float(mul24((xi << 8) >> 8, (yi << 8) >> 8)));                         \
  PUT(as_float(mad24((xi << 8) >> 8, (yi << 8) >> 8, zi)));
#define INT24_double
#define UPSAMPLE_float upsample((short)xi, (ushort)yi)
#define UPSAMPLE_double upsample((int)xi, (uint)yi)
#define FAST_float                                                                            \
  PUT(fast_length(p));                                                          \
  PUT(fast_distance(p, q));                                                     \
  PUT(fast_normalize(p)[i & 3]);
#define FAST_double

#define SAMPLE(F, I)                                                                          \
  __kernel void sample_##F(__global const F *a, __global const F *b, __global const F *c,      \
                           __global F *out, int n, int rows) {                                 \
    const int i = get_global_id(0);                                                            \
    const F x = a[i], y = b[i], z = c[i];                                                      \
    const I xi = as_##I(x), yi = as_##I(y), zi = as_##I(z);                                    \
    int k = 0;                                                                                 \
    TC_CL_MATH_UNARY(F1)                                                                       \
    TC_CL_MATH_BINARY(F2)                                                                      \
    TC_CL_MATH_TERNARY(F3)                                                                     \
    NATIVE_##F                                                                                 \
    TC_CL_COMMON_UNARY(F1)                                                                     \
    TC_CL_COMMON_BINARY(F2)                                                                    \
    TC_CL_COMMON_TERNARY(F3)                                                                   \
    TC_CL_RELATIONAL_UNARY(R1)                                                                 \
    TC_CL_RELATIONAL_BINARY(R2)                                                                \
    TC_CL_INTEGER_BINARY(I2, F, I)                                                             \
    TC_CL_INTEGER_TERNARY(I3, F, I)                                                            \
    TC_CL_SATURATIONS(CONV_SAT, F, I)                                                          \
    TC_CL_ROUNDINGS(CONV_TO_FLOAT, F, I)                                                       \
    /* The pointer forms, and pown and ldexp with the integer from b. */                       \
    F s;                                                                                       \
    PUT(sincos(x, &s));                                                          \
    PUT(s);                                                                      \
    PUT(fract(x, &s));                                                           \
    PUT(s);                                                                      \
    PUT(modf(x, &s));                                                            \
    PUT(s);                                                                      \
    int e;                                                                                     \
    PUT(frexp(x, &e));                                                           \
    PUT((F)e);                                                                   \
    PUT(pown(x, (int)y % 40));                                                   \
    PUT(ldexp(x, (int)y % 300));                                                 \
    /* Geometric functions of the four-lane vector at a[i & ~3]. */                            \
    const F##4 p = vload4(i >> 2, a), q = vload4(i >> 2, b);                                   \
    PUT(dot(p, q));                                                              \
    PUT(length(p));                                                              \
    PUT(distance(p, q));                                                         \
    PUT(normalize(p)[i & 3]);                                                    \
    PUT(cross(p, q)[i & 3]);                                                     \
    FAST_##F                                                                                   \
    /* The other integer and relational functions. */                                          \
    TC_CL_INTEGER_UNARY(I1, F, I)                                                              \
    PUT(as_##F(abs(xi)));                                                        \
    PUT(as_##F(abs_diff(xi, yi)));                                               \
    INT24_##F                                                                                  \
    PUT(as_##F(UPSAMPLE_##F));                                                   \
    PUT((F)any(xi));                                                             \
    PUT((F)all(xi));                                                             \
    PUT(select(x, y, xi));                                                       \
    PUT(bitselect(x, y, z));                                                     \
    out[rows * n + i] = (F)k;                                                                  \
  }
SAMPLE(float, int)
SAMPLE(double, long)
