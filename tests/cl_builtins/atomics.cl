// The atomic functions as kernels call them (compiled as OpenCL C 2.0, which
// declares the 1.x forms too). Each t_<name>_<type>[_l] applies one built-in
// to the object at p (a __local pointer for _l) and returns what it
// returns; cmp is the compared or expected value, order and fail the memory
// orders, and the expected value's update goes to *expected. The histogram
// kernels count the bytes of data into bins, one work-item per byte.
#include "cl_builtins/cl_lists.h"

#pragma OPENCL EXTENSION cl_khr_int64_base_atomics : enable
#pragma OPENCL EXTENSION cl_khr_int64_extended_atomics : enable

#define SPACE_g __global
#define SPACE_l __local
#define SUFFIX_g
#define SUFFIX_l _l
#define X1(space, T, name, call)                                                                 \
  T TC_CL_CAT(t_##name##_##T, SUFFIX_##space)(volatile SPACE_##space T *o, T v, T cmp) { return call; }
#define X1_SPACES(T, name, call) X1(g, T, name, call) X1(l, T, name, call)
#define X1_BINARY_T(T, name) X1_SPACES(T, name, name(o, v))
#define X1_UNARY_T(T, name) X1_SPACES(T, name, name(o))
#define X1_CMPXCHG_T(T, name) X1_SPACES(T, name, name(o, cmp, v))
#define X1_FORMS(op, shape, types32, types) types32(X1_##shape##_T, atomic_##op) types(X1_##shape##_T, atom_##op)
#define X1_BINARY(op, ...) X1_FORMS(op, BINARY, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)
#define X1_UNARY(op, ...) X1_FORMS(op, UNARY, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)
TC_CL_ATOMIC_BINARY(X1_BINARY)
TC_CL_ATOMIC_UNARY(X1_UNARY)
X1_FORMS(xchg, BINARY, TC_CL_ATOMIC_XCHG_TYPES, TC_CL_ATOMIC_INT_TYPES)
X1_FORMS(cmpxchg, CMPXCHG, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)

// OpenCL C 2.0: t_<name>_<type> (the plain form), t_<name>_<type>_o (with
// the order), t_<name>_<type>_os (with the order and memory_scope_work_group).
#define C_OBJ ((volatile __generic atomic_T *)p)
#define X2(T, name, r, ...)                                                                      \
  T t_##name##_##T(__global void *p, T v, T cmp, __global T *expected, int order, int fail) {       \
    r name(__VA_ARGS__);                                                                          \
    return 0;                                                                                     \
  }                                                                                              \
  T t_##name##_##T##_o(__global void *p, T v, T cmp, __global T *expected, int order, int fail) {   \
    r name##_explicit(__VA_ARGS__, (memory_order)order X2_FAIL_##r);                              \
    return 0;                                                                                     \
  }                                                                                              \
  T t_##name##_##T##_os(__global void *p, T v, T cmp, __global T *expected, int order, int fail) {  \
    r name##_explicit(__VA_ARGS__, (memory_order)order X2_FAIL_##r, memory_scope_work_group);     \
    return 0;                                                                                     \
  }
#define X2_FAIL_return
#define X2_FAIL_
#define X2_FAIL_CAS , (memory_order)fail
#define CAS return
#define OBJ(T) ((volatile __generic atomic_##T *)p)
#define X2_ALL_T(T, ...)                                                                         \
  X2(T, atomic_load, return, OBJ(T)) X2(T, atomic_store, , OBJ(T), v)                            \
  X2(T, atomic_exchange, return, OBJ(T), v)                                                      \
  X2(T, atomic_compare_exchange_strong, CAS, OBJ(T), (__generic T *)expected, v)                 \
  X2(T, atomic_compare_exchange_weak, CAS, OBJ(T), (__generic T *)expected, v)                   \
  T t_atomic_init_##T(__global void *p, T v) { atomic_init(OBJ(T), v); return 0; }
#define X2_FETCH_T(T, op) X2(T, atomic_fetch_##op, return, OBJ(T), v)
#define X2_FETCH(op, ...) TC_CL_C11_FETCH_TYPES(X2_FETCH_T, op)
#define TC_CL_C11_FETCH_TYPES TC_CL_C11_INT_TYPES
TC_CL_C11_TYPES(X2_ALL_T)
TC_CL_C11_FETCH(X2_FETCH)

// atomic_uintptr_t with a ptrdiff_t operand; atomic_flag.
ulong t_uintptr_add(__global void *p, long v) { return atomic_fetch_add((volatile __generic atomic_uintptr_t *)p, v); }
ulong t_uintptr_sub_os(__global void *p, long v, int order) {
  return atomic_fetch_sub_explicit((volatile __generic atomic_uintptr_t *)p, v, (memory_order)order, memory_scope_device);
}
int t_flag_test_and_set(__global void *p, int form, int order) {
  volatile __generic atomic_flag *f = (volatile __generic atomic_flag *)p;
  if (form == 0) return atomic_flag_test_and_set(f);
  if (form == 1) return atomic_flag_test_and_set_explicit(f, (memory_order)order);
  return atomic_flag_test_and_set_explicit(f, (memory_order)order, memory_scope_device);
}
void t_flag_clear(__global void *p, int form, int order) {
  volatile __generic atomic_flag *f = (volatile __generic atomic_flag *)p;
  if (form == 0) atomic_flag_clear(f);
  else if (form == 1) atomic_flag_clear_explicit(f, (memory_order)order);
  else atomic_flag_clear_explicit(f, (memory_order)order, memory_scope_device);
}

// Histograms: every form counts each byte once.
__kernel void histogram_atomic_inc(__global const uchar *data, volatile __global uint *bins) {
  atomic_inc(&bins[data[get_global_id(0)]]);
}
__kernel void histogram_atom_add(__global const uchar *data, volatile __global ulong *bins) {
  atom_add(&bins[data[get_global_id(0)]], 1ul);
}
__kernel void histogram_fetch_add(__global const uchar *data, volatile __global atomic_uint *bins) {
  atomic_fetch_add_explicit(&bins[data[get_global_id(0)]], 1u, memory_order_relaxed, memory_scope_device);
}
// By compare-exchange loops on float bins (exact below 2^24 counts).
__kernel void histogram_float_cas(__global const uchar *data, volatile __global atomic_float *bins) {
  volatile __global atomic_float *bin = &bins[data[get_global_id(0)]];
  float old = atomic_load_explicit(bin, memory_order_relaxed);
  while (!atomic_compare_exchange_weak(bin, &old, old + 1.0f)) {
  }
}
// A spin lock of atomic_flag around plain updates of two words, the extremes
// by atomic_fetch_min/max and atom_min/max on the signed values.
__kernel void flag_lock(__global const uchar *data, volatile __global atomic_flag *lock, __global uint *sum,
                        volatile __global atomic_int *lo, volatile __global long *hi) {
  int v = (int)data[get_global_id(0)] - 128;
  while (atomic_flag_test_and_set_explicit(lock, memory_order_acquire)) {
  }
  sum[0] += data[get_global_id(0)];
  sum[1] += 1;
  atomic_flag_clear_explicit(lock, memory_order_release);
  atomic_fetch_min(lo, v);
  atom_max(hi, (long)v);
}
