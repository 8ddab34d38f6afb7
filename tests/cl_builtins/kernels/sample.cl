// Every float maths, common and relational function and every float/int
// conversion of the lists on a sample of inputs, for texelcall-run and PoCL
// alike: work-item i stores function k's result of (a[i], b[i], c[i]) at
// out[k * n + i], in the order of the lists (test_cl_run.cpp reads them in
// the same order). Integer functions work on the inputs' bits.
#include "cl_builtins/cl_lists.h"

#define F1(name, ...) out[k++ * n + i] = name(x);
#define F2(name, ...) out[k++ * n + i] = name(x, y);
#define F3(name, ...) out[k++ * n + i] = name(x, y, z);
#define N1(name, prefix) out[k++ * n + i] = prefix##name(x);
#define N2(name, prefix) out[k++ * n + i] = prefix##name(x, y);
#define NP(prefix, ...) TC_CL_NATIVE_UNARY(N1, prefix) TC_CL_NATIVE_BINARY(N2, prefix)
#define R1(name, ...) out[k++ * n + i] = (float)name(x);
#define R2(name, ...) out[k++ * n + i] = (float)name(x, y);
#define I2(name, ...) out[k++ * n + i] = as_float(name(xi, yi));
#define I3(name, ...) out[k++ * n + i] = as_float(name(xi, yi, zi));
#define CONV_TO_INT(rsuffix, mode, ssuffix, sat, ...) out[k++ * n + i] = as_float(convert_int##ssuffix##rsuffix(x));
#define CONV_SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(CONV_TO_INT, ssuffix, sat)
#define CONV_TO_FLOAT(rsuffix, mode, ...) out[k++ * n + i] = convert_float##rsuffix(xi);

__kernel void sample(__global const float *a, __global const float *b, __global const float *c,
                     __global float *out, int n) {
  const int i = get_global_id(0);
  const float x = a[i], y = b[i], z = c[i];
  const int xi = as_int(x), yi = as_int(y), zi = as_int(z);
  int k = 0;
  TC_CL_MATH_UNARY(F1)
  TC_CL_MATH_BINARY(F2)
  TC_CL_MATH_TERNARY(F3)
  TC_CL_NATIVE_PREFIXES(NP)
  TC_CL_COMMON_UNARY(F1)
  TC_CL_COMMON_BINARY(F2)
  TC_CL_COMMON_TERNARY(F3)
  TC_CL_RELATIONAL_UNARY(R1)
  TC_CL_RELATIONAL_BINARY(R2)
  TC_CL_INTEGER_BINARY(I2)
  TC_CL_INTEGER_TERNARY(I3)
  TC_CL_SATURATIONS(CONV_SAT)
  TC_CL_ROUNDINGS(CONV_TO_FLOAT)
  // The pointer forms and pown, ldexp with the integer taken from b.
  float s;
  out[k++ * n + i] = sincos(x, &s);
  out[k++ * n + i] = s;
  out[k++ * n + i] = fract(x, &s);
  out[k++ * n + i] = s;
  out[k++ * n + i] = modf(x, &s);
  out[k++ * n + i] = s;
  int e;
  out[k++ * n + i] = frexp(x, &e);
  out[k++ * n + i] = (float)e;
  out[k++ * n + i] = pown(x, (int)y % 40);
  out[k++ * n + i] = ldexp(x, (int)y % 300);
  // Geometric functions of the four-lane vector at a[i & ~3].
  const float4 p = vload4(i >> 2, a), q = vload4(i >> 2, b);
  out[k++ * n + i] = dot(p, q);
  out[k++ * n + i] = length(p);
  out[k++ * n + i] = distance(p, q);
  out[k++ * n + i] = normalize(p)[i & 3];
  out[k++ * n + i] = cross(p, q)[i & 3];
}
