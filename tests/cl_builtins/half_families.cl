// The half forms of the maths, common, geometric and relational functions,
// select, bitselect, vload and vstore as kernels call them. Every kernel
// k_<name>_<n> takes the arrays a, b, c (half, or int for the int argument
// of pown and ldexp) and writes count results (a multiple of 48) n at a
// time to out (half; short for the relational tests, int and half pairs for
// the pointer forms).
#include "cl_builtins/cl_lists.h"
#include "kernel_io.h"

#pragma OPENCL EXTENSION cl_khr_fp16 : enable

// The scalar vload and vstore of half, which clang's kernel tables leave out.
half __attribute__((overloadable)) vload(size_t, const __global half *);
void __attribute__((overloadable)) vstore(half, size_t, __global half *);

#define KERNEL(name, n, R, body)                                                                      \
  void k_##name##_##n(const __global half *a, const __global half *b, const __global half *c,         \
                      __global R *out, int count) {                                                   \
    for (int i = 0; i < count; i += n) { body; }                                                      \
  }
#define H(w, n, p) LOAD(half, n, p, i)
#define HS(p) (p)[i]
#define UNARY_W(w, n, name) KERNEL(name, n, half, STORE(half, n, out, i, name(H(w, n, a))))
#define BINARY_W(w, n, name) KERNEL(name, n, half, STORE(half, n, out, i, name(H(w, n, a), H(w, n, b))))
#define TERNARY_W(w, n, name) \
  KERNEL(name, n, half, STORE(half, n, out, i, name(H(w, n, a), H(w, n, b), H(w, n, c))))
#define VS_W(w, n, name) KERNEL(name##_vs, n, half, STORE(half, n, out, i, name(H(w, n, a), HS(b))))
#define VVS_W(w, n, name) KERNEL(name##_vvs, n, half, STORE(half, n, out, i, name(H(w, n, a), H(w, n, b), HS(c))))
#define VSS_W(w, n, name) KERNEL(name##_vss, n, half, STORE(half, n, out, i, name(H(w, n, a), HS(b), HS(c))))
#define SV_W(w, n, name) KERNEL(name##_sv, n, half, STORE(half, n, out, i, name(HS(a), H(w, n, b))))
#define SSV_W(w, n, name) KERNEL(name##_ssv, n, half, STORE(half, n, out, i, name(HS(a), HS(b), H(w, n, c))))
#define INT_W(w, n, name) \
  KERNEL(name, n, half, STORE(half, n, out, i, name(H(w, n, a), LOAD(int, n, (const __global int *)b, i))))
#define ALL(list, shape) list(shape##_ALL, )
#define UNARY_ALL(name, ...) TC_CL_WIDTHS(UNARY_W, name)
#define BINARY_ALL(name, ...) TC_CL_WIDTHS(BINARY_W, name)
#define TERNARY_ALL(name, ...) TC_CL_WIDTHS(TERNARY_W, name)
#define INT_ALL(name, ...) TC_CL_WIDTHS(INT_W, name)
#define VS_ALL(name, ...) TC_CL_VECTOR_WIDTHS(VS_W, name)
#define VVS_ALL(name, ...) TC_CL_VECTOR_WIDTHS(VVS_W, name)
#define VSS_ALL(name, ...) TC_CL_VECTOR_WIDTHS(VSS_W, name)
#define SV_ALL(name, ...) TC_CL_VECTOR_WIDTHS(SV_W, name)
#define SSV_ALL(name, ...) TC_CL_VECTOR_WIDTHS(SSV_W, name)

ALL(TC_CL_MATH_UNARY, UNARY)
ALL(TC_CL_MATH_BINARY, BINARY)
ALL(TC_CL_MATH_TERNARY, TERNARY)
ALL(TC_CL_MATH_INT_ARG, INT)
ALL(TC_CL_MATH_BINARY_SCALAR, VS)
ALL(TC_CL_COMMON_UNARY, UNARY)
ALL(TC_CL_COMMON_BINARY, BINARY)
ALL(TC_CL_COMMON_TERNARY, TERNARY)
ALL(TC_CL_COMMON_VS, VS)
ALL(TC_CL_COMMON_VVS, VVS)
ALL(TC_CL_COMMON_VSS, VSS)
ALL(TC_CL_COMMON_SV, SV)
ALL(TC_CL_COMMON_SSV, SSV)

// ldexp(halfn, int).
#define LDEXP1_W(w, n, ...) KERNEL(ldexp_vs, n, half, STORE(half, n, out, i, ldexp(H(w, n, a), ((const __global int *)b)[i])))
TC_CL_VECTOR_WIDTHS(LDEXP1_W)

// Relational tests: int for a scalar, short lanes for a vector, stored as
// shorts.
#define TEST_R(w, n) TC_CL_CAT(TEST_R, n)
#define TEST_R1(v) (short)(v)
#define TEST_R2(v) (v)
#define TEST_R3(v) (v)
#define TEST_R4(v) (v)
#define TEST_R8(v) (v)
#define TEST_R16(v) (v)
#define RUNARY_W(w, n, name) KERNEL(name, n, short, STORE(short, n, out, i, TEST_R(w, n)(name(H(w, n, a)))))
#define RBINARY_W(w, n, name) \
  KERNEL(name, n, short, STORE(short, n, out, i, TEST_R(w, n)(name(H(w, n, a), H(w, n, b)))))
#define RUNARY_ALL(name, ...) TC_CL_WIDTHS(RUNARY_W, name)
#define RBINARY_ALL(name, ...) TC_CL_WIDTHS(RBINARY_W, name)
ALL(TC_CL_RELATIONAL_UNARY, RUNARY)
ALL(TC_CL_RELATIONAL_BINARY, RBINARY)

// select with a short and a ushort condition (c's bits), bitselect, and a
// copy through vload<n> / vstore<n> (vload and vstore for n = 1).
#define SEL_W(w, n, ...)                                                                              \
  KERNEL(select_s, n, half, STORE(half, n, out, i, select(H(w, n, a), H(w, n, b), LOAD(short, n, (const __global short *)c, i)))) \
  KERNEL(select_u, n, half, STORE(half, n, out, i, select(H(w, n, a), H(w, n, b), LOAD(ushort, n, (const __global ushort *)c, i)))) \
  KERNEL(bitselect, n, half, STORE(half, n, out, i, bitselect(H(w, n, a), H(w, n, b), H(w, n, c))))         \
  KERNEL(vload, n, half, vstore##w(vload##w(i / n, a), i / n, out))
TC_CL_WIDTHS(SEL_W)

// Geometric functions (widths 1 to 4): a half or half<n> per group of n.
#define GEO_W(w, n, ...)                                                                              \
  KERNEL(dot, n, half, out[i] = dot(H(w, n, a), H(w, n, b)))                                          \
  KERNEL(length, n, half, out[i] = length(H(w, n, a)))                                                \
  KERNEL(distance, n, half, out[i] = distance(H(w, n, a), H(w, n, b)))                                \
  KERNEL(normalize, n, half, STORE(half, n, out, i, normalize(H(w, n, a))))
TC_CL_GEOMETRIC_WIDTHS(GEO_W)
KERNEL(cross, 3, half, STORE(half, 3, out, i, cross(H(3, 3, a), H(3, 3, b))))
KERNEL(cross, 4, half, STORE(half, 4, out, i, cross(H(4, 4, a), H(4, 4, b))))

// Pointer forms, scalar and 4 lanes: the result to out[i], the stored part
// to out[count + i] (frexp: the exponent to the int array at out + 2 count).
#define PTR_W(w, n, name)                                                                             \
  KERNEL(name, n, half, { half##w s; STORE(half, n, out, i, name(H(w, n, a), &s)); STORE(half, n, out + count, i, s); })
#define PTR_ALL(name, ...) PTR_W(, 1, name) PTR_W(4, 4, name)
TC_CL_MATH_POINTER(PTR_ALL)
KERNEL(frexp, 1, half, { int e; out[i] = frexp(a[i], &e); ((__global int *)(out + 2 * count))[i] = e; })
KERNEL(frexp, 4, half, { int4 e; STORE(half, 4, out, i, frexp(H(4, 4, a), &e)); STORE(int, 4, (__global int *)(out + 2 * count), i, e); })
