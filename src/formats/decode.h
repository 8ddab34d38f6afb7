// The decode rule of every format: stored pixel bytes to four lanes.
//
// decode<O, T>(p) reads exactly the bytes of the pixel at p, each once, and
// returns the pixel in the result type of T. Every reader and decoder of the
// library decodes through this one template, so the same bytes, constants and
// order of operations hold everywhere.
//
// The decode works in two steps:
//  1. placement: the stored channels are put into their result lanes, and the
//     constant lanes get the channel code that decodes to exactly 0 or 1
//     (255 for UNORM_INT8, 0x3C00 for HALF_FLOAT, ...);
//  2. the channel rule of T is applied to all four lanes at once.
#ifndef TEXELCALL_FORMATS_DECODE_H
#define TEXELCALL_FORMATS_DECODE_H

#include "common/format.h"
#include "common/lane_ops.h"
#include "formats/srgb_table.h"

namespace texelcall {

// K8 and K16: the single-precision values nearest to 1/255 and 1/65535.
constexpr uint32_t kK8Bits = 0x3B808081u;
constexpr uint32_t kK16Bits = 0x37800080u;

// The stored code whose decoded value is exactly 1 in a constant lane.
constexpr uint64_t one_code(Type t) {
  switch (t) {
    case Type::UNORM_INT8:
      return 255;
    case Type::UNORM_INT16:
      return 65535;
    case Type::SNORM_INT8:
      return 127;
    case Type::SNORM_INT16:
      return 32767;
    case Type::HALF_FLOAT:
      return 0x3C00;
    case Type::FLOAT:
      return 0x3F800000u;
    default:
      return 1;
  }
}

// The constant-lane codes of an order, packed B bits per lane.
constexpr uint64_t constant_codes(Order o, Type t) {
  const int B = channel_bytes(t) * 8;
  const Placement pl = placement(o);
  uint64_t constant = 0;
  for (int k = 0; k < 4; ++k)
    if (pl.one[k]) constant |= one_code(t) << (k * B);
  return constant;
}

// One bit at the bottom of every B-bit lane that stored channel 0 feeds.
constexpr uint64_t spread_bits(Order o, int B) {
  const Placement pl = placement(o);
  uint64_t spread = 0;
  for (int k = 0; k < 4; ++k)
    if (pl.src[k] == 0) spread |= uint64_t{1} << (k * B);
  return spread;
}

// pshuflw control that copies 16-bit lane 0 into every lane channel 0 feeds
// and lane 1 (zero) into the others.
constexpr int spread_shuffle(Order o) {
  const Placement pl = placement(o);
  int control = 0;
  for (int k = 0; k < 4; ++k) control |= (pl.src[k] == 0 ? 0 : 1) << (2 * k);
  return control;
}

// For 8- and 16-bit channels: the stored codes placed in result order and
// packed into the low 32 or 64 bits of a vector (lane k at bits k*B ..
// k*B+B-1), from one load of the whole pixel. Four channels keep memory
// order (BGRA is swizzled after widening); one or two channels are spread
// and get the constant-lane codes.
template <Order O, Type T>
TC_INLINE __m128i packed_codes(const uint8_t* p) {
  constexpr int B = channel_bytes(T) * 8;
  constexpr int n = channel_count(O);
  constexpr uint64_t constant = constant_codes(O, T);
  if constexpr (n == 4) {
    return B == 8 ? _mm_cvtsi32_si128((int)load_u32(p)) : _mm_cvtsi64_si128((long long)load_u64(p));
  } else if constexpr (B == 8) {
    constexpr uint32_t spread = (uint32_t)spread_bits(O, 8);
    const uint32_t v = n == 2 ? load_u16(p) : load_u8(p) * spread;
    return _mm_cvtsi32_si128((int)(v | (uint32_t)constant));
  } else {
    // 16-bit channels: spread in the vector (a 64-bit constant would cost a
    // general-register move of its own).
    __m128i v = _mm_cvtsi32_si128((int)(n == 2 ? load_u32(p) : load_u16(p)));
    if constexpr (n == 1 && lanes_fed(O, 0) != 0x1) {
      v = _mm_shufflelo_epi16(v, spread_shuffle(O));
    }
    if constexpr (constant != 0) v = _mm_or_si128(v, _mm_set_epi64x(0, (long long)constant));
    return v;
  }
}

// Half-precision to single-precision conversion of the four low 16-bit
// elements of h (exact for every value; NaNs come out quiet with their ten
// fraction bits kept, as the hardware conversion does).
TC_INLINE __m128 half_to_float(__m128i packed) {
#if defined(__F16C__)
  return _mm_cvtph_ps(packed);
#else
  const __m128i h = _mm_cvtepu16_epi32(packed);
  const __m128i sign = _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(0x8000)), 16);
  const __m128i em = _mm_and_si128(h, _mm_set1_epi32(0x7FFF));
  const __m128i exp = _mm_and_si128(h, _mm_set1_epi32(0x7C00));
  // Normal halves: rebias the exponent (127 - 15 = 112).
  const __m128i normal = _mm_add_epi32(_mm_slli_epi32(em, 13), _mm_set1_epi32(112 << 23));
  // Subnormal halves (and zero): fraction * 2^-24, both steps exact.
  const __m128i sub = _mm_castps_si128(
      _mm_mul_ps(_mm_cvtepi32_ps(em), _mm_castsi128_ps(_mm_set1_epi32(0x33800000))));
  // Infinities and NaNs: all-ones exponent, fraction kept, NaNs quieted.
  const __m128i frac = _mm_and_si128(h, _mm_set1_epi32(0x03FF));
  const __m128i is_nan = _mm_cmpgt_epi32(frac, _mm_setzero_si128());
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_set1_epi32(0x7F800000), _mm_slli_epi32(frac, 13)),
      _mm_and_si128(is_nan, _mm_set1_epi32(0x00400000)));
  const __m128i is_sub = _mm_cmpeq_epi32(exp, _mm_setzero_si128());
  const __m128i is_special = _mm_cmpeq_epi32(exp, _mm_set1_epi32(0x7C00));
  __m128i bits = _mm_blendv_epi8(normal, sub, is_sub);
  bits = _mm_blendv_epi8(bits, special, is_special);
  return _mm_castsi128_ps(_mm_or_si128(bits, sign));
#endif
}

// Stored 32-bit channels placed in result lanes, with `one` (the code of
// 1) in the constant lanes. Four channels are one aligned load (they come in
// memory order). Otherwise the words are put where they feed: in place at
// the bottom (x, or x and y), shifted into w, or broadcast to every lane;
// the constant lanes are then ORed in where those lanes are zero and blended
// in where they hold a word. A word standing in one lane among mostly
// constant lanes (DEPTH) is blended into a vector of ones instead.
template <Order O>
TC_INLINE __m128i place_words(const uint8_t* p, uint32_t one) {
  constexpr int n = channel_count(O);
  constexpr int fed = lanes_fed(O, 0) | (n == 2 ? lanes_fed(O, 1) : 0);
  constexpr int ones = one_lanes(O);
  if constexpr (n == 4) {
    static_assert(placement_shuffle(O) == kIdentityShuffle, "four 32-bit channels stay in memory order");
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (n == 1 && __builtin_popcount(ones) > __builtin_popcount(fed)) {
    static_assert(fed == 0x1, "the word of a mostly constant pixel stands in lane x");
    return _mm_blend_epi16(_mm_set1_epi32((int)one), _mm_cvtsi32_si128((int)load_u32(p)), word_blend(fed));
  } else {
    static_assert(n == 1 || (lanes_fed(O, 0) == 0x1 && lanes_fed(O, 1) == 0x2), "two channels land in x and y");
    constexpr int held = n == 2 ? 0x3 : fed == 0x1 ? 0x1 : fed == 0x8 ? 0x8 : 0xF;
    static_assert(held == fed || (fed | ones) == 0xF, "a broadcast word leaves no lane that must be 0");
    __m128i v;
    if constexpr (n == 2) {
      v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (held == 0x1) {
      v = _mm_cvtsi32_si128((int)load_u32(p));
    } else if constexpr (held == 0x8) {
      v = _mm_slli_si128(_mm_cvtsi32_si128((int)load_u32(p)), 12);
    } else {
      v = _mm_set1_epi32((int)load_u32(p));
    }
    if constexpr (ones == 0) {
      return v;
    } else if constexpr ((held & ones) == 0) {
      return _mm_or_si128(v, _mm_setr_epi32(ones & 1 ? (int)one : 0, ones & 2 ? (int)one : 0,
                                            ones & 4 ? (int)one : 0, ones & 8 ? (int)one : 0));
    } else {
      return _mm_blend_epi16(v, _mm_set1_epi32((int)one), word_blend(ones));
    }
  }
}

// The channel rule of a normalised type T (for order O) on stored codes
// held in 32-bit lanes, sign- or zero-extended: one pixel's four lanes, or
// one channel of several work-items.
template <Order O, Type T, class IV>
TC_INLINE auto channel_rule(IV lanes) {
  const auto f = to_float(lanes);
  if constexpr (T == Type::UNORM_INT8) {
    return f * splat_bits(lanes, kK8Bits);
  } else if constexpr (T == Type::UNORM_INT16 && (O == Order::R || O == Order::DEPTH)) {
    return f / splat_bits(lanes, 0x477FFF00u);  // 65535.0
  } else if constexpr (T == Type::UNORM_INT16) {
    return f * splat_bits(lanes, kK16Bits);
  } else if constexpr (T == Type::SNORM_INT8) {
    return max_f(f / splat_bits(lanes, 0x42FE0000u), splat_bits(lanes, 0xBF800000u));  // 127.0, -1.0
  } else {  // SNORM_INT16
    static_assert(T == Type::SNORM_INT16, "channel_rule serves the normalised integer types");
    return max_f(f / splat_bits(lanes, 0x46FFFE00u), splat_bits(lanes, 0xBF800000u));  // 32767.0, -1.0
  }
}

template <Order O, Type T>
TC_INLINE Result<T> decode(const uint8_t* p) {
  if constexpr (is_srgb(O)) {
    // Colour channels through the sRGB table, alpha divided by 255.0. Each
    // byte is loaded once and used as the index of its lookup directly; the
    // lanes are filled by inserts.
    constexpr Placement pl = placement(O);
    const uint32_t r = p[pl.src[0]], g = p[pl.src[1]], b = p[pl.src[2]], a = p[pl.src[3]];
    __m128 v = _mm_load_ss(&kSrgbTable[r]);
    v = _mm_insert_ps(v, _mm_load_ss(&kSrgbTable[g]), 0x10);
    v = _mm_insert_ps(v, _mm_load_ss(&kSrgbTable[b]), 0x20);
    const __m128 alpha = _mm_div_ss(_mm_cvtepi32_ps(_mm_cvtsi32_si128((int)a)), _mm_set_ss(255.0f));
    return as_float4(_mm_insert_ps(v, alpha, 0x30));
  } else if constexpr (channel_bytes(T) == 4) {
    const __m128i w = place_words<O>(p, (uint32_t)one_code(T));
    return from_m128i<Result<T>>(w);
  } else {
    const __m128i packed = packed_codes<O, T>(p);
    if constexpr (T == Type::HALF_FLOAT) {
      return as_float4(half_to_float(packed));
    } else {
      __m128i lanes;
      if constexpr (channel_bytes(T) == 1) {
        lanes = has_signed_codes(T) ? _mm_cvtepi8_epi32(packed) : _mm_cvtepu8_epi32(packed);
      } else {
        lanes = has_signed_codes(T) ? _mm_cvtepi16_epi32(packed) : _mm_cvtepu16_epi32(packed);
      }
      if constexpr (channel_count(O) == 4 && placement_shuffle(O) != kIdentityShuffle) {
        lanes = _mm_shuffle_epi32(lanes, placement_shuffle(O));
      }
      if constexpr (is_integer(T)) {
        return from_m128i<Result<T>>(lanes);
      } else {
        return as_float4(channel_rule<O, T>(lanes));
      }
    }
  }
}

// The constant lanes of order O set to 1.0 in a colour computed from a
// single channel (LUMINANCE's alpha after a blend); the other lanes are kept
// bit for bit.
template <Order O>
TC_INLINE float4 with_one_lanes(float4 colour) {
  return as_float4(_mm_blend_ps(m128(colour), _mm_set1_ps(1.0f), one_lanes(O)));
}

// The single channel of an INTENSITY or LUMINANCE pixel, as one value: lane x
// of the full decode.
template <Order O, Type T>
TC_INLINE float decode_value(const uint8_t* p) {
  if constexpr (T == Type::FLOAT) {
    return bits_as<float>(load_u32(p));
  } else if constexpr (T == Type::UNORM_INT8) {
    return (float)(int)load_u8(p) * bits_as<float>(kK8Bits);
  } else if constexpr (T == Type::UNORM_INT16) {
    return (float)(int)load_u16(p) * bits_as<float>(kK16Bits);
  } else {  // HALF_FLOAT
    return _mm_cvtss_f32(half_to_float(_mm_cvtsi32_si128((int)load_u16(p))));
  }
}

}  // namespace texelcall

#endif
