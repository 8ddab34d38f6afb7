// The relational functions: comparisons and classifications of float and
// double (1 for true in a scalar, all bits set in a vector lane), any and
// all of the signed integer types (the lanes' sign bits), select and
// bitselect of every type.
#include "cl_builtins/cl_types.h"
#include "common/export.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::rel {

#define TC_R_FN(fn, params, expr)                \
  struct fn {                                    \
    template <class F>                           \
    TC_CL_INLINE bool operator()(params) const { \
      return expr;                               \
    }                                            \
  };
#define TC_R1 F x
#define TC_R2 F x, F y
TC_R_FN(isfinite, TC_R1, __builtin_isfinite(x))
TC_R_FN(isinf, TC_R1, __builtin_isinf(x))
TC_R_FN(isnan, TC_R1, x != x)
TC_R_FN(isnormal, TC_R1, __builtin_isnormal(x))
TC_R_FN(signbit, TC_R1, __builtin_signbit(x))
TC_R_FN(isequal, TC_R2, x == y)
TC_R_FN(isnotequal, TC_R2, x != y)
TC_R_FN(isgreater, TC_R2, x > y)
TC_R_FN(isgreaterequal, TC_R2, x >= y)
TC_R_FN(isless, TC_R2, x < y)
TC_R_FN(islessequal, TC_R2, x <= y)
TC_R_FN(islessgreater, TC_R2, x < y || x > y)
TC_R_FN(isordered, TC_R2, x == x && y == y)
TC_R_FN(isunordered, TC_R2, x != x || y != y)

// The result of a test for a scalar (int 1) or vector (lanes of -1).
template <class V, class Fn, class... A>
TC_CL_INLINE auto test(Fn fn, A... a) {
  if constexpr (width<V> == 1) {
    return int(fn(a...));
  } else {
    using R = rebind<V, sint_of<elem<V>>>;
    return map<R>([fn](auto... l) { return sint_of<elem<V>>(fn(l...) ? -1 : 0); }, a...);
  }
}

// A lane of c "is set": the scalar c is non-zero, a vector lane has its
// sign bit set.
template <class C>
TC_CL_INLINE bool chosen(C c, int i) {
  if constexpr (width<C> == 1) {
    (void)i;
    return c != 0;
  } else {
    return sint_of<elem<C>>(get(c, i)) < 0;
  }
}
template <class V, class C>
TC_CL_INLINE V select(V a, V b, C c) {
  V r = a;
  for (int i = 0; i < width<V>; ++i)
    if (chosen(c, i)) set(r, i, get(b, i));
  return r;
}
template <class V>
TC_CL_INLINE V bitselect(V a, V b, V c) {
  using U = uint_of<elem<V>>;
  return map<V>([](elem<V> x, elem<V> y, elem<V> z) { return bits<elem<V>>(U((bits<U>(x) & ~bits<U>(z)) | (bits<U>(y) & bits<U>(z)))); }, a, b, c);
}
template <class V>
TC_CL_INLINE int any(V v) {
  for (int i = 0; i < width<V>; ++i)
    if (get(v, i) < 0) return 1;
  return 0;
}
template <class V>
TC_CL_INLINE int all(V v) {
  for (int i = 0; i < width<V>; ++i)
    if (!(get(v, i) < 0)) return 0;
  return 1;
}

}  // namespace texelcall::cl::rel

#define TC_R_UNARY_W(w, n, F, name) \
  TC_EXPORT_CXX auto name(F##w x) { return tc::rel::test<F##w>(tc::rel::name{}, x); }
#define TC_R_BINARY_W(w, n, F, name) \
  TC_EXPORT_CXX auto name(F##w x, F##w y) { return tc::rel::test<F##w>(tc::rel::name{}, x, y); }
#define TC_R_TYPE(F, name, shape) TC_CL_WIDTHS(TC_R_##shape##_W, F, name)
#define TC_R_SHAPE(name, shape) TC_CL_FLOAT_TYPES(TC_R_TYPE, name, shape)
TC_CL_RELATIONAL_UNARY(TC_R_SHAPE, UNARY)
TC_CL_RELATIONAL_BINARY(TC_R_SHAPE, BINARY)

#define TC_R_ANY_ALL_W(w, n, T, name) \
  TC_EXPORT_CXX int name(T##w x) { return tc::rel::name(x); }
#define TC_R_ANY_ALL_T(T, name) TC_CL_WIDTHS(TC_R_ANY_ALL_W, T, name)
#define TC_R_ANY_ALL(name, ...) TC_CL_SIGNED_TYPES(TC_R_ANY_ALL_T, name)
TC_CL_ANY_ALL(TC_R_ANY_ALL)

#define TC_R_SELECT_W(w, n, T)                                                                          \
  TC_EXPORT_CXX T##w select(T##w a, T##w b, tc::rebind<T##w, tc::sint_of<T>> c) { return tc::rel::select(a, b, c); } \
  TC_EXPORT_CXX T##w select(T##w a, T##w b, tc::rebind<T##w, tc::uint_of<T>> c) { return tc::rel::select(a, b, c); } \
  TC_EXPORT_CXX T##w bitselect(T##w a, T##w b, T##w c) { return tc::rel::bitselect(a, b, c); }
#define TC_R_SELECT_T(T, ...) TC_CL_WIDTHS(TC_R_SELECT_W, T)
TC_CL_ALL_TYPES(TC_R_SELECT_T)
