// Templates of the leading- and trailing-zero counts and of the lane-mask
// expansion.
#ifndef TEXELCALL_BUILTINS_BITSCAN_H
#define TEXELCALL_BUILTINS_BITSCAN_H

#include "builtins/convert.h"
#include "common/lanes.h"

namespace texelcall {

// ---- Scalar counts -------------------------------------------------------

// Leading zeros of a 32-bit value, 32 for zero: lzcnt where the target has
// it, else the count of 2x+1 in 64 bits, which is never zero.
TC_INLINE uint32_t lz32(uint32_t x) {
#ifdef __LZCNT__
  return _lzcnt_u32(x);
#else
  return static_cast<uint32_t>(__builtin_clzll((static_cast<uint64_t>(x) << 1) | 1)) - 31;
#endif
}

// Trailing zeros of a 32-bit value, 32 for zero: tzcnt where the target has
// it, else a count in 64 bits with the guard bit 32 set.
TC_INLINE uint32_t tz32(uint32_t x) {
#ifdef __BMI__
  return _tzcnt_u32(x);
#else
  return static_cast<uint32_t>(__builtin_ctzll(static_cast<uint64_t>(x) | (uint64_t{1} << 32)));
#endif
}

// One element zero-extended to 32 bits and counted there, the difference of
// widths subtracted; 64 bits by halves: the upper half's count if it is
// not zero, else 32 plus the lower half's.
template <class E>
TC_INLINE E clz_scalar(E x) {
  if constexpr (sizeof(E) < 8) {
    return static_cast<E>(lz32(x) - (32 - 8 * sizeof(E)));
  } else {
    const uint32_t hi = lz32(static_cast<uint32_t>(x >> 32));
    const uint32_t lo = lz32(static_cast<uint32_t>(x));
    return hi + (lo & (0 - static_cast<uint32_t>(hi == 32)));
  }
}

// One element counted with the guard bit at its width (8- and 16-bit
// elements); 64 bits by halves: the lower half's count if it is not zero,
// else 32 plus the upper half's.
template <class E>
TC_INLINE E ctz_scalar(E x) {
  if constexpr (sizeof(E) < 4) {
    return static_cast<E>(tz32(x | (uint32_t{1} << (8 * sizeof(E)))));
  } else if constexpr (sizeof(E) == 4) {
    return tz32(x);
  } else {
    const uint32_t lo = tz32(static_cast<uint32_t>(x));
    const uint32_t hi = tz32(static_cast<uint32_t>(x >> 32));
    return lo + (hi & (0 - static_cast<uint32_t>(lo == 32)));
  }
}

// ---- Lane counts ---------------------------------------------------------

// Leading zeros of 32-bit lanes holding values below 2^23, 32 for zero:
// 2w+1 converts to float exactly and is never zero; its biased exponent e
// is 127 + the position of w's highest set bit + 1 (127 for w = 0), so the
// count is 159 - e.
template <class L>
TC_INLINE L lz32_lanes(L w) {
  using I = Rebind<L, int32_t>;
  using F = Rebind<L, float>;
  const F f = __builtin_convertvector((I)((w << 1) | 1), F);
  const I e = (I)f >> 23;
  return (L)(159 - e);
}

// Leading zeros of 64-bit lanes holding values below 2^52, 64 for zero:
// 2w+1 in the significand of 2^52, less 2^52, is its exact double (the
// subtraction is exact in every rounding mode and never gives zero); the
// count is 1087 minus its biased exponent.
template <class L>
TC_INLINE L lz64_lanes(L w) {
  using I = Rebind<L, int64_t>;
  using D = Rebind<L, double>;
  const D d = (D)((w << 1) | 0x4330000000000001ull) - 0x1p52;
  const I e = (I)d >> 52;
  return (L)(1087 - e);
}

// Leading zeros of each B-bit element of a vector whose lanes are 32 bits
// wide (B = 8, 16) or 64 bits wide (B = 32): each element is zero-extended
// to the lane, counted there, and the difference of widths subtracted.
template <int B, class L>
TC_INLINE L clz_in_lanes(L lanes) {
  constexpr int C = 8 * sizeof(Elem<L>);
  constexpr Elem<L> element_mask = (Elem<L>{1} << B) - 1;
  L counts = L{} ;
#pragma GCC unroll 4
  for (int k = 0; k < C / B; ++k) {
    const L e = (lanes >> (k * B)) & element_mask;
    L c;
    if constexpr (C == 32)
      c = lz32_lanes(e) - (C - B);
    else
      c = lz64_lanes(e) - (C - B);
    counts |= c << (k * B);
  }
  return counts;
}

// Up to four 8- or 16-bit elements in the low bytes of a register,
// zero-extended to 32-bit lanes, and back (the low byte or word of each
// lane).
template <int B>
TC_INLINE Vec<uint32_t, 4> widen_to_lanes32(__m128i x) {
  return (Vec<uint32_t, 4>)(B == 8 ? _mm_cvtepu8_epi32(x) : _mm_cvtepu16_epi32(x));
}
template <int B, class R>
TC_INLINE R narrow_from_lanes32(Vec<uint32_t, 4> lanes) {
  using Bytes = Vec<uint8_t, 16>;
  const auto low = low_bytes<4, B / 8>((Bytes)lanes, std::make_index_sequence<4 * (B / 8)>());
  R r = R{};
  memcpy(&r, &low, sizeof low);
  return r;
}

// clz of a vector in one register R of 16 or 32 bytes, whose first `lanes`
// elements are the argument's: 8- and 16-bit elements counted in 32-bit
// lanes (up to four widened into one register, more counted where they lie
// in their 32-bit lane), 32-bit elements in 64-bit lanes, 64-bit elements
// by halves.
template <int lanes, class R>
TC_INLINE R clz_register(R x) {
  constexpr int B = elem_bits<R>;
  using L32 = Vec<uint32_t, sizeof(R) / 4>;
  using L64 = Vec<uint64_t, sizeof(R) / 8>;
  if constexpr (B <= 16 && lanes <= 4) {
    return narrow_from_lanes32<B, R>(lz32_lanes(widen_to_lanes32<B>((__m128i)x)) - (32 - B));
  } else if constexpr (B <= 16) {
    return (R)clz_in_lanes<B>((L32)x);
  } else if constexpr (B == 32) {
    return (R)clz_in_lanes<32>((L64)x);
  } else {
    const L64 halves = clz_in_lanes<32>((L64)x);
    const L64 hi = halves >> 32;
    const L64 lo = halves & 0xFFFFFFFFull;
    return (R)(hi + (lo & (L64)(hi == 32)));
  }
}

// The population-count table of the values 0 to 15, repeated to fill a
// 256-bit register.
alignas(32) static const uint8_t kNibbleBitCount[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                                        0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The byte operations of the nibble count, for 128- and 256-bit registers.
TC_INLINE __m128i lookup_bytes(__m128i table, __m128i index) { return _mm_shuffle_epi8(table, index); }
TC_INLINE __m128i sum_byte_pairs(__m128i b) { return _mm_maddubs_epi16(b, _mm_set1_epi8(1)); }
TC_INLINE __m128i sum_word_pairs(__m128i w) { return _mm_madd_epi16(w, _mm_set1_epi16(1)); }
TC_INLINE __m128i sum_byte_octets(__m128i b) { return _mm_sad_epu8(b, _mm_setzero_si128()); }
#ifdef __AVX2__
TC_INLINE __m256i lookup_bytes(__m256i table, __m256i index) { return _mm256_shuffle_epi8(table, index); }
TC_INLINE __m256i sum_byte_pairs(__m256i b) { return _mm256_maddubs_epi16(b, _mm256_set1_epi8(1)); }
TC_INLINE __m256i sum_word_pairs(__m256i w) { return _mm256_madd_epi16(w, _mm256_set1_epi16(1)); }
TC_INLINE __m256i sum_byte_octets(__m256i b) { return _mm256_sad_epu8(b, _mm256_setzero_si256()); }
#endif

// The intrinsics' integer register type of 16 or 32 bytes.
template <int Bytes>
struct IntegerRegister;
template <>
struct IntegerRegister<16> {
  typedef __m128i type;
};
template <>
struct IntegerRegister<32> {
  typedef __m256i type;
};

// Set bits of each B-bit element: each 4-bit nibble (masked with 0x0F) is
// looked up in the table, 16 lookups per 128 bits, and the counts of an
// element's nibbles are added.
template <int B, class R>
TC_INLINE R popcount_elements(R x) {
  using M = typename IntegerRegister<sizeof(R)>::type;
  using Bytes = Vec<uint8_t, sizeof(R)>;
  M table;
  memcpy(&table, kNibbleBitCount, sizeof table);
  const Bytes lo = (Bytes)x & 0x0F;
  const Bytes hi = ((Bytes)x >> 4) & 0x0F;
  const M bytes = (M)((Bytes)lookup_bytes(table, (M)lo) + (Bytes)lookup_bytes(table, (M)hi));
  if constexpr (B == 8) return (R)bytes;
  if constexpr (B == 16) return (R)sum_byte_pairs(bytes);
  if constexpr (B == 32) return (R)sum_word_pairs(sum_byte_pairs(bytes));
  if constexpr (B == 64) return (R)sum_byte_octets(bytes);
}

// ctz of a vector in one register R of 16 or 32 bytes, whose first `lanes`
// elements are the argument's. Four 8- or 16-bit elements: widened to
// 32-bit lanes, the guard bit B set, the lowest set bit isolated as
// x AND -x, and the count is 31 minus that bit's leading zeros. Every other
// shape: (x AND -x) - 1 has the trailing zeros of x as its one bits (a zero
// element gives all B bits: no guard needed in a B-bit lane), counted with
// the nibble table.
template <int lanes, class R>
TC_INLINE R ctz_register(R x) {
  constexpr int B = elem_bits<R>;
  if constexpr (lanes == 4 && B <= 16) {
    const auto guarded = widen_to_lanes32<B>((__m128i)x) | (uint32_t{1} << B);
    const auto lowest = guarded & -guarded;
    return narrow_from_lanes32<B, R>(31 - lz32_lanes(lowest));
  } else {
    const R ones_below = (x & -x) - 1;
    return popcount_elements<B>(ones_below);
  }
}

// A vector member done in registers: a vector narrower than 16 bytes is
// zero-padded into one, a wider one is split into registers of the
// target's width (it is passed in memory: loads and stores).
template <class V, class F>
TC_INLINE V per_register(V x, F f) {
  constexpr int bytes = sizeof(V) < 16 ? 16 : sizeof(V) < kRegisterBytes ? sizeof(V) : kRegisterBytes;
  using R = Vec<Elem<V>, bytes / sizeof(Elem<V>)>;
  constexpr unsigned take = sizeof(V) < bytes ? sizeof(V) : bytes;
  V out;
#pragma GCC unroll 8
  for (unsigned k = 0; k < sizeof(V) / take; ++k) {
    R r = R{};
    memcpy(&r, reinterpret_cast<const char*>(&x) + k * bytes, take);
    const R q = f(r);
    memcpy(reinterpret_cast<char*>(&out) + k * bytes, &q, take);
  }
  return out;
}

// A clz (leading) or ctz member: scalars by the scalar counts, vectors
// register by register.
template <bool leading, class V>
TC_INLINE V bit_scan_member(V x) {
  if constexpr (is_scalar_v<V>)
    return leading ? clz_scalar(x) : ctz_scalar(x);
  else
    return per_register(x, [](auto r) __attribute__((always_inline)) {
      if constexpr (leading)
        return clz_register<Shape<V>::lanes>(r);
      else
        return ctz_register<Shape<V>::lanes>(r);
    });
}

// ---- Mask expansion ------------------------------------------------------

// Row j, position l: the bit of m that bit l of out_j copies, 4j + l/4.
// Byte indices, so that one pshufb gathers a row.
alignas(16) static const uint8_t kExpandIndex[4][16] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
    {4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7},
    {8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11},
    {12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15},
};

// m widened into sixteen byte lanes, all ones where bit l is set; each
// output gathers the lanes by its row of the index table and turns them
// back into a 16-bit mask. Stored out0, out1, out2, out3 in that order.
TC_INLINE void expand_mask(uint16_t m, uint16_t* out0, uint16_t* out1, uint16_t* out2, uint16_t* out3) {
  const __m128i spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(m), _mm_set_epi64x(0x0101010101010101, 0));
  const __m128i bit = _mm_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
  const __m128i lanes = _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
  uint16_t* const out[4] = {out0, out1, out2, out3};
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const __m128i row = _mm_load_si128(reinterpret_cast<const __m128i*>(kExpandIndex[j]));
    *out[j] = static_cast<uint16_t>(_mm_movemask_epi8(_mm_shuffle_epi8(lanes, row)));
  }
}

}  // namespace texelcall

#endif
