// convert_<type><n>[_sat][_rte|_rtz|_rtp|_rtn] between every pair of the ten
// element types, stamped by conversions.cpp from the type, width, saturation
// and rounding lists.
//
// - integer to integer: the low bits without _sat, the clamped value with it;
//   the rounding mode changes nothing;
// - floating point to integer: rounded to an integral value by the mode
//   (default: toward zero), then NaN gives 0 and values outside the range
//   give the nearest limit. A conversion without _sat gives the same:
//   OpenCL C leaves that result to the implementation, and this one
//   saturates, so that it is the same at every level and every width;
// - to floating point: correctly rounded by the mode (default: to nearest
//   even, the kernel's only rounding mode). Directed modes compare the nearest
//   result with the exact value in long double (which holds every 64-bit
//   integer and every double) and step one unit toward the mode's side
//   where it lies on the wrong one.
#pragma once

#include "cl_builtins/cl_types.h"

namespace texelcall::cl {

enum class Rnd { Def, Rte, Rtz, Rtp, Rtn };

template <class T>
inline constexpr bool is_fp = std::is_floating_point_v<T>;

// The neighbour of a finite floating-point value one unit away from zero
// (Grow) or toward it.
template <bool Grow, class F>
TC_CL_INLINE F step(F r) {
  using U = uint_of<F>;
  U b = bits<U>(r);
  return bits<F>(Grow ? U(b + 1) : U(b - 1));
}

// Whether S to the floating-point F under mode R is the plain conversion:
// exact, or to nearest.
template <class F, Rnd R, class S>
inline constexpr bool plain_to_float = R == Rnd::Def || R == Rnd::Rte ||
                                       (std::is_integral_v<S> && sizeof(S) < 4) ||
                                       (std::is_integral_v<S> && sizeof(S) == 4 && sizeof(F) == 8) ||
                                       (is_fp<S> && sizeof(S) <= sizeof(F));

template <class F, Rnd R, class S>
TC_CL_INLINE F to_float(S x) {
  F r = static_cast<F>(x);
  if constexpr (plain_to_float<F, R, S>) {
    return r;
  } else {
    long double e = static_cast<long double>(x);
    if (e != e) return r;
    long double got = static_cast<long double>(r);
    if constexpr (R == Rnd::Rtz) {
      if ((got < 0 ? -got : got) > (e < 0 ? -e : e)) r = step<false>(r);
    } else if constexpr (R == Rnd::Rtp) {
      if (got < e) r = fp_signbit(r) ? step<false>(r) : step<true>(r);
    } else {
      if (got > e) r = fp_signbit(r) ? step<true>(r) : step<false>(r);
    }
    return r;
  }
}

template <Rnd R, class F>
TC_CL_INLINE F round_by(F x) {
  if constexpr (R == Rnd::Rte) return fp_roundeven(x);
  else if constexpr (R == Rnd::Rtp) return fp_ceil(x);
  else if constexpr (R == Rnd::Rtn) return fp_floor(x);
  else return fp_trunc(x);
}

template <class D, Rnd R, class S>
TC_CL_INLINE D float_to_int(S x) {
  S r = round_by<R>(x);
  constexpr S hi = S(std::numeric_limits<D>::max() / 2 + 1) * S(2);  // a power of two, exact
  constexpr S lo = S(std::numeric_limits<D>::min());                  // 0 or minus a power of two
  if (fp_isnan(r)) return 0;
  if (r < lo) return std::numeric_limits<D>::min();
  if (r >= hi) return std::numeric_limits<D>::max();
  return static_cast<D>(r);
}

// The limits of D that S can hold: clamping an S to them gives D's
// saturated value, and converts exactly.
template <class D, class S>
inline constexpr S sat_lo = S(__int128(std::numeric_limits<D>::min()) > __int128(std::numeric_limits<S>::min())
                                  ? __int128(std::numeric_limits<D>::min())
                                  : __int128(std::numeric_limits<S>::min()));
template <class D, class S>
inline constexpr S sat_hi = S(__int128(std::numeric_limits<D>::max()) < __int128(std::numeric_limits<S>::max())
                                  ? __int128(std::numeric_limits<D>::max())
                                  : __int128(std::numeric_limits<S>::max()));

template <class D, bool Sat, class S>
TC_CL_INLINE D int_to_int(S x) {
  if constexpr (Sat) {
    return static_cast<D>(x < sat_lo<D, S> ? sat_lo<D, S> : x > sat_hi<D, S> ? sat_hi<D, S> : x);
  } else {
    return static_cast<D>(static_cast<uint_of<D>>(x));
  }
}

template <class D, bool Sat, Rnd R>
struct Convert {
  template <class S>
  TC_CL_INLINE D operator()(S x) const {
    if constexpr (is_fp<D>) {
      return to_float<D, R>(x);
    } else if constexpr (is_fp<S>) {
      return float_to_int<D, R>(x);
    } else {
      return int_to_int<D, Sat>(x);
    }
  }
};

// A whole vector or scalar: the vector forms of the plain conversions and
// of floating point to integer are whole-vector operations (rounded lanes,
// then masks for NaN and the two limits), the others lane by lane.
template <class DV, bool Sat, Rnd R, class SV>
TC_CL_INLINE DV convert(SV x) {
  using D = elem<DV>;
  using S = elem<SV>;
  if constexpr (width<SV> == 1) {
    return Convert<D, Sat, R>{}(x);
  } else if constexpr (is_fp<D> && plain_to_float<D, R, S>) {
    return __builtin_convertvector(x, DV);
  } else if constexpr (!is_fp<D> && !is_fp<S>) {
    if constexpr (Sat) {
      x = x < sat_lo<D, S> ? sat_lo<D, S> : x;
      x = x > sat_hi<D, S> ? sat_hi<D, S> : x;
    }
    return __builtin_convertvector(x, DV);  // the low bits, or the clamped value
  } else if constexpr (!is_fp<D> && is_fp<S>) {
    SV r = map<SV>([](S v) { return round_by<R>(v); }, x);
    constexpr S hi = S(std::numeric_limits<D>::max() / 2 + 1) * S(2);
    constexpr S lo = S(std::numeric_limits<D>::min());
    auto below = r < lo;
    auto above = r >= hi;
    SV safe = (below | above | (r != r)) ? S(0) : r;
    DV v = __builtin_convertvector(safe, DV);
    using M = rebind<DV, sint_of<D>>;
    v = __builtin_convertvector(below, M) ? std::numeric_limits<D>::min() : v;
    v = __builtin_convertvector(above, M) ? std::numeric_limits<D>::max() : v;
    return v;
  } else {
    return map<DV>(Convert<D, Sat, R>{}, x);
  }
}

}  // namespace texelcall::cl
