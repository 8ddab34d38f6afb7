// The OpenCL C built-ins beside the image functions: the kernel language's
// types, the lists every family is stamped from, and lane helpers.
//
// The built-ins are ordinary C++ overloads in the global namespace, compiled
// by clang++-14: its ext_vector_type vectors are mangled (Dv4_f, Dv3_c) and
// passed (a 3-element vector in the storage of 4, char3 in a general
// register, float8 in memory below AVX and in one register with it, int16
// returned in two registers at x86-64-v3) exactly as clang does for OpenCL C,
// and its opencl_global/opencl_local/opencl_private/opencl_constant pointer
// attributes are mangled U8CLglobal, U7CLlocal, U9CLprivate, U10CLconstant as
// in OpenCL C. So every symbol is the one clang-14 gives the OpenCL C 1.2
// declaration of the same signature.
//
// The sources include no C library header that declares a built-in's name
// (math.h declares floor(double), stdlib.h abs(int)): C linkage there would
// clash with the overloads here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <limits>
#include <type_traits>

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned int uint;
typedef unsigned long ulong;

template <class T, int N>
using tc_vec = T __attribute__((ext_vector_type(N)));

#include "cl_builtins/cl_lists.h"

// The vector types of the kernel language: char2 ... double16.
#define TC_CL_TYPEDEF_W(suffix, n, T) typedef tc_vec<T, n> T##suffix;
#define TC_CL_TYPEDEF(T, ...) TC_CL_VECTOR_WIDTHS(TC_CL_TYPEDEF_W, T)
TC_CL_ALL_TYPES(TC_CL_TYPEDEF)
#undef TC_CL_TYPEDEF
#undef TC_CL_TYPEDEF_W

namespace texelcall::cl {

#define TC_CL_INLINE __attribute__((always_inline)) inline

// Element type and element count of a scalar or vector; Vec<E, N> is the
// type of N elements of E (N == 1: the scalar).
template <class V>
struct Info {
  using elem = V;
  static constexpr int n = 1;
};
template <class T, int N>
struct Info<tc_vec<T, N>> {
  using elem = T;
  static constexpr int n = N;
};
template <class V>
using elem = typename Info<V>::elem;
template <class V>
inline constexpr int width = Info<V>::n;

template <class E, int N>
struct VecOf {
  using type = tc_vec<E, N>;
};
template <class E>
struct VecOf<E, 1> {
  using type = E;
};
template <class E, int N>
using Vec = typename VecOf<E, N>::type;
// The type of V's width with element type E.
template <class V, class E>
using rebind = Vec<E, width<V>>;

// Same-size integer types.
template <int S> struct IntOfSize;
template <> struct IntOfSize<1> { using s = char; using u = uchar; };  // OpenCL C char
template <> struct IntOfSize<2> { using s = short; using u = ushort; };
template <> struct IntOfSize<4> { using s = int; using u = uint; };
template <> struct IntOfSize<8> { using s = long; using u = ulong; };
template <class T> using sint_of = typename IntOfSize<sizeof(T)>::s;
template <class T> using uint_of = typename IntOfSize<sizeof(T)>::u;

// Lane i of a vector; a scalar is the same in every lane.
template <class V>
TC_CL_INLINE elem<V> get(const V& v, int i) {
  if constexpr (width<V> == 1) {
    (void)i;
    return v;
  } else {
    return v[i];
  }
}
template <class V, class E>
TC_CL_INLINE void set(V& v, int i, E e) {
  if constexpr (width<V> == 1) {
    (void)i;
    v = static_cast<V>(e);
  } else {
    v[i] = static_cast<elem<V>>(e);
  }
}

// R from f applied lane by lane; scalar arguments are broadcast.
template <class R, class F, class... A>
TC_CL_INLINE R map(F f, A... a) {
  R r{};
  for (int i = 0; i < width<R>; ++i) set(r, i, f(get(a, i)...));
  return r;
}

template <class To, class From>
TC_CL_INLINE To bits(From f) {
  static_assert(sizeof(To) == sizeof(From));
  To t;
  __builtin_memcpy(&t, &f, sizeof t);
  return t;
}

// Scalar floating-point helpers by type (the C library's names are not
// declared here).
#define TC_CL_FP_UNARY(name, builtin)                                        \
  TC_CL_INLINE float name(float x) { return __builtin_##builtin##f(x); } \
  TC_CL_INLINE double name(double x) { return __builtin_##builtin(x); }
TC_CL_FP_UNARY(fp_trunc, trunc)
TC_CL_FP_UNARY(fp_floor, floor)
TC_CL_FP_UNARY(fp_ceil, ceil)
TC_CL_FP_UNARY(fp_rint, rint)
TC_CL_FP_UNARY(fp_round, round)
TC_CL_FP_UNARY(fp_fabs, fabs)
TC_CL_FP_UNARY(fp_sqrt, sqrt)
#undef TC_CL_FP_UNARY
// To nearest even in the current rounding mode, which OpenCL C kernels cannot
// change from the default one (to nearest even).
template <class F>
TC_CL_INLINE F fp_roundeven(F x) {
  return fp_rint(x);
}
#define TC_CL_FP_BINARY(name, builtin)                                                       \
  TC_CL_INLINE float name(float x, float y) { return __builtin_##builtin##f(x, y); } \
  TC_CL_INLINE double name(double x, double y) { return __builtin_##builtin(x, y); }
TC_CL_FP_BINARY(fp_fmin, fmin)
TC_CL_FP_BINARY(fp_fmax, fmax)
TC_CL_FP_BINARY(fp_fmod, fmod)
TC_CL_FP_BINARY(fp_copysign, copysign)
#undef TC_CL_FP_BINARY
TC_CL_INLINE float fp_fma(float x, float y, float z) { return __builtin_fmaf(x, y, z); }
TC_CL_INLINE double fp_fma(double x, double y, double z) { return __builtin_fma(x, y, z); }
TC_CL_INLINE float fp_ldexp(float x, int n) { return __builtin_ldexpf(x, n); }
TC_CL_INLINE double fp_ldexp(double x, int n) { return __builtin_ldexp(x, n); }
TC_CL_INLINE float fp_frexp(float x, int* e) { return __builtin_frexpf(x, e); }
TC_CL_INLINE double fp_frexp(double x, int* e) { return __builtin_frexp(x, e); }
TC_CL_INLINE float fp_modf(float x, float* i) { return __builtin_modff(x, i); }
TC_CL_INLINE double fp_modf(double x, double* i) { return __builtin_modf(x, i); }
template <class F>
TC_CL_INLINE bool fp_isinf(F x) {
  return __builtin_isinf(x);
}
template <class F>
TC_CL_INLINE bool fp_signbit(F x) {
  return __builtin_signbit(x);
}
template <class F>
TC_CL_INLINE bool fp_isnan(F x) {
  return x != x;
}

}  // namespace texelcall::cl
