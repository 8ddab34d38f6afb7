// Templates of the integer width conversions, the double-to-float narrowings
// and the selects.
#ifndef TEXELCALL_BUILTINS_CONVERT_H
#define TEXELCALL_BUILTINS_CONVERT_H

#include <cstddef>

#include "common/lanes.h"

namespace texelcall {

enum class Width { zext, sext, trunc };

// The bytes of x's low elements, R source bytes per element keeping the
// first K of each: the truncation of little-endian elements is a fixed byte
// selection (one pshufb on a register-sized piece).
template <int R, int K, class Bytes, std::size_t... I>
TC_INLINE auto low_bytes(Bytes b, std::index_sequence<I...>) {
  return __builtin_shufflevector(b, b, static_cast<int>((I / K) * R + I % K)...);
}

// One register-sized piece of a narrowing: one byte selection.
template <class ToPiece, class FromPiece>
TC_INLINE ToPiece narrow_piece(FromPiece p) {
  using FE = Elem<FromPiece>;
  using TE = Elem<ToPiece>;
  if constexpr (is_scalar_v<FromPiece>) {
    return static_cast<ToPiece>(p);
  } else {
    using Bytes = Vec<uint8_t, sizeof(FromPiece)>;
    constexpr int lanes = Shape<FromPiece>::lanes;
    return (ToPiece)low_bytes<sizeof(FE), sizeof(TE)>((Bytes)p, std::make_index_sequence<lanes * sizeof(TE)>());
  }
}

// A full register of elements widened from the low bytes of p: one
// pmovsx/pmovzx.
template <bool sign, int A, int B>
TC_INLINE auto widen_register(__m128i p) {
#ifdef __AVX2__
#define TC_WIDEN_LOW(a, b) \
  if constexpr (A == a && B == b) return sign ? _mm256_cvtepi##a##_epi##b(p) : _mm256_cvtepu##a##_epi##b(p);
#else
#define TC_WIDEN_LOW(a, b) \
  if constexpr (A == a && B == b) return sign ? _mm_cvtepi##a##_epi##b(p) : _mm_cvtepu##a##_epi##b(p);
#endif
  TC_WIDEN_LOW(8, 16) TC_WIDEN_LOW(8, 32) TC_WIDEN_LOW(8, 64)
  TC_WIDEN_LOW(16, 32) TC_WIDEN_LOW(16, 64) TC_WIDEN_LOW(32, 64)
#undef TC_WIDEN_LOW
}

// x as 16-byte pieces, zero-padded.
template <class V>
struct Pieces16 {
  __m128i p[(sizeof(V) + 15) / 16];
  TC_INLINE explicit Pieces16(V x) {
    if constexpr (sizeof(V) == 32 && kRegisterBytes == 32) {
      p[0] = _mm256_castsi256_si128((__m256i)x);
      p[1] = _mm256_extracti128_si256((__m256i)x, 1);
    } else if constexpr (sizeof(V) == 16) {
      p[0] = (__m128i)x;
    } else {
      if constexpr (sizeof(V) < 16) p[0] = _mm_setzero_si128();
      memcpy(p, &x, sizeof(V));
    }
  }
};

// Result register k of a widening, from the argument's byte `first`.
template <bool sign, int first, int A, int B>
TC_INLINE void widen_piece_into(char* out, int k, const __m128i* in) {
  const auto q = widen_register<sign, A, B>(_mm_srli_si128(in[first / 16], first % 16));
  memcpy(out + k * sizeof q, &q, sizeof q);
}

// Argument register k of a narrowing, into its place in the result.
template <class ToPiece, class FromPiece>
TC_INLINE void narrow_piece_into(char* out, const char* in, int k) {
  FromPiece p;
  memcpy(&p, in + k * sizeof p, sizeof p);
  const ToPiece q = narrow_piece<ToPiece>(p);
  memcpy(out + k * sizeof q, &q, sizeof q);
}

// Element-wise conversion, done so that the wider side of every step fills
// at most one vector register: a vector that fits is converted whole; a
// wider result is made register by register from byte-shifted 16-byte
// pieces of the argument; a wider argument is narrowed register by register
// and the small results are joined.
template <bool sign, class To, class From, std::size_t... K>
TC_INLINE To convert_by_pieces(From x, std::index_sequence<K...>) {
  using FE = Elem<From>;
  using TE = Elem<To>;
  constexpr int lanes = Shape<From>::lanes;
  if constexpr (sizeof...(K) == 1) {
    if constexpr (sizeof(TE) > sizeof(FE))
      return convert_lanes<To>(x);
    else
      return narrow_piece<To>(x);
  } else if constexpr (sizeof(TE) > sizeof(FE)) {
    constexpr int per = kRegisterBytes / sizeof(TE);
    const Pieces16<From> in(x);
    To r;
    (widen_piece_into<sign, K * per * sizeof(FE), 8 * sizeof(FE), 8 * sizeof(TE)>(
         reinterpret_cast<char*>(&r), K, in.p),
     ...);
    return r;
  } else {
    constexpr int per = kRegisterBytes / sizeof(FE);
    using FromPiece = Vec<FE, per>;
    using ToPiece = Vec<TE, per>;
    static_assert(lanes % per == 0, "whole registers");
    To r;
    (narrow_piece_into<ToPiece, FromPiece>(reinterpret_cast<char*>(&r), reinterpret_cast<const char*>(&x), K), ...);
    return r;
  }
}
template <bool sign, class To, class From>
TC_INLINE To convert_by_pieces(From x) {
  constexpr int wide = sizeof(Elem<To>) > sizeof(Elem<From>) ? sizeof(Elem<To>) : sizeof(Elem<From>);
  constexpr int bytes = Shape<From>::lanes * wide;
  constexpr int pieces = bytes <= kRegisterBytes ? 1 : bytes / kRegisterBytes;
  return convert_by_pieces<sign, To>(x, std::make_index_sequence<pieces>());
}

// zext reads the elements as unsigned, sext as signed, trunc keeps the low
// bits of the unsigned view. The result is formed unsigned (wrapping) and
// handed back with the result type's signed elements; the views cost nothing.
template <Width op, class To, class From>
TC_INLINE To convert_width(From x) {
  using Read = std::conditional_t<op == Width::sext, std::make_signed_t<Elem<From>>,
                                  std::make_unsigned_t<Elem<From>>>;
  using Made = std::make_unsigned_t<Elem<To>>;
  static_assert((op == Width::trunc) == (sizeof(Elem<To>) < sizeof(Elem<From>)), "widen or narrow");
  const Rebind<To, Made> made = convert_by_pieces<op == Width::sext, Rebind<To, Made>>(view_as<Read>(x));
  return view_as<Elem<To>>(made);
}

// Double to float by the current rounding mode (cvtsd2ss / cvtpd2ps read
// MXCSR): overflow, NaN quieting and subnormal results as IEEE 754 gives.
template <class To, class From>
TC_INLINE To narrow_double(From x) {
  return convert_lanes<To>(x);
}

// b where the mask element's top bit is set, else a: a signed test against
// zero reads that bit only (one blendv per register of elements).
template <class V>
TC_INLINE V select_by_top_bit(V a, V b, V mask) {
  using Register = Vec<Elem<V>, kRegisterBytes / sizeof(Elem<V>)>;
  static_assert(sizeof(V) % kRegisterBytes == 0, "whole registers");
  V r;
#pragma GCC unroll 8
  for (unsigned k = 0; k < sizeof(V) / kRegisterBytes; ++k) {
    Register ra, rb, rm;
    memcpy(&ra, reinterpret_cast<const char*>(&a) + k * kRegisterBytes, kRegisterBytes);
    memcpy(&rb, reinterpret_cast<const char*>(&b) + k * kRegisterBytes, kRegisterBytes);
    memcpy(&rm, reinterpret_cast<const char*>(&mask) + k * kRegisterBytes, kRegisterBytes);
    const Register q = rm < 0 ? rb : ra;
    memcpy(reinterpret_cast<char*>(&r) + k * kRegisterBytes, &q, kRegisterBytes);
  }
  return r;
}

}  // namespace texelcall

#endif
