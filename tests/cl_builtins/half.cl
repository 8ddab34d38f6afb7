// vload_half / vstore_half and the conversions of half as kernels call
// them: each function converts
// `count` elements (a multiple of 48), n at a time, between the float or
// double array and the half array, through __global pointers;
// store_<type><mode>_<n> rounds by the mode, storea_ and loada_ are the
// aligned forms (3 halves at a stride of 4). The _local, _private and
// _constant functions go through the other address spaces.
// to_half_<S><mode>_<n> applies convert_half<n><mode> to S lanes,
// from_half_<D><sat><mode>_<n> convert_<D><n><sat><mode> to half lanes.
#include "cl_builtins/cl_lists.h"
#include "kernel_io.h"

#pragma OPENCL EXTENSION cl_khr_fp64 : enable
#pragma OPENCL EXTENSION cl_khr_fp16 : enable

#define VLOAD_(i, p) (p)[i]
#define VSTORE_(v, i, p) (p)[i] = (v)
#define VLOAD_2 vload2
#define VLOAD_3 vload3
#define VLOAD_4 vload4
#define VLOAD_8 vload8
#define VLOAD_16 vload16
#define VSTORE_2 vstore2
#define VSTORE_3 vstore3
#define VSTORE_4 vstore4
#define VSTORE_8 vstore8
#define VSTORE_16 vstore16
#define VLOAD(w) TC_CL_CAT(VLOAD_, w)
#define VSTORE(w) TC_CL_CAT(VSTORE_, w)

#define STORE_W(w, n, T, rsuffix)                                                               \
  void store_##T##rsuffix##_##n(const __global T *in, __global half *out, int count) {           \
    for (int i = 0; i < count / n; ++i) vstore_half##w##rsuffix(VLOAD(w)(i, in), i, out);        \
  }
#define STOREA_W(w, n, T, rsuffix)                                                              \
  void storea_##T##rsuffix##_##n(const __global T *in, __global half *out, int count) {          \
    for (int i = 0; i < count / n; ++i) vstorea_half##w##rsuffix(VLOAD(w)(i, in), i, out);       \
  }
#define STORE_MODE(rsuffix, mode, T) TC_CL_WIDTHS(STORE_W, T, rsuffix) TC_CL_VECTOR_WIDTHS(STOREA_W, T, rsuffix)
#define STORE_T(T, ...) TC_CL_ROUNDINGS(STORE_MODE, T)
TC_CL_FLOAT_TYPES(STORE_T)

#define LOAD_W(w, n, ...)                                                                        \
  void load_##n(const __global half *in, __global float *out, int count) {                       \
    for (int i = 0; i < count / n; ++i) VSTORE(w)(vload_half##w(i, in), i, out);                 \
  }
#define LOADA_W(w, n, ...)                                                                       \
  void loada_##n(const __global half *in, __global float *out, int count) {                      \
    for (int i = 0; i < count / n; ++i) VSTORE(w)(vloada_half##w(i, in), i, out);                \
  }
TC_CL_WIDTHS(LOAD_W)
TC_CL_VECTOR_WIDTHS(LOADA_W)

// Other address spaces, 4 at a time (count at most 64 here).
void load_local(__local half *in, __global float *out, int count) {
  for (int i = 0; i < count / 4; ++i) vstore4(vload_half4(i, in), i, out);
}
void load_constant(__constant half *in, __global float *out, int count) {
  for (int i = 0; i < count / 4; ++i) vstore4(vloada_half4(i, in), i, out);
}
void load_private(const __global half *in, __global float *out, int count) {
  half p[64];
  for (int i = 0; i < count; ++i) p[i] = in[i];
  for (int i = 0; i < count / 4; ++i) vstore4(vload_half4(i, p), i, out);
}
void store_local(const __global float *in, __local half *out, int count) {
  for (int i = 0; i < count / 4; ++i) vstore_half4_rtn(vload4(i, in), i, out);
}
void store_private(const __global float *in, __global half *out, int count) {
  half p[64];
  for (int i = 0; i < count / 4; ++i) vstorea_half4_rtp(vload4(i, in), i, p);
  for (int i = 0; i < count; ++i) out[i] = p[i];
}

#define TO_HALF_W(w, n, S, rsuffix)                                                              \
  void to_half_##S##rsuffix##_##n(const __global S *in, __global half *out, int count) {          \
    for (int i = 0; i < count; i += n) STORE(half, n, out, i, convert_half##w##rsuffix(LOAD(S, n, in, i))); \
  }
#define TO_HALF_MODE(rsuffix, mode, S) TC_CL_WIDTHS(TO_HALF_W, S, rsuffix)
#define TO_HALF_T(S, ...) TC_CL_ROUNDINGS(TO_HALF_MODE, S)
TC_CL_ALL_TYPES(TO_HALF_T)
TC_CL_HALF_TYPES(TO_HALF_T)

#define FROM_HALF_W(w, n, D, suffix)                                                             \
  void from_half_##D##suffix##_##n(const __global half *in, __global D *out, int count) {         \
    for (int i = 0; i < count; i += n) STORE(D, n, out, i, convert_##D##w##suffix(LOAD(half, n, in, i))); \
  }
#define FROM_HALF_MODE(rsuffix, mode, ssuffix, D) TC_CL_WIDTHS(FROM_HALF_W, D, ssuffix##rsuffix)
#define FROM_HALF_SAT(ssuffix, sat, D) TC_CL_ROUNDINGS(FROM_HALF_MODE, ssuffix, D)
#define FROM_HALF_INT(D, ...) TC_CL_SATURATIONS(FROM_HALF_SAT, D)
#define FROM_HALF_FLOAT(D, ...) FROM_HALF_SAT(, false, D)
TC_CL_INTEGER_TYPES(FROM_HALF_INT)
TC_CL_FLOAT_TYPES(FROM_HALF_FLOAT)

// Half arithmetic as the compiler emits it: each operation rounded to half
// (without F16C through __gnu_h2f_ieee / __gnu_f2h_ieee), and half from
// double (__truncdfhf2 at every level). out: the sums, the doubles as half,
// then a as float.
void arith(const __global half *a, const __global half *b, const __global half *c, const __global double *d,
           __global half *out, int count) {
  for (int i = 0; i < count; ++i) {
    half p = a[i] * b[i];
    out[i] = p + c[i];
    out[count + i] = (half)d[i];
    ((__global float *)(out + 2 * count))[i] = a[i];
  }
}
