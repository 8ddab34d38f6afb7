// The maths functions of the kernel language: lane functors, one per
// function, and the chunked calls of SLEEF's vector functions. maths.cpp
// stamps the overloads from the lists of cl_lists.h.
//
// Exact functions are computed in code (the C library's fmod, frexp, modf and
// ldexp through clang's builtins, which are exact too). The transcendental
// ones are SLEEF's 1.0-ulp functions (hypot: 0.5 ulp), inside every bound
// OpenCL C sets for a full-profile device; native_ and half_ forms are the
// same functions (their bounds are wider). sqrt is correctly rounded,
// rsqrt of a float is 1/sqrt in double rounded once.
#pragma once

#include <sleef.h>

#include "cl_builtins/stamps.h"

namespace texelcall::cl {

// SLEEF's vector functions of the level: chunks of `lanes` floats or
// `lanes / 2` doubles.
#if defined(__AVX2__)
#define TC_SLEEF_ISA avx2
#define TC_SLEEF_FW 8
#define TC_SLEEF_DW 4
#elif defined(__SSE4_1__)
#define TC_SLEEF_ISA sse4
#define TC_SLEEF_FW 4
#define TC_SLEEF_DW 2
#else
#define TC_SLEEF_ISA sse2
#define TC_SLEEF_FW 4
#define TC_SLEEF_DW 2
#endif
#define TC_SLEEF_VF TC_CL_CAT(Sleef_, TC_CL_CAT(TC_CL_CAT(f, TC_SLEEF_FW), _))
#define TC_SLEEF_NAME(name, type, w, acc) TC_CL_CAT(TC_CL_CAT(TC_CL_CAT(Sleef_##name##type, w), _##acc), TC_SLEEF_ISA)
using fchunk = float __attribute__((vector_size(TC_SLEEF_FW * 4)));
using dchunk = double __attribute__((vector_size(TC_SLEEF_DW * 8)));
template <class F>
using chunk_of = std::conditional_t<std::is_same_v<F, float>, fchunk, dchunk>;

// V from fn applied to chunks of the vectors a...: the lanes are copied into
// zero-padded chunks, fn(chunk...) gives the result chunks.
template <class V, class Fn, class... A>
TC_CL_INLINE V chunked(Fn fn, A... a) {
  using F = elem<V>;
  using C = chunk_of<F>;
  constexpr int cw = sizeof(C) / sizeof(F);
  constexpr int n = width<V>;
  constexpr int chunks = (n + cw - 1) / cw;
  F out[chunks * cw];
  F in[sizeof...(A)][chunks * cw] = {};
  int k = 0;
  ((__builtin_memcpy(in[k++], &a, n * sizeof(F))), ...);
  for (int c = 0; c < chunks; ++c) {
    C args[sizeof...(A)];
    for (size_t j = 0; j < sizeof...(A); ++j) __builtin_memcpy(&args[j], in[j] + c * cw, sizeof(C));
    C r;
    if constexpr (sizeof...(A) == 1) {
      r = fn(args[0]);
    } else {
      r = fn(args[0], args[1]);
    }
    __builtin_memcpy(out + c * cw, &r, sizeof(C));
  }
  V v;
  __builtin_memcpy(&v, out, n * sizeof(F));
  return v;
}

// A SLEEF function of one or two arguments with accuracy suffix acc: the
// functor's lane call and chunk call.
#define TC_SLEEF_FN(fn, name, acc, ...)                                            \
  struct fn : vector_fn {                                                          \
    TC_CL_INLINE float operator()(__VA_ARGS__(float)) const {                      \
      return Sleef_##name##f_##acc(TC_SLEEF_ARGS(__VA_ARGS__));                    \
    }                                                                              \
    TC_CL_INLINE double operator()(__VA_ARGS__(double)) const {                    \
      return Sleef_##name##_##acc(TC_SLEEF_ARGS(__VA_ARGS__));                     \
    }                                                                              \
    TC_CL_INLINE fchunk operator()(__VA_ARGS__(fchunk)) const {                    \
      return TC_SLEEF_NAME(name, f, TC_SLEEF_FW, acc)(TC_SLEEF_ARGS(__VA_ARGS__)); \
    }                                                                              \
    TC_CL_INLINE dchunk operator()(__VA_ARGS__(dchunk)) const {                    \
      return TC_SLEEF_NAME(name, d, TC_SLEEF_DW, acc)(TC_SLEEF_ARGS(__VA_ARGS__)); \
    }                                                                              \
  };
#define TC_SLEEF_P1(T) T x
#define TC_SLEEF_P2(T) T x, T y
#define TC_SLEEF_ARGS(params) TC_SLEEF_ARGS_##params
#define TC_SLEEF_ARGS_TC_SLEEF_P1 x
#define TC_SLEEF_ARGS_TC_SLEEF_P2 x, y

namespace fn {
TC_SLEEF_FN(sin, sin, u10, TC_SLEEF_P1)
TC_SLEEF_FN(cos, cos, u10, TC_SLEEF_P1)
TC_SLEEF_FN(tan, tan, u10, TC_SLEEF_P1)
TC_SLEEF_FN(asin, asin, u10, TC_SLEEF_P1)
TC_SLEEF_FN(acos, acos, u10, TC_SLEEF_P1)
TC_SLEEF_FN(atan, atan, u10, TC_SLEEF_P1)
TC_SLEEF_FN(exp_, exp, u10, TC_SLEEF_P1)
TC_SLEEF_FN(exp2, exp2, u10, TC_SLEEF_P1)
TC_SLEEF_FN(exp10, exp10, u10, TC_SLEEF_P1)
TC_SLEEF_FN(log, log, u10, TC_SLEEF_P1)
TC_SLEEF_FN(log2, log2, u10, TC_SLEEF_P1)
TC_SLEEF_FN(log10, log10, u10, TC_SLEEF_P1)
TC_SLEEF_FN(cbrt, cbrt, u10, TC_SLEEF_P1)
TC_SLEEF_FN(pow_, pow, u10, TC_SLEEF_P2)
// SLEEF's double exp overflows from x = 0x1.62e42fe102c84p+9, short of
// ln(DBL_MAX), and its double pow wherever the result is within about 1.7e-6
// of DBL_MAX. An infinite double result r of finite arguments is computed
// again as the square of the half power, e^(x/2) * e^(x/2) or
// |x|^(y/2) * |x|^(y/2) with the sign of an odd power of x: within 2.5 ulps
// (twice SLEEF's 1 ulp and one rounding), and infinite where the result
// really overflows. A zero base keeps r (half the smallest y is no power).
// Floats are SLEEF's own: their thresholds are the type's.
struct exp_halves {
  TC_CL_INLINE double operator()(double, double x) const {
    double h = exp_{}(x * 0.5);
    return h * h;
  }
};
struct pow_halves {
  TC_CL_INLINE double operator()(double r, double x, double y) const {
    if (x == 0) return r;
    double half = y * 0.5, h = pow_{}(fp_fabs(x), half);
    bool odd = y == fp_trunc(y) && half != fp_trunc(half);
    return fp_copysign(h * h, odd ? x : 1.0);
  }
};
template <class Raw, class Halves>
struct overflow_checked : vector_fn {
  template <class... A>
  TC_CL_INLINE auto operator()(A... a) const {
    auto r = Raw{}(a...);
    if constexpr (std::is_same_v<decltype(r), double>) {
      if (fp_isinf(r) && (!fp_isinf(a) && ...)) r = Halves{}(r, a...);
    } else if constexpr (std::is_same_v<decltype(r), dchunk>) {
      for (int i = 0; i < TC_SLEEF_DW; ++i)
        if (fp_isinf(r[i])) r[i] = (*this)(double(a[i])...);
    }
    return r;
  }
};
using exp = overflow_checked<exp_, exp_halves>;
using pow = overflow_checked<pow_, pow_halves>;
// SLEEF's sinh and cosh overflow before the results do (float near 89,
// double near 709.8, where e^|x| / 2 is still finite up to 710.47): floats go
// through the double functions, rounded once more; doubles beyond 709 are
// (e^(|x|/2) / 2) * e^(|x|/2), within 3 ulps.
TC_SLEEF_FN(sinh_, sinh, u10, TC_SLEEF_P1)
TC_SLEEF_FN(cosh_, cosh, u10, TC_SLEEF_P1)
TC_CL_INLINE double half_exp_abs(double x) {
  double h = exp_{}(fp_fabs(x) * 0.5);
  return (h * 0.5) * h;
}
struct sinh {
  TC_CL_INLINE float operator()(float x) const { return float((*this)(double(x))); }
  TC_CL_INLINE double operator()(double x) const {
    return fp_fabs(x) > 709 && !fp_isinf(x) ? fp_copysign(half_exp_abs(x), x) : sinh_{}(x);
  }
};
struct cosh {
  TC_CL_INLINE float operator()(float x) const { return float((*this)(double(x))); }
  TC_CL_INLINE double operator()(double x) const {
    return fp_fabs(x) > 709 && !fp_isinf(x) ? half_exp_abs(x) : cosh_{}(x);
  }
};
TC_SLEEF_FN(tanh, tanh, u10, TC_SLEEF_P1)
TC_SLEEF_FN(atan2, atan2, u10, TC_SLEEF_P2)
TC_SLEEF_FN(hypot, hypot, u05, TC_SLEEF_P2)

TC_CL_FN(floor, TC_CL_P1, fp_floor(x))
TC_CL_FN(ceil, TC_CL_P1, fp_ceil(x))
TC_CL_FN(round, TC_CL_P1, fp_round(x))
TC_CL_FN(rint, TC_CL_P1, fp_rint(x))
TC_CL_FN(trunc, TC_CL_P1, fp_trunc(x))
TC_CL_FN(fabs, TC_CL_P1, fp_fabs(x))
TC_CL_FN(sqrt, TC_CL_P1, fp_sqrt(x))
TC_CL_FN(recip, TC_CL_P1, T(1) / x)
TC_CL_FN(divide, TC_CL_P2, x / y)
TC_CL_FN(fmin, TC_CL_P2, fp_fmin(x, y))
TC_CL_FN(fmax, TC_CL_P2, fp_fmax(x, y))
TC_CL_FN(fmod, TC_CL_P2, fp_fmod(x, y))
TC_CL_FN(copysign, TC_CL_P2, fp_copysign(x, y))
// NaN in either gives NaN; otherwise x - y when x > y, else +0.
TC_CL_FN(fdim, TC_CL_P2, (x != x || y != y) ? x + y : x > y ? x - y : T(0))
TC_CL_FN(fma, TC_CL_P3, fp_fma(x, y, z))
TC_CL_FN(mad, TC_CL_P3, x* y + z)

// 1/sqrt(x): a float through double, rounded once; a double in two steps.
struct rsqrt {
  TC_CL_INLINE float operator()(float x) const { return float(1.0 / fp_sqrt(double(x))); }
  TC_CL_INLINE double operator()(double x) const { return 1.0 / fp_sqrt(x); }
};

// pow for x >= 0 only: NaN for x < 0, 0^0, inf^0 and 1^inf; 0^y is +0 or
// +inf whatever the sign of the zero.
struct powr {
  template <class F>
  TC_CL_INLINE F operator()(F x, F y) const {
    F nan = __builtin_nanf("");
    if (x != x || y != y) return x + y;
    if (x < 0 || (x == 0 && y == 0) || (fp_isinf(x) && y == 0) || (x == 1 && fp_isinf(y))) return nan;
    return pow{}(fp_fabs(x), y);
  }
};

// x to the integer power n: a float in double (exact operands, one rounding
// after SLEEF's), a double through pow (every int is a double).
struct pown {
  TC_CL_INLINE float operator()(float x, int n) const { return float(pow{}(double(x), double(n))); }
  TC_CL_INLINE double operator()(double x, int n) const { return pow{}(x, double(n)); }
};
struct ldexp {
  template <class F>
  TC_CL_INLINE F operator()(F x, int n) const {
    return fp_ldexp(x, n);
  }
};
}  // namespace fn

// The pointer functions' lanes: the result, and the out<F> lane stored.
namespace fn {
struct sincos {
  template <class F>
  using out = F;
  TC_CL_INLINE float operator()(float x, float* c) const {
    Sleef_float2 r = Sleef_sincosf_u10(x);
    *c = r.y;
    return r.x;
  }
  TC_CL_INLINE double operator()(double x, double* c) const {
    Sleef_double2 r = Sleef_sincos_u10(x);
    *c = r.y;
    return r.x;
  }
};
// x - floor(x), below 1; a zero and inf give a zero of their sign, NaN NaN
// (and floor(x) is stored: the zero itself for a zero).
struct fract {
  template <class F>
  using out = F;
  template <class F>
  TC_CL_INLINE F operator()(F x, F* i) const {
    F f = fp_floor(x);
    *i = f;
    if (fp_isinf(x) || x == 0) return fp_copysign(F(0), x);
    F r = x - f;
    constexpr F below_one = F(1) - std::numeric_limits<F>::epsilon() / 2;
    return r < below_one ? r : r != r ? r : below_one;
  }
};
struct modf {
  template <class F>
  using out = F;
  template <class F>
  TC_CL_INLINE F operator()(F x, F* i) const {
    return fp_modf(x, i);
  }
};
struct frexp {
  template <class F>
  using out = int;
  template <class F>
  TC_CL_INLINE F operator()(F x, int* e) const {
    return fp_frexp(x, e);
  }
};
}  // namespace fn

}  // namespace texelcall::cl
