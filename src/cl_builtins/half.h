// Half precision (cl_khr_fp16): the exact conversions between half codes and
// float or double lanes that every half built-in goes through.
//
// - half to float is exact; a NaN comes out quiet with its ten fraction bits
//   at the top of the float's fraction, its sign kept;
// - float to half is rounded by the mode (default and _rte: to nearest even;
//   _rtz, _rtp, _rtn directed), without flushing subnormals; a finite value
//   beyond the largest half becomes infinity where the mode rounds away from
//   zero on its side (to nearest: from 65520 on) and 65504 otherwise; a NaN
//   becomes a quiet NaN of the same sign keeping its ten highest fraction
//   bits;
// - double to half is rounded once: the double is first rounded to a float
//   toward zero with the inexact bit kept in its last place (round to odd),
//   which loses nothing the half rounding looks at (a float has 13 more
//   fraction bits), then rounded to half by the mode.
//
// With F16C (x86-64-v3) the conversions are the processor's, with the mode
// in the rounding immediate (the MXCSR is never read); without it
// (x86-64-v2) they are the integer code below. The tests sweep both.
#pragma once

#include "cl_builtins/conversions.h"
#include "cl_builtins/stamps.h"

#if defined(__F16C__)
#include <immintrin.h>
#endif

typedef __fp16 half;
typedef tc_vec<half, 2> half2;
typedef tc_vec<half, 3> half3;
typedef tc_vec<half, 4> half4;
typedef tc_vec<half, 8> half8;
typedef tc_vec<half, 16> half16;

namespace texelcall::cl::fp16 {

// Whether mode M rounds an inexact value of sign `negative` away from zero.
template <Rnd M>
TC_CL_INLINE bool away(bool negative) {
  return (M == Rnd::Rtp && !negative) || (M == Rnd::Rtn && negative);
}

// The half code of the float with bits b, by mode M.
template <Rnd M>
TC_CL_INLINE uint encode_bits(uint b) {
  const uint sign = (b >> 16) & 0x8000u;
  const uint a = b & 0x7FFFFFFFu;
  if (a > 0x7F800000u) return sign | 0x7E00u | ((a >> 13) & 0x03FFu);  // NaN
  if (a == 0x7F800000u) return sign | 0x7C00u;
  // The code is src >> shift rounded by the bits shifted out: at and above
  // 2^-14 the float rebiased (127 - 15 = 112) with 13 bits dropped; below
  // it |x| * 2^24 as an integer, the significand shifted by 126 - exponent
  // (at least 14; 26 leaves nothing of the 24-bit significand). A carry out
  // of the fraction steps the exponent, or a subnormal up to the smallest
  // normal code, as it should.
  const uint e = a >> 23;
  const bool normal = a >= 0x38800000u;
  const uint src = normal ? a - (112u << 23) : (a & 0x7FFFFFu) | (e ? 0x800000u : 0u);
  const uint shift = normal ? 13u : (126u - (e ? e : 1u) < 26u ? 126u - (e ? e : 1u) : 26u);
  const uint t = src >> shift;
  const uint r = src & ((1u << shift) - 1u);
  const uint mid = 1u << (shift - 1u);
  uint inc = 0;
  if constexpr (M == Rnd::Def || M == Rnd::Rte) {
    inc = r > mid || (r == mid && (t & 1u));
  } else {
    inc = away<M>(sign != 0) && r != 0;
  }
  uint h = t + inc;
  if (h >= 0x7C00u) {  // beyond the largest finite half
    const bool to_inf = M == Rnd::Def || M == Rnd::Rte || away<M>(sign != 0);
    h = to_inf ? 0x7C00u : 0x7BFFu;
  }
  return sign | h;
}

// The float bits of half code h.
TC_CL_INLINE uint decode_bits(uint h) {
  const uint sign = (h & 0x8000u) << 16;
  const uint em = h & 0x7FFFu;
  const uint frac = h & 0x03FFu;
  if (em >= 0x7C00u) return sign | 0x7F800000u | (frac << 13) | (frac ? 0x00400000u : 0u);
  if (em >= 0x0400u) return sign | ((em << 13) + (112u << 23));
  // Subnormal halves and zero: frac * 2^-24, exact.
  return sign | bits<uint>(static_cast<float>(static_cast<int>(frac)) * 0x1p-24f);
}

#if defined(__F16C__)
template <Rnd M>
inline constexpr int kImmediate = M == Rnd::Rtz   ? _MM_FROUND_TO_ZERO
                                  : M == Rnd::Rtp ? _MM_FROUND_TO_POS_INF
                                  : M == Rnd::Rtn ? _MM_FROUND_TO_NEG_INF
                                                  : _MM_FROUND_TO_NEAREST_INT;
#endif

// n floats to n half codes by mode M, and back.
template <Rnd M, int N>
TC_CL_INLINE void encode(const float* in, ushort* out) {
#if defined(__F16C__)
  for (int i = 0; i < N; i += 8) {
    const int k = N - i < 8 ? N - i : 8;
    __m128i h;
    if (k > 4) {
      __m256 v = _mm256_setzero_ps();
      __builtin_memcpy(&v, in + i, k * sizeof(float));
      h = _mm256_cvtps_ph(v, kImmediate<M>);
    } else {
      __m128 v = _mm_setzero_ps();
      __builtin_memcpy(&v, in + i, k * sizeof(float));
      h = _mm_cvtps_ph(v, kImmediate<M>);
    }
    __builtin_memcpy(out + i, &h, k * sizeof(ushort));
  }
#else
  for (int i = 0; i < N; ++i) out[i] = static_cast<ushort>(encode_bits<M>(bits<uint>(in[i])));
#endif
}
template <int N>
TC_CL_INLINE void decode(const ushort* in, float* out) {
#if defined(__F16C__)
  for (int i = 0; i < N; i += 8) {
    const int k = N - i < 8 ? N - i : 8;
    __m128i h = _mm_setzero_si128();
    __builtin_memcpy(&h, in + i, k * sizeof(ushort));
    // The empty asm keeps the optimiser from narrowing what follows to half
    // arithmetic (trunc of a widened half becomes a half trunc, which x86
    // can only do lane by lane through float).
    if (k > 4) {
      __m256 v = _mm256_cvtph_ps(h);
      __asm__("" : "+x"(v));
      __builtin_memcpy(out + i, &v, k * sizeof(float));
    } else {
      __m128 v = _mm_cvtph_ps(h);
      __asm__("" : "+x"(v));
      __builtin_memcpy(out + i, &v, k * sizeof(float));
    }
  }
#else
  for (int i = 0; i < N; ++i) out[i] = bits<float>(decode_bits(in[i]));
#endif
}

// A double rounded to a float toward zero, its last bit set where that was
// inexact (round to odd): the half rounding of the result is that of d.
TC_CL_INLINE float round_to_odd(double d) {
  float f = to_float<float, Rnd::Rtz>(d);
  if (static_cast<double>(f) != d && d == d) f = bits<float>(bits<uint>(f) | 1u);
  return f;
}

// The half codes of a scalar or vector V of float, double or an integer
// type, by mode M. An integer is converted to float first: exactly where
// its magnitude is below 2^24, and beyond that to a float of its sign far
// past the largest half, which rounds as the integer does.
template <Rnd M, class V>
TC_CL_INLINE void encode_lanes(V v, ushort* out) {
  float f[width<V>];
  for (int i = 0; i < width<V>; ++i) {
    if constexpr (std::is_same_v<elem<V>, double>) {
      f[i] = round_to_odd(get(v, i));
    } else {
      f[i] = static_cast<float>(get(v, i));  // exact up to 2^24, and beyond it past every half
    }
  }
  encode<M, width<V>>(f, out);
}

// Half codes as the half lanes of R, and the half lanes of H as floats.
template <class R>
TC_CL_INLINE R from_codes(const ushort* h) {
  R r{};
  __builtin_memcpy(&r, h, width<R> * sizeof(ushort));
  return r;
}
template <class H>
TC_CL_INLINE rebind<H, float> to_floats(H x) {
  ushort h[width<H>];
  float f[width<H>];
  __builtin_memcpy(h, &x, sizeof h);
  decode<width<H>>(h, f);
  rebind<H, float> r{};
  for (int i = 0; i < width<H>; ++i) set(r, i, f[i]);
  return r;
}

// The half functions computed through float: R's float counterpart, the
// arguments' float values, and fn's float result rounded to half once (to
// nearest even); results of other types (relational tests, ints) as they
// come.
template <class R>
using widened = std::conditional_t<std::is_same_v<elem<R>, half>, rebind<R, float>, R>;
template <class A>
TC_CL_INLINE auto widen(A a) {
  if constexpr (std::is_same_v<elem<A>, half>) {
    return to_floats(a);
  } else {
    return a;
  }
}
template <class R>
TC_CL_INLINE R narrow(widened<R> r) {
  if constexpr (std::is_same_v<elem<R>, half>) {
    ushort h[width<R>];
    encode_lanes<Rnd::Rte>(r, h);
    return from_codes<R>(h);
  } else {
    return r;
  }
}
template <class R, class Fn, class... A>
TC_CL_INLINE R via_float(Fn fn, A... a) {
  return narrow<R>(fn(widen(a)...));
}
// The pointer forms: fn(lane, &out) on the float values; the result and a
// floating-point out lane rounded to half, an int one as it is, stored to *p.
template <class R, class Fn, class V, class P>
TC_CL_INLINE R stored_via_float(Fn fn, V x, P p) {
  using O = typename Fn::template out<float>;
  rebind<widened<R>, O> s{};
  widened<R> r = lanes_stored<widened<R>>(fn, to_floats(x), &s);
  if constexpr (std::is_same_v<O, float>) {
    *p = narrow<R>(s);
  } else {
    *p = s;
  }
  return narrow<R>(r);
}

}  // namespace texelcall::cl::fp16
