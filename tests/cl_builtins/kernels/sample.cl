// Every maths, common and relational function, integer function and
// conversion of the lists on a sample of inputs, for texelcall-run and PoCL
// alike: sample_float and sample_double; work-item i stores function k's
// result of (a[i], b[i], c[i]) at out[k * n + i], in the order of the lists
// (test_cl_run.cpp reads them in the same order). Integer functions (of int
// for float, of long for double) work on the inputs' bits.
#include "cl_builtins/cl_lists.h"

#define F1(name, ...) out[k++ * n + i] = name(x);
#define F2(name, ...) out[k++ * n + i] = name(x, y);
#define F3(name, ...) out[k++ * n + i] = name(x, y, z);
#define N1(name, prefix) out[k++ * n + i] = prefix##name(x);
#define N2(name, prefix) out[k++ * n + i] = prefix##name(x, y);
#define NP(prefix, ...) TC_CL_NATIVE_UNARY(N1, prefix) TC_CL_NATIVE_BINARY(N2, prefix)
#define NATIVE_float TC_CL_NATIVE_PREFIXES(NP)
#define NATIVE_double
#define R1(name, ...) out[k++ * n + i] = name(x);
#define R2(name, ...) out[k++ * n + i] = name(x, y);
#define I2(name, F, I) out[k++ * n + i] = as_##F(name(xi, yi));
#define I3(name, F, I) out[k++ * n + i] = as_##F(name(xi, yi, zi));
#define CONV_TO_INT(rsuffix, mode, ssuffix, sat, F, I) out[k++ * n + i] = as_##F(convert_##I##ssuffix##rsuffix(x));
#define CONV_SAT(ssuffix, sat, F, I) TC_CL_ROUNDINGS(CONV_TO_INT, ssuffix, sat, F, I)
#define CONV_TO_FLOAT(rsuffix, mode, F, I) out[k++ * n + i] = convert_##F##rsuffix(xi);

#define SAMPLE(F, I)                                                                          \
  __kernel void sample_##F(__global const F *a, __global const F *b, __global const F *c,      \
                           __global F *out, int n) {                                           \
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
    out[k++ * n + i] = sincos(x, &s);                                                          \
    out[k++ * n + i] = s;                                                                      \
    out[k++ * n + i] = fract(x, &s);                                                           \
    out[k++ * n + i] = s;                                                                      \
    out[k++ * n + i] = modf(x, &s);                                                            \
    out[k++ * n + i] = s;                                                                      \
    int e;                                                                                     \
    out[k++ * n + i] = frexp(x, &e);                                                           \
    out[k++ * n + i] = (F)e;                                                                   \
    out[k++ * n + i] = pown(x, (int)y % 40);                                                   \
    out[k++ * n + i] = ldexp(x, (int)y % 300);                                                 \
    /* Geometric functions of the four-lane vector at a[i & ~3]. */                            \
    const F##4 p = vload4(i >> 2, a), q = vload4(i >> 2, b);                                   \
    out[k++ * n + i] = dot(p, q);                                                              \
    out[k++ * n + i] = length(p);                                                              \
    out[k++ * n + i] = distance(p, q);                                                         \
    out[k++ * n + i] = normalize(p)[i & 3];                                                    \
    out[k++ * n + i] = cross(p, q)[i & 3];                                                     \
  }
SAMPLE(float, int)
SAMPLE(double, long)
