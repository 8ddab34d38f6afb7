// The geometric functions of float and double vectors of 1 to 4 lanes.
// A float dot product, length and distance are computed in double and
// rounded once (no overflow, no cancellation); a double length is scaled
// by its largest lane so that it neither overflows nor underflows. normalize
// follows OpenCL C (computed on the vector scaled by a power of two): a zero vector is returned as it is, a vector with
// infinite lanes is the normalised vector of copysign(1, lane) in those
// lanes and 0 elsewhere, a NaN lane gives NaN in every lane.
#include "cl_builtins/cl_types.h"
#include "common/export.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::geo {

template <class V>
TC_CL_INLINE elem<V> dot(V a, V b) {
  using F = elem<V>;
  double s = 0;
  for (int i = 0; i < width<V>; ++i) s += double(get(a, i)) * double(get(b, i));
  return F(s);
}

template <class V>
TC_CL_INLINE elem<V> length(V p) {
  using F = elem<V>;
  if constexpr (std::is_same_v<F, float>) {
    double s = 0;
    for (int i = 0; i < width<V>; ++i) s += double(get(p, i)) * double(get(p, i));
    return float(fp_sqrt(s));
  } else {
    double m = 0;
    for (int i = 0; i < width<V>; ++i) {
      double a = fp_fabs(get(p, i));
      if (a != a) return a;
      m = a > m ? a : m;
    }
    if (m == 0 || fp_isinf(m)) return m;
    // A power of two near the largest lane, so that the scaling is exact.
    int e;
    fp_frexp(m, &e);
    double s = 0;
    for (int i = 0; i < width<V>; ++i) {
      double a = fp_ldexp(get(p, i), -e);
      s += a * a;
    }
    return fp_ldexp(fp_sqrt(s), e);
  }
}

template <class V>
TC_CL_INLINE V normalize(V p) {
  using F = elem<V>;
  bool any_inf = false, all_zero = true;
  for (int i = 0; i < width<V>; ++i) {
    F a = get(p, i);
    if (a != a) return map<V>([](F) { return F(__builtin_nan("")); }, p);
    any_inf |= fp_isinf(a);
    all_zero &= a == 0;
  }
  if (all_zero) return p;
  if (any_inf) p = map<V>([](F a) { return fp_isinf(a) ? fp_copysign(F(1), a) : fp_copysign(F(0), a); }, p);
  // Scaled by a power of two that brings the largest lane to [0.5, 1), so
  // that neither tiny nor huge vectors lose their direction; the sum, root
  // and quotients in double.
  F m = 0;
  for (int i = 0; i < width<V>; ++i) m = fp_fabs(get(p, i)) > m ? fp_fabs(get(p, i)) : m;
  int e;
  fp_frexp(m, &e);
  double s = 0;
  for (int i = 0; i < width<V>; ++i) {
    double a = fp_ldexp(double(get(p, i)), -e);
    s += a * a;
  }
  double l = fp_sqrt(s);
  return map<V>([l, e](F a) { return F(fp_ldexp(double(a), -e) / l); }, p);
}

template <class V>
TC_CL_INLINE V cross(V a, V b) {
  V r{};
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
  return r;
}

}  // namespace texelcall::cl::geo

#define TC_G_W(w, n, F)                                                                                      \
  TC_EXPORT_CXX F dot(F##w a, F##w b) { return tc::geo::dot(a, b); }                                         \
  TC_EXPORT_CXX F length(F##w p) { return tc::geo::length(p); }                                              \
  TC_EXPORT_CXX F distance(F##w a, F##w b) { return tc::geo::length(F##w(a - b)); }                          \
  TC_EXPORT_CXX F##w normalize(F##w p) { return tc::geo::normalize(p); }
#define TC_G_FAST_W(w, n, F)                                                                                         \
  TC_EXPORT_CXX F fast_length(F##w p) { return tc::geo::length(p); }                                                 \
  TC_EXPORT_CXX F fast_distance(F##w a, F##w b) { return tc::geo::length(F##w(a - b)); }                             \
  TC_EXPORT_CXX F##w fast_normalize(F##w p) { return tc::geo::normalize(p); }
#define TC_G_CROSS_W(w, n, F) \
  TC_EXPORT_CXX F##w cross(F##w a, F##w b) { return tc::geo::cross(a, b); }
#define TC_G_T(F, ...) TC_CL_GEOMETRIC_WIDTHS(TC_G_W, F) TC_CL_CROSS_WIDTHS(TC_G_CROSS_W, F)
TC_CL_FLOAT_TYPES(TC_G_T)
TC_CL_GEOMETRIC_WIDTHS(TC_G_FAST_W, float)
