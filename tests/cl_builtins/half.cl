// vload_half / vstore_half as kernels call them: each function converts
// `count` elements (a multiple of 48), n at a time, between the float or
// double array and the half array, through __global pointers;
// store_<type><mode>_<n> rounds by the mode, storea_ and loada_ are the
// aligned forms (3 halves at a stride of 4). The _local, _private and
// _constant functions go through the other address spaces.
#include "cl_builtins/cl_lists.h"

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
