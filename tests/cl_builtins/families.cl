// Kernels of the common, integer, geometric and relational value test:
// f_<name>_<type>[_<form>](a, b, c, out, count, width) runs count elements (a
// multiple of 48) of a, b, c through the built-in at the given width and
// stores the results at out, as their own type. Scalar arguments of the
// vector forms are the first element of the lanes' group. Stamped from the
// library's lists.
#include "cl_builtins/cl_lists.h"

#include "kernel_io.h"

// KERNEL(kname, T, R, shape, name, widths): R is the result element type.
#define KERNEL(kname, T, R, shape, name, widths)                                                  \
  void kname(const __global T *a, const __global T *b, const __global T *c, __global void *out,   \
             int count, int width) {                                                              \
    switch (width) { widths(CASE, T, R, shape, name) }                                            \
  }
#define CASE(w, n, T, R, shape, name) \
  case n: for (int i = 0; i < count; i += n) STORE(R, n, out, i, CALL_##shape(name, T, n, i)); break;
#define A(T, n, i) LOAD(T, n, a, i)
#define B(T, n, i) LOAD(T, n, b, i)
#define C(T, n, i) LOAD(T, n, c, i)
#define CALL_UNARY(name, T, n, i) name(A(T, n, i))
#define CALL_BINARY(name, T, n, i) name(A(T, n, i), B(T, n, i))
#define CALL_TERNARY(name, T, n, i) name(A(T, n, i), B(T, n, i), C(T, n, i))
#define CALL_VS(name, T, n, i) name(A(T, n, i), b[i])
#define CALL_VVS(name, T, n, i) name(A(T, n, i), B(T, n, i), c[i])
#define CALL_VSS(name, T, n, i) name(A(T, n, i), b[i], c[i])
#define CALL_SV(name, T, n, i) name(a[i], B(T, n, i))
#define CALL_SSV(name, T, n, i) name(a[i], b[i], C(T, n, i))

// Common functions: f_<name>_<F> and, for the forms with scalars,
// f_<name>_<F>_<form>.
#define CM_K(F, name, shape, widths, sfx) KERNEL(f_##name##_##F##sfx, F, F, shape, name, widths)
#define CM(name, shape, widths, sfx) TC_CL_FLOAT_TYPES(CM_K, name, shape, widths, sfx)
TC_CL_COMMON_UNARY(CM, UNARY, TC_CL_WIDTHS, )
TC_CL_COMMON_BINARY(CM, BINARY, TC_CL_WIDTHS, )
TC_CL_COMMON_TERNARY(CM, TERNARY, TC_CL_WIDTHS, )
TC_CL_COMMON_VS(CM, VS, TC_CL_VECTOR_WIDTHS, _VS)
TC_CL_COMMON_VVS(CM, VVS, TC_CL_VECTOR_WIDTHS, _VVS)
TC_CL_COMMON_VSS(CM, VSS, TC_CL_VECTOR_WIDTHS, _VSS)
TC_CL_COMMON_SV(CM, SV, TC_CL_VECTOR_WIDTHS, _SV)
TC_CL_COMMON_SSV(CM, SSV, TC_CL_VECTOR_WIDTHS, _SSV)

// Integer functions: the results of abs and abs_diff are unsigned, of the
// same size.
#define UNSIGNED(T) UNSIGNED_##T
#define UNSIGNED_char uchar
#define UNSIGNED_uchar uchar
#define UNSIGNED_short ushort
#define UNSIGNED_ushort ushort
#define UNSIGNED_int uint
#define UNSIGNED_uint uint
#define UNSIGNED_long ulong
#define UNSIGNED_ulong ulong
#define IN_K(T, name, shape, widths, sfx) KERNEL(f_##name##_##T##sfx, T, T, shape, name, widths)
#define IN(name, shape, widths, sfx) TC_CL_INTEGER_TYPES(IN_K, name, shape, widths, sfx)
#define IN_ABS(T, ...) KERNEL(f_abs_##T, T, UNSIGNED(T), UNARY, abs, TC_CL_WIDTHS) \
  KERNEL(f_abs_diff_##T, T, UNSIGNED(T), BINARY, abs_diff, TC_CL_WIDTHS)
TC_CL_INTEGER_TYPES(IN_ABS)
TC_CL_INTEGER_UNARY(IN, UNARY, TC_CL_WIDTHS, )
TC_CL_INTEGER_BINARY(IN, BINARY, TC_CL_WIDTHS, )
TC_CL_INTEGER_TERNARY(IN, TERNARY, TC_CL_WIDTHS, )
TC_CL_INTEGER_VS(IN, VS, TC_CL_VECTOR_WIDTHS, _VS)
TC_CL_INTEGER_VSS(IN, VSS, TC_CL_VECTOR_WIDTHS, _VSS)
TC_CL_INT24_TYPES(IN_K, mul24, BINARY, TC_CL_WIDTHS, )
TC_CL_INT24_TYPES(IN_K, mad24, TERNARY, TC_CL_WIDTHS, )
// upsample: a holds the high halves, b the low ones, both as the low type's
// bits in the high type's buffer.
#define UP_CASE(w, n, H, L, R) \
  case n: for (int i = 0; i < count; i += n) STORE(R, n, out, i, upsample(LOAD(H, n, a, i), LOAD(L, n, ((const __global L *)b), i))); break;
#define UP_K(H, L, R, ...)                                                                         \
  void f_upsample_##H##_##L(const __global H *a, const __global H *b, const __global H *c, __global void *out, \
                            int count, int width) {                                                \
    switch (width) { TC_CL_WIDTHS(UP_CASE, H, L, R) }                                              \
  }
TC_CL_UPSAMPLE_TYPES(UP_K)

// Relational functions: int results of float, long results of double
// vectors (int of a double scalar).
#define RES(F, n) TC_CL_CAT(RES_##F, n)
#define RES_float1 int
#define RES_float2 int
#define RES_float3 int
#define RES_float4 int
#define RES_float8 int
#define RES_float16 int
#define RES_double1 int
#define RES_double2 long
#define RES_double3 long
#define RES_double4 long
#define RES_double8 long
#define RES_double16 long
#define R_CASE(w, n, F, shape, name) \
  case n: for (int i = 0; i < count; i += n) STORE(RES(F, n), n, out, i, CALL_##shape(name, F, n, i)); break;
#define R_K(F, name, shape)                                                                       \
  void f_##name##_##F(const __global F *a, const __global F *b, const __global F *c, __global void *out, \
                      int count, int width) {                                                     \
    switch (width) { TC_CL_WIDTHS(R_CASE, F, shape, name) }                                        \
  }
#define R(name, shape) TC_CL_FLOAT_TYPES(R_K, name, shape)
TC_CL_RELATIONAL_UNARY(R, UNARY)
TC_CL_RELATIONAL_BINARY(R, BINARY)
// any and all: one int per group.
#define AA_CASE(w, n, T, name) \
  case n: for (int i = 0; i < count; i += n) ((__global int *)out)[i] = name(A(T, n, i)); break;
#define AA_K(T, name)                                                                             \
  void f_##name##_##T(const __global T *a, const __global T *b, const __global T *c, __global void *out, \
                      int count, int width) {                                                     \
    switch (width) { TC_CL_WIDTHS(AA_CASE, T, name) }                                              \
  }
#define AA(name, ...) TC_CL_SIGNED_TYPES(AA_K, name)
TC_CL_ANY_ALL(AA)
// select with a signed (SEL) and an unsigned (SELU) third argument read from
// c's bits, and bitselect.
#define SIGNED_OF(T) SIGNED_OF_##T
#define SIGNED_OF_char char
#define SIGNED_OF_uchar char
#define SIGNED_OF_short short
#define SIGNED_OF_ushort short
#define SIGNED_OF_int int
#define SIGNED_OF_uint int
#define SIGNED_OF_long long
#define SIGNED_OF_ulong long
#define SIGNED_OF_float int
#define SIGNED_OF_double long
#define UNSIGNED_float uint
#define UNSIGNED_double ulong
#define S_CASE(w, n, T, K)                                                                        \
  case n: for (int i = 0; i < count; i += n) STORE(T, n, out, i,                                  \
      select(A(T, n, i), B(T, n, i), LOAD(K, n, ((const __global K *)c), i))); break;
#define BS_CASE(w, n, T) case n: for (int i = 0; i < count; i += n) STORE(T, n, out, i, bitselect(A(T, n, i), B(T, n, i), C(T, n, i))); break;
#define S_K(T, ...)                                                                               \
  void f_select_##T(const __global T *a, const __global T *b, const __global T *c, __global void *out, \
                    int count, int width) {                                                       \
    switch (width) { TC_CL_WIDTHS(S_CASE, T, SIGNED_OF(T)) }                                       \
  }                                                                                               \
  void f_selectu_##T(const __global T *a, const __global T *b, const __global T *c, __global void *out, \
                     int count, int width) {                                                      \
    switch (width) { TC_CL_WIDTHS(S_CASE, T, UNSIGNED(T)) }                                        \
  }                                                                                               \
  void f_bitselect_##T(const __global T *a, const __global T *b, const __global T *c, __global void *out, \
                       int count, int width) {                                                    \
    switch (width) { TC_CL_WIDTHS(BS_CASE, T) }                                                    \
  }
TC_CL_ALL_TYPES(S_K)

// Geometric functions: a scalar result per group at out[i], or the vector.
#define G_CASE(w, n, F, name, kind) \
  case n: for (int i = 0; i < count; i += n) G_##kind(F, n, i, name); break;
#define G_SCALAR1(F, n, i, name) ((__global F *)out)[i] = name(A(F, n, i))
#define G_SCALAR2(F, n, i, name) ((__global F *)out)[i] = name(A(F, n, i), B(F, n, i))
#define G_VECTOR1(F, n, i, name) STORE(F, n, out, i, name(A(F, n, i)))
#define G_VECTOR2(F, n, i, name) STORE(F, n, out, i, name(A(F, n, i), B(F, n, i)))
#define G_K(F, name, kind, widths)                                                                \
  void f_##name##_##F(const __global F *a, const __global F *b, const __global F *c, __global void *out, \
                      int count, int width) {                                                     \
    switch (width) { widths(G_CASE, F, name, kind) }                                               \
  }
#define G_T(F, ...) G_K(F, dot, SCALAR2, TC_CL_GEOMETRIC_WIDTHS) G_K(F, length, SCALAR1, TC_CL_GEOMETRIC_WIDTHS) \
  G_K(F, distance, SCALAR2, TC_CL_GEOMETRIC_WIDTHS) G_K(F, normalize, VECTOR1, TC_CL_GEOMETRIC_WIDTHS)          \
  G_K(F, cross, VECTOR2, TC_CL_CROSS_WIDTHS)
TC_CL_FLOAT_TYPES(G_T)
G_K(float, fast_length, SCALAR1, TC_CL_GEOMETRIC_WIDTHS)
G_K(float, fast_distance, SCALAR2, TC_CL_GEOMETRIC_WIDTHS)
G_K(float, fast_normalize, VECTOR1, TC_CL_GEOMETRIC_WIDTHS)

// vload<n> from a and vstore<n> to out, element offset 1 group (n elements)
// in; width 1 copies.
#define V_CASE(w, n, T) \
  case n: for (int i = 0; i + 2 * n <= count; i += n) vstore##w(vload##w(1, a + i), 1, (__global T *)out + i); break;
#define V_K(T, ...)                                                                               \
  void f_vload_##T(const __global T *a, const __global T *b, const __global T *c, __global void *out, \
                   int count, int width) {                                                        \
    switch (width) { TC_CL_VECTOR_WIDTHS(V_CASE, T) }                                              \
  }
TC_CL_ALL_TYPES(V_K)
