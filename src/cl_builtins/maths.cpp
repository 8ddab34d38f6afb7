// Every maths function of the lists in every overload.
#include "cl_builtins/maths.h"
#include "common/export.h"

namespace tc = ::texelcall::cl;

#define TC_M_UNARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x) { return tc::apply<tc::fn::name>(x); }
#define TC_M_BINARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F##w y) { return tc::apply<tc::fn::name>(x, y); }
#define TC_M_BINARY_SCALAR_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F y) { return tc::apply<tc::fn::name>(x, F##w(y)); }
#define TC_M_TERNARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F##w y, F##w z) { return tc::map<F##w>(tc::fn::name{}, x, y, z); }
#define TC_M_INT_ARG_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, int##w k) { return tc::map<F##w>(tc::fn::name{}, x, k); }
#define TC_M_POINTER_SPACE(space, w, F, name)                       \
  TC_EXPORT_CXX F##w name(F##w x, space F##w* p) {                                \
    F##w r{}, s{};                                                  \
    for (int i = 0; i < tc::width<F##w>; ++i) {                     \
      F lane;                                                       \
      tc::set(r, i, tc::name##_lane(tc::get(x, i), &lane));         \
      tc::set(s, i, lane);                                          \
    }                                                               \
    *p = s;                                                         \
    return r;                                                       \
  }
#define TC_M_FREXP_SPACE(space, w, F)                               \
  TC_EXPORT_CXX F##w frexp(F##w x, space int##w* p) {                             \
    F##w r{};                                                       \
    int##w s{};                                                     \
    for (int i = 0; i < tc::width<F##w>; ++i) {                     \
      int lane;                                                     \
      tc::set(r, i, tc::frexp_lane(tc::get(x, i), &lane));          \
      tc::set(s, i, lane);                                          \
    }                                                               \
    *p = s;                                                         \
    return r;                                                       \
  }
#define TC_M_POINTER_W(w, n, F, name) TC_CL_STORE_SPACES(TC_M_POINTER_SPACE, w, F, name)
#define TC_M_FREXP_W(w, n, F) TC_CL_STORE_SPACES(TC_M_FREXP_SPACE, w, F)
// ldexp(vector, int).
#define TC_M_LDEXP_SCALAR_W(w, n, F) \
  TC_EXPORT_CXX F##w ldexp(F##w x, int k) { return tc::map<F##w>(tc::fn::ldexp{}, x, int##w(k)); }

// Every float type and width of a function of a shape.
#define TC_M_TYPE(F, name, shape, widths) widths(TC_M_##shape##_W, F, name)
#define TC_M_SHAPE(name, shape, widths) TC_CL_FLOAT_TYPES(TC_M_TYPE, name, shape, widths)
TC_CL_MATH_UNARY(TC_M_SHAPE, UNARY, TC_CL_WIDTHS)
TC_CL_MATH_BINARY(TC_M_SHAPE, BINARY, TC_CL_WIDTHS)
TC_CL_MATH_BINARY_SCALAR(TC_M_SHAPE, BINARY_SCALAR, TC_CL_VECTOR_WIDTHS)
TC_CL_MATH_TERNARY(TC_M_SHAPE, TERNARY, TC_CL_WIDTHS)
TC_CL_MATH_INT_ARG(TC_M_SHAPE, INT_ARG, TC_CL_WIDTHS)
TC_CL_MATH_POINTER(TC_M_SHAPE, POINTER, TC_CL_WIDTHS)
#define TC_M_FREXP_T(F, ...) TC_CL_WIDTHS(TC_M_FREXP_W, F)
TC_CL_FLOAT_TYPES(TC_M_FREXP_T)
#define TC_M_LDEXP_T(F, ...) TC_CL_VECTOR_WIDTHS(TC_M_LDEXP_SCALAR_W, F)
TC_CL_FLOAT_TYPES(TC_M_LDEXP_T)

// native_<name> and half_<name> of float.
#define TC_N_UNARY_W(w, n, name, prefix) \
  TC_EXPORT_CXX float##w prefix##name(float##w x) { return tc::apply<tc::fn::name>(x); }
#define TC_N_BINARY_W(w, n, name, prefix) \
  TC_EXPORT_CXX float##w prefix##name(float##w x, float##w y) { return tc::apply<tc::fn::name>(x, y); }
#define TC_N_UNARY(name, prefix) TC_CL_WIDTHS(TC_N_UNARY_W, name, prefix)
#define TC_N_BINARY(name, prefix) TC_CL_WIDTHS(TC_N_BINARY_W, name, prefix)
#define TC_N_PREFIX(prefix, ...) TC_CL_NATIVE_UNARY(TC_N_UNARY, prefix) TC_CL_NATIVE_BINARY(TC_N_BINARY, prefix)
TC_CL_NATIVE_PREFIXES(TC_N_PREFIX)
