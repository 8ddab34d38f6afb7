// The one way a built-in is defined. A family names its lane functor (or
// whole-vector function) and stamps it:
//
//   TC_CL_FN(mix, TC_CL_P3, x + (y - x) * z)             // the functor
//   TC_CL_DEFINE(TC_CL_SET_FLOAT, mix, tc::cm::mix, VVV, TC_CL_R_SAME, LANES)
//
// defines `float mix(float, float, float)` ... `double16 mix(double16,
// double16, double16)`: every type and width of the set, every address space
// of the shape's pointer, the result kind's type, the body by `how`:
//   LANES   tc::lanes<R>(impl{}, args): impl on each lane (scalars broadcast;
//           SLEEF functors by whole chunks; a bool lane is 1 in a scalar, -1
//           in a vector lane);
//   STORED  tc::lanes_stored<R>(impl{}, x, p): impl(lane, &out) on each lane,
//           the outputs stored to *p as one vector;
//   CALL    impl<R>(args): a whole-vector function.
// A new family: its functors (TC_CL_FN or a struct), one TC_CL_DEFINE line
// per signature (or one list line through a one-line family macro), and a
// new shape, set or result kind here if it needs one.
#pragma once

#include "cl_builtins/cl_types.h"
#include "common/export.h"

namespace texelcall::cl {

// A lane functor from an expression in x (and y, z) of the lane type T.
#define TC_CL_FN(fn, params, expr)               \
  struct fn {                                    \
    template <class T>                           \
    TC_CL_INLINE auto operator()(params) const { \
      return expr;                               \
    }                                            \
  };
#define TC_CL_P1 T x
#define TC_CL_P2 T x, T y
#define TC_CL_P3 T x, T y, T z

// Functors with calls on whole chunks of lanes (SLEEF's vector functions)
// derive from vector_fn; maths.h defines chunked().
struct vector_fn {};
template <class V, class Fn, class... A>
TC_CL_INLINE V chunked(Fn fn, A... a);

template <class R, class Fn, class... A>
TC_CL_INLINE R lanes(Fn fn, A... a) {
  using Lane = decltype(fn(get(a, 0)...));
  if constexpr (std::is_base_of_v<vector_fn, Fn> && width < R >> 1) {
    return chunked<R>(fn, R(a)...);
  } else if constexpr (std::is_same_v<Lane, bool> && width<R> > 1) {
    return map<R>([fn](auto... l) { return fn(l...) ? elem<R>(-1) : elem<R>(0); }, a...);
  } else {
    return map<R>(fn, a...);
  }
}

// fn(lane, &out) on each lane of x; the outputs (of the functor's
// out<element> type) are stored to *p at once.
template <class R, class Fn, class V, class P>
TC_CL_INLINE R lanes_stored(Fn fn, V x, P p) {
  using O = typename Fn::template out<elem<R>>;
  R r{};
  rebind<R, O> s{};
  for (int i = 0; i < width<R>; ++i) {
    O lane;
    set(r, i, fn(get(x, i), &lane));
    set(s, i, lane);
  }
  *p = s;
  return r;
}

// Types derived from a gentype V.
template <class V>
using unsigned_of = rebind<V, uint_of<elem<V>>>;
template <class V>
using signed_of = rebind<V, sint_of<elem<V>>>;
// The result of a relational test: int for a scalar, the same-size signed
// lanes for a vector.
template <class V>
using test_of = std::conditional_t<width<V> == 1, int, signed_of<V>>;

}  // namespace texelcall::cl

// ---- Sets: X(T, w, ...) for each element type T and width suffix w ---------
#define TC_CL_SET(types, widths, X, ...) types(TC_CL_SET_T, X, widths, __VA_ARGS__)
#define TC_CL_SET_T(T, X, widths, ...) widths(TC_CL_SET_W, T, X, __VA_ARGS__)
#define TC_CL_SET_W(w, n, T, X, ...) X(T, w, __VA_ARGS__)
#define TC_CL_SINGLE(X, ...) X(float, __VA_ARGS__)
#define TC_CL_SET_FLOAT(X, ...) TC_CL_SET(TC_CL_FLOAT_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_FLOAT_VECTOR(X, ...) TC_CL_SET(TC_CL_FLOAT_TYPES, TC_CL_VECTOR_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_SINGLE(X, ...) TC_CL_SET(TC_CL_SINGLE, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_HALF(X, ...) TC_CL_SET(TC_CL_HALF_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_HALF_VECTOR(X, ...) TC_CL_SET(TC_CL_HALF_TYPES, TC_CL_VECTOR_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_GEOMETRIC_HALF(X, ...) TC_CL_SET(TC_CL_HALF_TYPES, TC_CL_GEOMETRIC_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_CROSS_HALF(X, ...) TC_CL_SET(TC_CL_HALF_TYPES, TC_CL_CROSS_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_SINGLE_VECTOR(X, ...) TC_CL_SET(TC_CL_SINGLE, TC_CL_VECTOR_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_GEOMETRIC(X, ...) TC_CL_SET(TC_CL_FLOAT_TYPES, TC_CL_GEOMETRIC_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_GEOMETRIC_SINGLE(X, ...) TC_CL_SET(TC_CL_SINGLE, TC_CL_GEOMETRIC_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_CROSS(X, ...) TC_CL_SET(TC_CL_FLOAT_TYPES, TC_CL_CROSS_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_INTEGER(X, ...) TC_CL_SET(TC_CL_INTEGER_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_INTEGER_VECTOR(X, ...) TC_CL_SET(TC_CL_INTEGER_TYPES, TC_CL_VECTOR_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_SIGNED(X, ...) TC_CL_SET(TC_CL_SIGNED_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_INT24(X, ...) TC_CL_SET(TC_CL_INT24_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_UPSAMPLE(X, ...) TC_CL_SET(TC_CL_UPSAMPLE_HI_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_ALL(X, ...) TC_CL_SET(TC_CL_ALL_TYPES, TC_CL_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SET_ALL_VECTOR(X, ...) TC_CL_SET(TC_CL_ALL_TYPES, TC_CL_VECTOR_WIDTHS, X, __VA_ARGS__)
#define TC_CL_SCALAR_WIDTH(X, ...) X(, 1, __VA_ARGS__)
#define TC_CL_SET_ATOMIC_INT32(X, ...) TC_CL_SET(TC_CL_ATOMIC_INT32_TYPES, TC_CL_SCALAR_WIDTH, X, __VA_ARGS__)
#define TC_CL_SET_ATOMIC_INT(X, ...) TC_CL_SET(TC_CL_ATOMIC_INT_TYPES, TC_CL_SCALAR_WIDTH, X, __VA_ARGS__)
#define TC_CL_SET_ATOMIC_XCHG(X, ...) TC_CL_SET(TC_CL_ATOMIC_XCHG_TYPES, TC_CL_SCALAR_WIDTH, X, __VA_ARGS__)
#define TC_CL_SET_C11_INT(X, ...) TC_CL_SET(TC_CL_C11_INT_TYPES, TC_CL_SCALAR_WIDTH, X, __VA_ARGS__)
#define TC_CL_SET_C11(X, ...) TC_CL_SET(TC_CL_C11_TYPES, TC_CL_SCALAR_WIDTH, X, __VA_ARGS__)
#define TC_CL_SET_C11_FLAG(X, ...) X(int, , __VA_ARGS__)
#define TC_CL_SET_C11_UINTPTR(X, ...) X(ulong, , __VA_ARGS__)
#define TC_CL_UPSAMPLE_HI_TYPES(X, ...) TC_CL_UPSAMPLE_TYPES(TC_CL_UPSAMPLE_HI, X, __VA_ARGS__)
#define TC_CL_UPSAMPLE_HI(H, L, R, X, ...) X(H, __VA_ARGS__)

// ---- Shapes: the declarator of `R name` for element type T, width suffix
// w and address space A; its arguments; the address spaces it is stamped for.
#define TC_CL_NO_SPACE(X, ...) X(, __VA_ARGS__)
#define TC_CL_DECL_V(R, name, T, w, A) R name(T##w x)
#define TC_CL_ARGS_V x
#define TC_CL_SPACES_V TC_CL_NO_SPACE
#define TC_CL_DECL_VV(R, name, T, w, A) R name(T##w x, T##w y)
#define TC_CL_ARGS_VV x, y
#define TC_CL_SPACES_VV TC_CL_NO_SPACE
#define TC_CL_DECL_VVV(R, name, T, w, A) R name(T##w x, T##w y, T##w z)
#define TC_CL_ARGS_VVV x, y, z
#define TC_CL_SPACES_VVV TC_CL_NO_SPACE
#define TC_CL_DECL_VS(R, name, T, w, A) R name(T##w x, T y)
#define TC_CL_ARGS_VS x, y
#define TC_CL_SPACES_VS TC_CL_NO_SPACE
#define TC_CL_DECL_VVS(R, name, T, w, A) R name(T##w x, T##w y, T z)
#define TC_CL_ARGS_VVS x, y, z
#define TC_CL_SPACES_VVS TC_CL_NO_SPACE
#define TC_CL_DECL_VSS(R, name, T, w, A) R name(T##w x, T y, T z)
#define TC_CL_ARGS_VSS x, y, z
#define TC_CL_SPACES_VSS TC_CL_NO_SPACE
#define TC_CL_DECL_SV(R, name, T, w, A) R name(T x, T##w y)
#define TC_CL_ARGS_SV x, y
#define TC_CL_SPACES_SV TC_CL_NO_SPACE
#define TC_CL_DECL_SSV(R, name, T, w, A) R name(T x, T y, T##w z)
#define TC_CL_ARGS_SSV x, y, z
#define TC_CL_SPACES_SSV TC_CL_NO_SPACE
// gentype and intn; gentype and one int.
#define TC_CL_DECL_VI(R, name, T, w, A) R name(T##w x, int##w y)
#define TC_CL_ARGS_VI x, y
#define TC_CL_SPACES_VI TC_CL_NO_SPACE
#define TC_CL_DECL_VI1(R, name, T, w, A) R name(T##w x, int y)
#define TC_CL_ARGS_VI1 x, y
#define TC_CL_SPACES_VI1 TC_CL_NO_SPACE
// select's condition: the same-size signed or unsigned lanes.
#define TC_CL_DECL_VVM(R, name, T, w, A) R name(T##w x, T##w y, ::texelcall::cl::signed_of<T##w> z)
#define TC_CL_ARGS_VVM x, y, z
#define TC_CL_SPACES_VVM TC_CL_NO_SPACE
#define TC_CL_DECL_VVU(R, name, T, w, A) R name(T##w x, T##w y, ::texelcall::cl::unsigned_of<T##w> z)
#define TC_CL_ARGS_VVU x, y, z
#define TC_CL_SPACES_VVU TC_CL_NO_SPACE
// upsample(hi, lo): lo has the unsigned lanes of hi.
#define TC_CL_DECL_UPSAMPLE(R, name, T, w, A) R name(T##w x, ::texelcall::cl::unsigned_of<T##w> y)
#define TC_CL_ARGS_UPSAMPLE x, y
#define TC_CL_SPACES_UPSAMPLE TC_CL_NO_SPACE
// gentype and a pointer to gentype (or to intn) in each store space.
#define TC_CL_DECL_VP(R, name, T, w, A) R name(T##w x, A T##w* y)
#define TC_CL_ARGS_VP x, y
#define TC_CL_SPACES_VP TC_CL_STORE_SPACES
#define TC_CL_DECL_VPI(R, name, T, w, A) R name(T##w x, A int##w* y)
#define TC_CL_ARGS_VPI x, y
#define TC_CL_SPACES_VPI TC_CL_STORE_SPACES
// vload<n>(offset, p) from each load space, vstore<n>(v, offset, p) to each
// store space: the width is part of the name.
#define TC_CL_DECL_LOAD(R, name, T, w, A) R name##w(size_t x, const A T* y)
#define TC_CL_ARGS_LOAD x, y
#define TC_CL_SPACES_LOAD TC_CL_LOAD_SPACES
#define TC_CL_DECL_STORE(R, name, T, w, A) R name##w(T##w x, size_t y, A T* z)
#define TC_CL_ARGS_STORE x, y, z
#define TC_CL_SPACES_STORE TC_CL_STORE_SPACES

// vload_half<n>(offset, p) from each load space and vstore_half<n>(v,
// offset, p) to each store space, p a pointer to half: the name is a pair
// (stem, suffix) with the width between them (vstore_half4_rtz).
#define TC_CL_HALF_NAME(w, pair) TC_CL_HALF_NAME_I(w, TC_CL_EXPAND pair)
#define TC_CL_HALF_NAME_I(w, ...) TC_CL_HALF_NAME_II(w, __VA_ARGS__)
#define TC_CL_HALF_NAME_II(w, stem, suffix) stem##w##suffix
#define TC_CL_DECL_HALF_LOAD(R, name, T, w, A) R TC_CL_HALF_NAME(w, name)(size_t x, const A half* y)
#define TC_CL_ARGS_HALF_LOAD x, y
#define TC_CL_SPACES_HALF_LOAD TC_CL_LOAD_SPACES
#define TC_CL_DECL_HALF_STORE(R, name, T, w, A) R TC_CL_HALF_NAME(w, name)(T##w x, size_t y, A half * z)
#define TC_CL_ARGS_HALF_STORE x, y, z
#define TC_CL_SPACES_HALF_STORE TC_CL_STORE_SPACES
// convert_half<n><suffix>(x), the name a (stem, suffix) pair as above, and
// convert_<T><n><suffix>(half<n>), the name the suffix.
#define TC_CL_DECL_TO_HALF(R, name, T, w, A) R TC_CL_HALF_NAME(w, name)(T##w x)
#define TC_CL_ARGS_TO_HALF x
#define TC_CL_SPACES_TO_HALF TC_CL_NO_SPACE
#define TC_CL_DECL_FROM_HALF(R, name, T, w, A) R TC_CL_CAT(convert_##T##w, name)(half##w x)
#define TC_CL_ARGS_FROM_HALF x
#define TC_CL_SPACES_FROM_HALF TC_CL_NO_SPACE
// OpenCL C 1.x atomics: a volatile pointer to __global or __local memory,
// and the operands.
#define TC_CL_DECL_ATOM_P(R, name, T, w, A) R name(volatile A T* x)
#define TC_CL_ARGS_ATOM_P x
#define TC_CL_SPACES_ATOM_P TC_CL_ATOMIC_SPACES
#define TC_CL_DECL_ATOM_PV(R, name, T, w, A) R name(volatile A T* x, T y)
#define TC_CL_ARGS_ATOM_PV x, y
#define TC_CL_SPACES_ATOM_PV TC_CL_ATOMIC_SPACES
#define TC_CL_DECL_ATOM_PVV(R, name, T, w, A) R name(volatile A T* x, T y, T z)
#define TC_CL_ARGS_ATOM_PVV x, y, z
#define TC_CL_SPACES_ATOM_PVV TC_CL_ATOMIC_SPACES
// OpenCL C 2.0 atomics: a volatile generic pointer to atomic_<T> (P), an
// operand (V; D: a ptrdiff_t one), a generic pointer to the expected value
// (E), then a memory order (O; compare_exchange takes two, for success
// and failure) and a scope (S).
#define TC_CL_C11_PTR(T) volatile TC_CL_GENERIC _Atomic(T)*
#define TC_CL_DECL_C11_P(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x)
#define TC_CL_ARGS_C11_P x
#define TC_CL_SPACES_C11_P TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PO(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, memory_order o)
#define TC_CL_ARGS_C11_PO x, o
#define TC_CL_SPACES_C11_PO TC_CL_NO_SPACE
#define TC_CL_DECL_C11_POS(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, memory_order o, memory_scope)
#define TC_CL_ARGS_C11_POS x, o
#define TC_CL_SPACES_C11_POS TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PV(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, T y)
#define TC_CL_ARGS_C11_PV x, y
#define TC_CL_SPACES_C11_PV TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PVO(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, T y, memory_order o)
#define TC_CL_ARGS_C11_PVO x, y, o
#define TC_CL_SPACES_C11_PVO TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PVOS(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, T y, memory_order o, memory_scope)
#define TC_CL_ARGS_C11_PVOS x, y, o
#define TC_CL_SPACES_C11_PVOS TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PD(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, ptrdiff_t y)
#define TC_CL_ARGS_C11_PD x, y
#define TC_CL_SPACES_C11_PD TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PDO(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, ptrdiff_t y, memory_order o)
#define TC_CL_ARGS_C11_PDO x, y, o
#define TC_CL_SPACES_C11_PDO TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PDOS(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, ptrdiff_t y, memory_order o, memory_scope)
#define TC_CL_ARGS_C11_PDOS x, y, o
#define TC_CL_SPACES_C11_PDOS TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PEV(R, name, T, w, A) R name(TC_CL_C11_PTR(T) x, TC_CL_GENERIC T* e, T y)
#define TC_CL_ARGS_C11_PEV x, e, y
#define TC_CL_SPACES_C11_PEV TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PEVO(R, name, T, w, A) \
  R name(TC_CL_C11_PTR(T) x, TC_CL_GENERIC T* e, T y, memory_order o, memory_order f)
#define TC_CL_ARGS_C11_PEVO x, e, y, o, f
#define TC_CL_SPACES_C11_PEVO TC_CL_NO_SPACE
#define TC_CL_DECL_C11_PEVOS(R, name, T, w, A) \
  R name(TC_CL_C11_PTR(T) x, TC_CL_GENERIC T* e, T y, memory_order o, memory_order f, memory_scope)
#define TC_CL_ARGS_C11_PEVOS x, e, y, o, f
#define TC_CL_SPACES_C11_PEVOS TC_CL_NO_SPACE

// ---- Result kinds -----------------------------------------------------------
#define TC_CL_R_SAME(T, w) T##w
#define TC_CL_R_SCALAR(T, w) T
#define TC_CL_R_INT(T, w) int
#define TC_CL_R_VOID(T, w) void
#define TC_CL_R_BOOL(T, w) bool
#define TC_CL_R_HALF(T, w) half##w
#define TC_CL_R_UNSIGNED(T, w) ::texelcall::cl::unsigned_of<T##w>
#define TC_CL_R_TEST(T, w) ::texelcall::cl::test_of<T##w>
#define TC_CL_R_UPSAMPLE(T, w) ::texelcall::cl::upsampled<T##w>

// ---- Bodies -----------------------------------------------------------------
#define TC_CL_BODY_LANES(R, impl, ...) ::texelcall::cl::lanes<R>(impl{}, __VA_ARGS__)
#define TC_CL_BODY_STORED(R, impl, ...) ::texelcall::cl::lanes_stored<R>(impl{}, __VA_ARGS__)
#define TC_CL_BODY_CALL(R, impl, ...) impl<R>(__VA_ARGS__)
// half forms (half.h): LANES or CALL on the half arguments' float values, a
// half result rounded once to nearest even.
#define TC_CL_BODY_LANES_HALF(R, impl, ...) \
  ::texelcall::cl::fp16::via_float<R>(      \
      [](auto... w) { return ::texelcall::cl::lanes<::texelcall::cl::fp16::widened<R>>(impl{}, w...); }, __VA_ARGS__)
#define TC_CL_BODY_STORED_HALF(R, impl, ...) ::texelcall::cl::fp16::stored_via_float<R>(impl{}, __VA_ARGS__)
#define TC_CL_BODY_CALL_HALF(R, impl, ...)                                                                     \
  ::texelcall::cl::fp16::via_float<R>([](auto... w) { return impl<::texelcall::cl::fp16::widened<R>>(w...); }, \
                                      __VA_ARGS__)

// ---- The stamp ----------------------------------------------------------------
#define TC_CL_DEFINE(set, name, impl, shape, result, how) set(TC_CL_DEFINE_T, name, impl, shape, result, how)
#define TC_CL_DEFINE_T(T, w, name, impl, shape, result, how) \
  TC_CL_SPACES_##shape(TC_CL_DEFINE_A, T, w, name, impl, shape, result, how)
#define TC_CL_DEFINE_A(A, T, w, name, impl, shape, result, how)      \
  TC_EXPORT_CXX TC_CL_DECL_##shape(result(T, w), name, T, w, A) {    \
    return TC_CL_BODY_##how(result(T, w), impl, TC_CL_ARGS_##shape); \
  }
