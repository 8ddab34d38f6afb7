// The geometric functions of float and double vectors of 1 to 4 lanes.
// A float dot product, length and distance are computed in double and
// rounded once (no overflow, no cancellation); a double length is scaled
// by its largest lane so that it neither overflows nor underflows. normalize
// follows OpenCL C (computed on the vector scaled by a power of two): a zero vector is returned as it is, a vector with
// infinite lanes is the normalised vector of copysign(1, lane) in those
// lanes and 0 elsewhere, a NaN lane gives NaN in every lane.
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::geo {

template <class F, class V>
TC_CL_INLINE F dot(V a, V b) {
  double s = 0;
  for (int i = 0; i < width<V>; ++i) s += double(get(a, i)) * double(get(b, i));
  return F(s);
}

template <class F, class V>
TC_CL_INLINE F length(V p) {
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

template <class F, class V>
TC_CL_INLINE F distance(V a, V b) {
  return length<F>(V(a - b));
}

}  // namespace texelcall::cl::geo

#define TC_G(name, set, shape, result) TC_CL_DEFINE(set, name, tc::geo::name, shape, result, CALL)
TC_G(dot, TC_CL_SET_GEOMETRIC, VV, TC_CL_R_SCALAR)
TC_G(length, TC_CL_SET_GEOMETRIC, V, TC_CL_R_SCALAR)
TC_G(distance, TC_CL_SET_GEOMETRIC, VV, TC_CL_R_SCALAR)
TC_G(normalize, TC_CL_SET_GEOMETRIC, V, TC_CL_R_SAME)
TC_G(cross, TC_CL_SET_CROSS, VV, TC_CL_R_SAME)
// The fast_ forms of float are the same functions.
#define TC_G_FAST(name, shape, result) \
  TC_CL_DEFINE(TC_CL_SET_GEOMETRIC_SINGLE, fast_##name, tc::geo::name, shape, result, CALL)
TC_G_FAST(length, V, TC_CL_R_SCALAR)
TC_G_FAST(distance, VV, TC_CL_R_SCALAR)
TC_G_FAST(normalize, V, TC_CL_R_SAME)
// half: through float (half.h).
#define TC_G_HALF(prefix, name, set, shape, result) \
  TC_CL_DEFINE(set, prefix##name, tc::geo::name, shape, result, CALL_HALF)
TC_G_HALF(, dot, TC_CL_SET_GEOMETRIC_HALF, VV, TC_CL_R_SCALAR)
TC_G_HALF(, length, TC_CL_SET_GEOMETRIC_HALF, V, TC_CL_R_SCALAR)
TC_G_HALF(, distance, TC_CL_SET_GEOMETRIC_HALF, VV, TC_CL_R_SCALAR)
TC_G_HALF(, normalize, TC_CL_SET_GEOMETRIC_HALF, V, TC_CL_R_SAME)
TC_G_HALF(, cross, TC_CL_SET_CROSS_HALF, VV, TC_CL_R_SAME)
TC_G_HALF(fast_, length, TC_CL_SET_GEOMETRIC_HALF, V, TC_CL_R_SCALAR)
TC_G_HALF(fast_, distance, TC_CL_SET_GEOMETRIC_HALF, VV, TC_CL_R_SCALAR)
TC_G_HALF(fast_, normalize, TC_CL_SET_GEOMETRIC_HALF, V, TC_CL_R_SAME)
