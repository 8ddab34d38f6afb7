// Calls every built-in of the lists in every overload, stamped from the
// library's own lists: linking this file against the archive leaves no name
// unresolved only if the archive defines each overload under the name clang
// gives its declaration here. Compiled as OpenCL C 1.2 and as 2.0 (whose
// pointer forms take generic pointers).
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
#define SPACE_PTR___generic (out + 512)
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

// Common functions.
#define CM_UNARY_W(w, n, F, name) OUT(F##w) = name(A(F##w));
#define CM_BINARY_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F##w));
#define CM_TERNARY_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F##w), C(F##w));
#define CM_VS_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F));
#define CM_VVS_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F##w), C(F));
#define CM_VSS_W(w, n, F, name) OUT(F##w) = name(A(F##w), B(F), C(F));
#define CM_SV_W(w, n, F, name) OUT(F##w) = name(A(F), B(F##w));
#define CM_SSV_W(w, n, F, name) OUT(F##w) = name(A(F), B(F), C(F##w));
#define CM_TYPE(F, name, shape, widths) widths(CM_##shape##_W, F, name)
#define CM_SHAPE(name, shape, widths) TC_CL_FLOAT_TYPES(CM_TYPE, name, shape, widths)

void link_common(const __global uchar *in, __global uchar *out) {
  TC_CL_COMMON_UNARY(CM_SHAPE, UNARY, TC_CL_WIDTHS)
  TC_CL_COMMON_BINARY(CM_SHAPE, BINARY, TC_CL_WIDTHS)
  TC_CL_COMMON_TERNARY(CM_SHAPE, TERNARY, TC_CL_WIDTHS)
  TC_CL_COMMON_VS(CM_SHAPE, VS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_VVS(CM_SHAPE, VVS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_VSS(CM_SHAPE, VSS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_SV(CM_SHAPE, SV, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_SSV(CM_SHAPE, SSV, TC_CL_VECTOR_WIDTHS)
}

// Integer functions.
#define I_ABS_W(w, n, T) OUT(u##T##w) = abs(A(T##w)); OUT(u##T##w) = abs_diff(A(T##w), B(T##w));
#define I_ABS_T(T, ...) TC_CL_WIDTHS(I_ABS_W, T)
#define I_TYPE(T, name, shape, widths) widths(CM_##shape##_W, T, name)
#define I_SHAPE(name, shape, widths, types) types(I_TYPE, name, shape, widths)
#define I_UPSAMPLE_W(w, n, H, L, R) OUT(R##w) = upsample(A(H##w), B(L##w));
#define I_UPSAMPLE_T(H, L, R, ...) TC_CL_WIDTHS(I_UPSAMPLE_W, H, L, R)

void link_integer(const __global uchar *in, __global uchar *out) {
  TC_CL_SIGNED_TYPES(I_ABS_T)
  TC_CL_INTEGER_UNARY(I_SHAPE, UNARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
  TC_CL_INTEGER_BINARY(I_SHAPE, BINARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
  TC_CL_INTEGER_TERNARY(I_SHAPE, TERNARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
  TC_CL_INTEGER_VS(I_SHAPE, VS, TC_CL_VECTOR_WIDTHS, TC_CL_INTEGER_TYPES)
  TC_CL_INTEGER_VSS(I_SHAPE, VSS, TC_CL_VECTOR_WIDTHS, TC_CL_INTEGER_TYPES)
  I_SHAPE(mul24, BINARY, TC_CL_WIDTHS, TC_CL_INT24_TYPES)
  I_SHAPE(mad24, TERNARY, TC_CL_WIDTHS, TC_CL_INT24_TYPES)
  TC_CL_UPSAMPLE_TYPES(I_UPSAMPLE_T)
}
// abs and abs_diff of the unsigned types (their result type is the type).
#define I_UABS_W(w, n, T) OUT(T##w) = abs(A(T##w)); OUT(T##w) = abs_diff(A(T##w), B(T##w));
#define I_UABS_T(T, ...) TC_CL_WIDTHS(I_UABS_W, T)
void link_integer_unsigned(const __global uchar *in, __global uchar *out) {
  TC_CL_UNSIGNED_TYPES(I_UABS_T)
}

// Geometric functions.
#define G_W(w, n, F) OUT(F) = dot(A(F##w), B(F##w)); OUT(F) = length(A(F##w)); \
  OUT(F) = distance(A(F##w), B(F##w)); OUT(F##w) = normalize(A(F##w));
#define G_FAST_W(w, n, F) OUT(F) = fast_length(A(F##w)); OUT(F) = fast_distance(A(F##w), B(F##w)); \
  OUT(F##w) = fast_normalize(A(F##w));
#define G_CROSS_W(w, n, F) OUT(F##w) = cross(A(F##w), B(F##w));
#define G_T(F, ...) TC_CL_GEOMETRIC_WIDTHS(G_W, F) TC_CL_CROSS_WIDTHS(G_CROSS_W, F)

void link_geometric(const __global uchar *in, __global uchar *out) {
  TC_CL_FLOAT_TYPES(G_T)
  TC_CL_GEOMETRIC_WIDTHS(G_FAST_W, float)
}

// Relational functions: int results of float, long results of double
// vectors.
#define R_RES(F, w) TC_CL_CAT(R_RES_##F, w)
#define R_RES_float int
#define R_RES_double long
#define R_UNARY_W(w, n, F, name) OUT(R_RES(F, w)) = name(A(F##w));
#define R_BINARY_W(w, n, F, name) OUT(R_RES(F, w)) = name(A(F##w), B(F##w));
#define R_TYPE(F, name, shape) TC_CL_WIDTHS(R_##shape##_W, F, name)
#define R_SHAPE(name, shape) TC_CL_FLOAT_TYPES(R_TYPE, name, shape)
#define R_ANY_ALL_W(w, n, T, name) OUT(int) = name(A(T##w));
#define R_ANY_ALL_T(T, name) TC_CL_WIDTHS(R_ANY_ALL_W, T, name)
#define R_ANY_ALL(name, ...) TC_CL_SIGNED_TYPES(R_ANY_ALL_T, name)
#define R_SELECT_W(w, n, T, S, U) OUT(T##w) = select(A(T##w), B(T##w), C(S##w)); \
  OUT(T##w) = select(A(T##w), B(T##w), C(U##w)); OUT(T##w) = bitselect(A(T##w), B(T##w), C(T##w));
// The integer types of select's third argument: X(type, signed, unsigned).
#define R_SELECT_TYPES(X) X(char, char, uchar) X(uchar, char, uchar) X(short, short, ushort) \
  X(ushort, short, ushort) X(int, int, uint) X(uint, int, uint) X(long, long, ulong) X(ulong, long, ulong) \
  X(float, int, uint) X(double, long, ulong)
#define R_SELECT_T(T, S, U) TC_CL_WIDTHS(R_SELECT_W, T, S, U)

void link_relational(const __global uchar *in, __global uchar *out) {
  TC_CL_RELATIONAL_UNARY(R_SHAPE, UNARY)
  TC_CL_RELATIONAL_BINARY(R_SHAPE, BINARY)
  TC_CL_ANY_ALL(R_ANY_ALL)
  R_SELECT_TYPES(R_SELECT_T)
}

// vload<n> and vstore<n>.
#define V_PTR(space) V_PTR_##space
#define V_PTR___global out
#define V_PTR___local loc
#define V_PTR___private priv
#define V_PTR___constant cst
#define V_PTR___generic out
#define V_LOAD_SPACE(space, w, n, T) OUT(T##w) = vload##w(1, (const space T *)V_PTR(space));
#define V_STORE_SPACE(space, w, n, T) vstore##w(A(T##w), 1, (space T *)V_PTR(space));
#define V_W(w, n, T) TC_CL_LOAD_SPACES(V_LOAD_SPACE, w, n, T) TC_CL_STORE_SPACES(V_STORE_SPACE, w, n, T)
#define V_T(T, ...) TC_CL_VECTOR_WIDTHS(V_W, T)

void link_vload(const __global uchar *in, __global uchar *out, __local uchar *loc, __constant uchar *cst) {
  double16 priv[4];
  TC_CL_ALL_TYPES(V_T)
  OUT(double16) = priv[1];
}

// Atomic functions: OpenCL C 1.x on a __global and a __local object, 2.0 on
// generic atomic_<type> objects (each form with an order, and a scope).
#define A_OBJ(space, T) ((volatile space T *)SPACE_PTR(space))
#define A_BINARY_S(space, T, name) OUT(T) = name(A_OBJ(space, T), IN(T));
#define A_UNARY_S(space, T, name) OUT(T) = name(A_OBJ(space, T));
#define A_CMPXCHG_S(space, T, name) OUT(T) = name(A_OBJ(space, T), IN(T), B(T));
#define A_T(T, shape, name) TC_CL_ATOMIC_SPACES(A_##shape##_S, T, name)
#define A_FORMS(op, shape, types32, types) types32(A_T, shape, atomic_##op) types(A_T, shape, atom_##op)
#define A_BINARY(op, ...) A_FORMS(op, BINARY, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)
#define A_UNARY(op, ...) A_FORMS(op, UNARY, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)

#if __OPENCL_C_VERSION__ >= 200
#define C_OBJ(T) ((volatile __generic atomic_##T *)(out + 512))
#define C_EXP(T) ((__generic T *)(out + 768))
#define C_ORDER memory_order_seq_cst
#define C_SCOPE memory_scope_device
#define C_FORMS(name, T, r, ...) r name(__VA_ARGS__); r name##_explicit(__VA_ARGS__, C_ORDER); \
  r name##_explicit(__VA_ARGS__, C_ORDER, C_SCOPE);
#define C_R_SAME(T) OUT(T) =
#define C_R_BOOL(T) OUT(int) =
#define C_R_VOID(T)
#define C_ALL_T(T, ...) atomic_init(C_OBJ(T), IN(T)); C_FORMS(atomic_load, T, C_R_SAME(T), C_OBJ(T)) \
  C_FORMS(atomic_store, T, C_R_VOID(T), C_OBJ(T), IN(T)) C_FORMS(atomic_exchange, T, C_R_SAME(T), C_OBJ(T), IN(T)) \
  OUT(int) = atomic_compare_exchange_strong(C_OBJ(T), C_EXP(T), IN(T)); \
  OUT(int) = atomic_compare_exchange_strong_explicit(C_OBJ(T), C_EXP(T), IN(T), C_ORDER, C_ORDER); \
  OUT(int) = atomic_compare_exchange_strong_explicit(C_OBJ(T), C_EXP(T), IN(T), C_ORDER, C_ORDER, C_SCOPE); \
  OUT(int) = atomic_compare_exchange_weak(C_OBJ(T), C_EXP(T), IN(T)); \
  OUT(int) = atomic_compare_exchange_weak_explicit(C_OBJ(T), C_EXP(T), IN(T), C_ORDER, C_ORDER); \
  OUT(int) = atomic_compare_exchange_weak_explicit(C_OBJ(T), C_EXP(T), IN(T), C_ORDER, C_ORDER, C_SCOPE);
#define C_FETCH_T(T, op) C_FORMS(atomic_fetch_##op, T, C_R_SAME(T), C_OBJ(T), IN(T))
#define C_FETCH(op, ...) TC_CL_C11_INT_TYPES(C_FETCH_T, op)
#define C_UINTPTR(op, ...) C_FORMS(atomic_fetch_##op, uintptr_t, C_R_SAME(uintptr_t), \
  (volatile __generic atomic_uintptr_t *)(out + 512), IN(ptrdiff_t))
#endif

void link_atomics(const __global uchar *in, __global uchar *out, __local uchar *loc) {
  TC_CL_ATOMIC_BINARY(A_BINARY)
  TC_CL_ATOMIC_UNARY(A_UNARY)
  A_FORMS(xchg, BINARY, TC_CL_ATOMIC_XCHG_TYPES, TC_CL_ATOMIC_INT_TYPES)
  A_FORMS(cmpxchg, CMPXCHG, TC_CL_ATOMIC_INT32_TYPES, TC_CL_ATOMIC_INT_TYPES)
#if __OPENCL_C_VERSION__ >= 200
  TC_CL_C11_TYPES(C_ALL_T)
  TC_CL_C11_FETCH(C_FETCH)
  C_UINTPTR(add) C_UINTPTR(sub)
  OUT(int) = atomic_flag_test_and_set((volatile __generic atomic_flag *)(out + 512));
  OUT(int) = atomic_flag_test_and_set_explicit((volatile __generic atomic_flag *)(out + 512), C_ORDER);
  OUT(int) = atomic_flag_test_and_set_explicit((volatile __generic atomic_flag *)(out + 512), C_ORDER, C_SCOPE);
  atomic_flag_clear((volatile __generic atomic_flag *)(out + 512));
  atomic_flag_clear_explicit((volatile __generic atomic_flag *)(out + 512), C_ORDER);
  atomic_flag_clear_explicit((volatile __generic atomic_flag *)(out + 512), C_ORDER, C_SCOPE);
#endif
}

// vload_half<n>, vloada_half<n> from every load space; vstore_half<n> and
// vstorea_half<n> of float and double by every mode to every store space.
#define H_PTR(space) V_PTR(space)
#define H_LOAD_SPACE(space, w, n) OUT(float##w) = vload_half##w(1, (const space half *)H_PTR(space));
#define H_LOADA_SPACE(space, w, n) OUT(float##w) = vloada_half##w(1, (const space half *)H_PTR(space));
#define H_LOAD_W(w, n, ...) TC_CL_LOAD_SPACES(H_LOAD_SPACE, w, n)
#define H_LOADA_W(w, n, ...) TC_CL_LOAD_SPACES(H_LOADA_SPACE, w, n)
#define H_STORE_SPACE(space, w, T, rsuffix) vstore_half##w##rsuffix(A(T##w), 1, (space half *)H_PTR(space));
#define H_STOREA_SPACE(space, w, T, rsuffix) vstorea_half##w##rsuffix(A(T##w), 1, (space half *)H_PTR(space));
#define H_STORE_W(w, n, T, rsuffix) TC_CL_STORE_SPACES(H_STORE_SPACE, w, T, rsuffix)
#define H_STOREA_W(w, n, T, rsuffix) TC_CL_STORE_SPACES(H_STOREA_SPACE, w, T, rsuffix)
#define H_STORE_MODE(rsuffix, mode, T) TC_CL_WIDTHS(H_STORE_W, T, rsuffix) TC_CL_VECTOR_WIDTHS(H_STOREA_W, T, rsuffix)
#define H_STORE_T(T, ...) TC_CL_ROUNDINGS(H_STORE_MODE, T)

void link_vload_half(const __global uchar *in, __global uchar *out, __local uchar *loc, __constant uchar *cst) {
  double16 priv[4];
  TC_CL_WIDTHS(H_LOAD_W)
  TC_CL_VECTOR_WIDTHS(H_LOADA_W)
  TC_CL_FLOAT_TYPES(H_STORE_T)
  OUT(double16) = priv[1];
}

// convert_half<n><mode> of every type and half; convert_<type><n>[_sat]<mode>
// of half.
#pragma OPENCL EXTENSION cl_khr_fp16 : enable
#define HC_TO_W(w, n, S, rsuffix) OUT(half##w) = convert_half##w##rsuffix(IN(S##w));
#define HC_TO_MODE(rsuffix, mode, S) TC_CL_WIDTHS(HC_TO_W, S, rsuffix)
#define HC_TO_T(S, ...) TC_CL_ROUNDINGS(HC_TO_MODE, S)
#define HC_FROM_W(w, n, D, suffix) OUT(D##w) = convert_##D##w##suffix(IN(half##w));
#define HC_FROM_MODE(rsuffix, mode, ssuffix, D) TC_CL_WIDTHS(HC_FROM_W, D, ssuffix##rsuffix)
#define HC_FROM_SAT(ssuffix, sat, D) TC_CL_ROUNDINGS(HC_FROM_MODE, ssuffix, D)
#define HC_FROM_INT(D, ...) TC_CL_SATURATIONS(HC_FROM_SAT, D)
#define HC_FROM_FLOAT(D, ...) HC_FROM_SAT(, false, D)

void link_half_conversions(const __global uchar *in, __global uchar *out) {
  TC_CL_ALL_TYPES(HC_TO_T)
  TC_CL_HALF_TYPES(HC_TO_T)
  TC_CL_INTEGER_TYPES(HC_FROM_INT)
  TC_CL_FLOAT_TYPES(HC_FROM_FLOAT)
}

// The maths, common, geometric and relational functions, select,
// bitselect, vload and vstore on half (relational results: int for a scalar,
// short lanes for a vector).
#define H_SHAPE(name, shape, widths) M_TYPE(half, name, shape, widths)
#define H_CM_SHAPE(name, shape, widths) CM_TYPE(half, name, shape, widths)
#define H_RES int
#define H_RES2 short2
#define H_RES3 short3
#define H_RES4 short4
#define H_RES8 short8
#define H_RES16 short16
#define H_R_UNARY_W(w, n, F, name) OUT(H_RES##w) = name(A(F##w));
#define H_R_BINARY_W(w, n, F, name) OUT(H_RES##w) = name(A(F##w), B(F##w));
#define H_R_SHAPE(name, shape) TC_CL_WIDTHS(H_R_##shape##_W, half, name)

// clang's kernel tables have no half fast_length, fast_distance and
// fast_normalize (the scalar calls take the float ones): declared here as
// opencl-c.h declares them.
#define H_FAST_DECL(w, n, ...) half __attribute__((overloadable)) fast_length(half##w); \
  half __attribute__((overloadable)) fast_distance(half##w, half##w); \
  half##w __attribute__((overloadable)) fast_normalize(half##w);
TC_CL_GEOMETRIC_WIDTHS(H_FAST_DECL)
// Nor the scalar vload and vstore of half.
#define H_VLOAD_DECL(space, ...) half __attribute__((overloadable)) vload(size_t, const space half *);
#define H_VSTORE_DECL(space, ...) void __attribute__((overloadable)) vstore(half, size_t, space half *);
TC_CL_LOAD_SPACES(H_VLOAD_DECL)
TC_CL_STORE_SPACES(H_VSTORE_DECL)

void link_half_families(const __global uchar *in, __global uchar *out, __local uchar *loc, __constant uchar *cst) {
  // Aligned for the widest type stored through it (frexp's int16 exponents:
  // 64 bytes, which x86-64-v4 stores with one aligned 64-byte move).
  half16 priv[4] __attribute__((aligned(64)));
  TC_CL_MATH_UNARY(H_SHAPE, UNARY, TC_CL_WIDTHS)
  TC_CL_MATH_BINARY(H_SHAPE, BINARY, TC_CL_WIDTHS)
  TC_CL_MATH_BINARY_SCALAR(H_SHAPE, BINARY_SCALAR, TC_CL_VECTOR_WIDTHS)
  TC_CL_MATH_TERNARY(H_SHAPE, TERNARY, TC_CL_WIDTHS)
  TC_CL_MATH_INT_ARG(H_SHAPE, INT_ARG, TC_CL_WIDTHS)
  TC_CL_MATH_POINTER(H_SHAPE, POINTER, TC_CL_WIDTHS)
  M_FREXP_T(half)
  M_LDEXP_T(half)
  TC_CL_COMMON_UNARY(H_CM_SHAPE, UNARY, TC_CL_WIDTHS)
  TC_CL_COMMON_BINARY(H_CM_SHAPE, BINARY, TC_CL_WIDTHS)
  TC_CL_COMMON_TERNARY(H_CM_SHAPE, TERNARY, TC_CL_WIDTHS)
  TC_CL_COMMON_VS(H_CM_SHAPE, VS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_VVS(H_CM_SHAPE, VVS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_VSS(H_CM_SHAPE, VSS, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_SV(H_CM_SHAPE, SV, TC_CL_VECTOR_WIDTHS)
  TC_CL_COMMON_SSV(H_CM_SHAPE, SSV, TC_CL_VECTOR_WIDTHS)
  G_T(half)
  TC_CL_GEOMETRIC_WIDTHS(G_FAST_W, half)
  TC_CL_RELATIONAL_UNARY(H_R_SHAPE, UNARY)
  TC_CL_RELATIONAL_BINARY(H_R_SHAPE, BINARY)
  TC_CL_WIDTHS(R_SELECT_W, half, short, ushort)
  TC_CL_WIDTHS(V_W, half)
  OUT(half16) = priv[1];
}

// read_imageh and write_imageh: every overload, linked but not run (a call
// needs an image). X(image type, int coordinate, float coordinate).
#define HI_SAMPLED_TYPES(X) \
  X(image1d, int, float) X(image1d_array, int2, float2) X(image2d, int2, float2) \
  X(image2d_array, int4, float4) X(image3d, int4, float4)
#define HI_TYPES(X) HI_SAMPLED_TYPES(X) X(image1d_buffer, int, float)
#define HI_PARAMS(T, I, F) , read_only T##_t T##_ro, write_only T##_t T##_wo, read_write T##_t T##_rw
#define HI_SAMPLED(T, I, F) h += read_imageh(T##_ro, s, (F)(0.0f)) + read_imageh(T##_ro, s, (I)(0));
#define HI_PIXEL(T, I, F)                                                      \
  h += read_imageh(T##_ro, (I)(0)) + read_imageh(T##_rw, (I)(0));              \
  write_imageh(T##_wo, (I)(0), h);                                             \
  write_imageh(T##_rw, (I)(0), h);
#if __OPENCL_C_VERSION__ >= 200
#pragma OPENCL EXTENSION cl_khr_3d_image_writes : enable
void link_half_images(__global uchar *out, sampler_t s HI_TYPES(HI_PARAMS)) {
  half4 h = 0;
  HI_SAMPLED_TYPES(HI_SAMPLED)
  HI_TYPES(HI_PIXEL)
  OUT(half4) = h;
}
#endif
