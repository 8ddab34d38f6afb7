// The relational functions: comparisons and classifications of float and
// double (1 for true in a scalar, all bits set in a vector lane), any and
// all of the signed integer types (the lanes' sign bits), select and
// bitselect of every type.
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::rel {

TC_CL_FN(isfinite, TC_CL_P1, __builtin_isfinite(x) != 0)
TC_CL_FN(isinf, TC_CL_P1, __builtin_isinf(x) != 0)
TC_CL_FN(isnan, TC_CL_P1, x != x)
TC_CL_FN(isnormal, TC_CL_P1, __builtin_isnormal(x) != 0)
TC_CL_FN(signbit, TC_CL_P1, __builtin_signbit(x) != 0)
TC_CL_FN(isequal, TC_CL_P2, x == y)
TC_CL_FN(isnotequal, TC_CL_P2, x != y)
TC_CL_FN(isgreater, TC_CL_P2, x > y)
TC_CL_FN(isgreaterequal, TC_CL_P2, x >= y)
TC_CL_FN(isless, TC_CL_P2, x < y)
TC_CL_FN(islessequal, TC_CL_P2, x <= y)
TC_CL_FN(islessgreater, TC_CL_P2, x<y || x> y)
TC_CL_FN(isordered, TC_CL_P2, x == x && y == y)
TC_CL_FN(isunordered, TC_CL_P2, x != x || y != y)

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
template <class R, class C>
TC_CL_INLINE R select(R a, R b, C c) {
  R r = a;
  for (int i = 0; i < width<R>; ++i)
    if (chosen(c, i)) set(r, i, get(b, i));
  return r;
}
TC_CL_FN(bitselect, TC_CL_P3,
         bits<T>(uint_of<T>((bits<uint_of<T>>(x) & ~bits<uint_of<T>>(z)) |
                            (bits<uint_of<T>>(y) & bits<uint_of<T>>(z)))))
template <class R, class V>
TC_CL_INLINE R any(V v) {
  for (int i = 0; i < width<V>; ++i)
    if (get(v, i) < 0) return 1;
  return 0;
}
template <class R, class V>
TC_CL_INLINE R all(V v) {
  for (int i = 0; i < width<V>; ++i)
    if (!(get(v, i) < 0)) return 0;
  return 1;
}

}  // namespace texelcall::cl::rel

#define TC_R(name, shape) TC_CL_DEFINE(TC_CL_SET_FLOAT, name, tc::rel::name, shape, TC_CL_R_TEST, LANES)
TC_CL_RELATIONAL_UNARY(TC_R, V)
TC_CL_RELATIONAL_BINARY(TC_R, VV)
#define TC_R_ANY_ALL(name, ...) TC_CL_DEFINE(TC_CL_SET_SIGNED, name, tc::rel::name, V, TC_CL_R_INT, CALL)
TC_CL_ANY_ALL(TC_R_ANY_ALL)
TC_CL_DEFINE(TC_CL_SET_ALL, select, tc::rel::select, VVM, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_ALL, select, tc::rel::select, VVU, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_ALL, bitselect, tc::rel::bitselect, VVV, TC_CL_R_SAME, LANES)
// half: the tests on the float values (exact), select and bitselect on the
// lanes' bits.
#define TC_R_HALF(name, shape) TC_CL_DEFINE(TC_CL_SET_HALF, name, tc::rel::name, shape, TC_CL_R_TEST, LANES_HALF)
TC_CL_RELATIONAL_UNARY(TC_R_HALF, V)
TC_CL_RELATIONAL_BINARY(TC_R_HALF, VV)
TC_CL_DEFINE(TC_CL_SET_HALF, select, tc::rel::select, VVM, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_HALF, select, tc::rel::select, VVU, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_HALF, bitselect, tc::rel::bitselect, VVV, TC_CL_R_SAME, LANES)
