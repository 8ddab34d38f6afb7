// The encode rule of every format: four lanes to the stored bytes of a pixel.
//
// Encoding is two steps:
//  1. the channel rule of the type turns all four lanes into integer codes
//     (encode_codes<O, T>), each already within the channel's range;
//  2. store_codes<O, T> puts the lanes that the channel order takes into
//     memory order and stores exactly the pixel's bytes, nothing else; it
//     never reads the destination.
#ifndef TEXELCALL_FORMATS_ENCODE_H
#define TEXELCALL_FORMATS_ENCODE_H

#include "common/format.h"
#include "formats/srgb_encode_table.h"
#include "texelcall/vmath.h"

namespace texelcall {

// Integer channel rules. Unsigned lanes saturate with an unsigned minimum
// (so 2^31 and above saturate too); signed lanes clamp to the channel range.
//
// narrow_unsigned_lanes<T> applies the unsigned rule to every lane of a
// vector-extension vector of unsigned 32-bit lanes (uint4, uint8, uint16);
// narrow_unsigned<T> is the same rule on an __m128i of four such lanes.
template <Type T, class U>
TC_INLINE U narrow_unsigned_lanes(U u) {
  if constexpr (T == Type::UNSIGNED_INT8) {
    return u > 255u ? 255u : u;
  } else if constexpr (T == Type::UNSIGNED_INT16) {
    return u > 65535u ? 65535u : u;
  } else {
    return u;
  }
}

template <Type T>
TC_INLINE __m128i narrow_unsigned(__m128i u) {
  return (__m128i)narrow_unsigned_lanes<T>((uint4)u);
}

template <Type T>
TC_INLINE __m128i narrow_signed(__m128i v) {
  // The signed-saturating packs clamp to the 16- and 8-bit ranges exactly:
  // min(max(v, -32768), 32767) and min(max(v, -128), 127).
  if constexpr (T == Type::SIGNED_INT8) {
    const __m128i v16 = _mm_packs_epi32(v, v);
    return _mm_cvtepi8_epi32(_mm_packs_epi16(v16, v16));
  } else if constexpr (T == Type::SIGNED_INT16) {
    return _mm_cvtepi16_epi32(_mm_packs_epi32(v, v));
  } else {
    return v;
  }
}

struct ByteShuffle {
  char b[16];
};

// pshufb control that moves the low `cb` bytes of each stored lane of order o
// to memory order at the bottom of the vector (other bytes zero).
constexpr ByteShuffle store_shuffle(Order o, int cb) {
  ByteShuffle s{};
  for (int i = 0; i < 16; ++i) s.b[i] = -1;
  for (int k = 0; k < channel_count(o); ++k)
    for (int j = 0; j < cb; ++j) s.b[k * cb + j] = (char)(source_lane(o, k) * 4 + j);
  return s;
}

// Stores the channels of order O from the 32-bit code lanes `codes` (each
// within the channel's range, low bits significant) as channels of
// channel_bytes(T) bytes, little-endian, in memory order.
template <Order O, Type T>
TC_INLINE void store_codes(void* dst, __m128i codes) {
  constexpr int n = channel_count(O);
  constexpr int cb = channel_bytes(T);
  constexpr int bytes = n * cb;
  if constexpr (cb == 4) {
    constexpr int s0 = source_lane(O, 0), s1 = source_lane(O, 1), s2 = source_lane(O, 2),
                  s3 = source_lane(O, 3);
    const __m128i v = _mm_shuffle_epi32(codes, _MM_SHUFFLE(s3, s2, s1, s0));
    if constexpr (bytes == 16) {
      _mm_store_si128(static_cast<__m128i*>(dst), v);
    } else if constexpr (bytes == 8) {
      _mm_storel_epi64(static_cast<__m128i*>(dst), v);
    } else {
      const uint32_t w = (uint32_t)_mm_cvtsi128_si32(v);
      memcpy(dst, &w, 4);
    }
  } else {
    // Gather the low cb bytes of each stored lane into the low bytes.
    constexpr ByteShuffle sh = store_shuffle(O, cb);
    const __m128i packed = _mm_shuffle_epi8(
        codes, _mm_setr_epi8(sh.b[0], sh.b[1], sh.b[2], sh.b[3], sh.b[4], sh.b[5], sh.b[6], sh.b[7],
                             sh.b[8], sh.b[9], sh.b[10], sh.b[11], sh.b[12], sh.b[13], sh.b[14], sh.b[15]));
    if constexpr (bytes == 8) {
      _mm_storel_epi64(static_cast<__m128i*>(dst), packed);
    } else if constexpr (bytes == 4) {
      const uint32_t w = (uint32_t)_mm_cvtsi128_si32(packed);
      memcpy(dst, &w, 4);
    } else if constexpr (bytes == 2) {
      const uint16_t w = (uint16_t)_mm_cvtsi128_si32(packed);
      memcpy(dst, &w, 2);
    } else {
      *static_cast<uint8_t*>(dst) = (uint8_t)_mm_cvtsi128_si32(packed);
    }
  }
}

// ---- Float channel rules: four float lanes to four 32-bit code lanes ----

// The UNORM rule with the scale S and the lower bound given (cvt_to_norm):
// t = c * S; t = t < S ? t : S (a NaN becomes S); t = t > low ? t : low;
// converted by the current rounding mode (MXCSR). minps/maxps return their
// second operand unless the first compares less/greater, which is exactly
// these ordered bounds.
TC_INLINE __m128i norm_codes(__m128 c, __m128 scale, __m128 low) {
  const __m128 t0 = _mm_mul_ps(c, scale);
  const __m128 t1 = _mm_min_ps(t0, scale);
  const __m128 t2 = _mm_max_ps(t1, low);
  return _mm_cvtps_epi32(t2);
}

// A NaN lane becomes +0.0 (the SNORM and 16-bit depth rules).
TC_INLINE __m128 nan_to_zero(__m128 t) { return _mm_and_ps(t, _mm_cmpord_ps(t, t)); }

// IEEE half precision, to nearest even whatever the rounding mode: 65520 and
// above become infinity, results below the normal range subnormal halves
// (no flushing), a NaN a quiet NaN of the same sign keeping the ten highest
// fraction bits. Each code in the low 16 bits of its lane.
TC_INLINE __m128i half_codes(__m128 c) {
#if defined(__F16C__)
  return _mm_cvtepu16_epi32(_mm_cvtps_ph(c, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
#else
  const __m128i bits = _mm_castps_si128(c);
  const __m128i sign = _mm_srli_epi32(_mm_and_si128(bits, _mm_set1_epi32((int)0x80000000u)), 16);
  const __m128i a = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
  // Normal halves: rebias the exponent (127 - 15 = 112) and round the 13
  // dropped bits to nearest even; a carry steps the exponent up, and 65520
  // rounds to the infinity code.
  const __m128i odd = _mm_and_si128(_mm_srli_epi32(a, 13), _mm_set1_epi32(1));
  const __m128i rebiased = _mm_sub_epi32(a, _mm_set1_epi32(112 << 23));
  const __m128i rounded = _mm_add_epi32(rebiased, _mm_add_epi32(_mm_set1_epi32(0x0FFF), odd));
  const __m128i normal = _mm_srli_epi32(rounded, 13);
  // Below 2^-14: the half code is |c| * 2^24 rounded to an integer, ties to
  // even. The product is exact (a power-of-two scaling into the normal
  // range) and the rounding immediate ignores MXCSR; 1024 is the smallest
  // normal half, so a carry out of the subnormals is right too.
  const __m128 scaled = _mm_mul_ps(_mm_castsi128_ps(a), _mm_set1_ps(16777216.0f));
  const __m128i sub = _mm_cvttps_epi32(_mm_round_ps(scaled, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  const __m128i nan = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(a, 13), _mm_set1_epi32(0x03FF)),
                                   _mm_set1_epi32(0x7E00));
  const __m128i is_sub = _mm_cmplt_epi32(a, _mm_set1_epi32(0x38800000));
  const __m128i is_inf = _mm_cmpgt_epi32(a, _mm_set1_epi32(0x477FEFFF));
  const __m128i is_nan = _mm_cmpgt_epi32(a, _mm_set1_epi32(0x7F800000));
  __m128i h = _mm_blendv_epi8(normal, sub, is_sub);
  h = _mm_blendv_epi8(h, _mm_set1_epi32(0x7C00), is_inf);
  h = _mm_blendv_epi8(h, nan, is_nan);
  return _mm_or_si128(h, sign);
#endif
}

// sRGB colour channels: bounded as UNORM_INT8 bounds them (1.0 first, so a
// NaN gives 1.0, then +0.0), then encoded as the number of decision
// thresholds at or below the bounded value (see srgb_encode_table.h). The
// estimate e is the code or one less for every bounded value, so one
// comparison with threshold e corrects it (threshold 255 is +infinity).
// Lane w is returned as the UNORM_INT8 alpha code.
TC_INLINE __m128i srgb_codes(__m128 c) {
  const __m128 x0 = _mm_min_ps(c, _mm_set1_ps(1.0f));
  const __m128 x = _mm_max_ps(x0, _mm_setzero_ps());
  const __m128 y = _mm_sqrt_ps(x);
  __m128 p = _mm_mul_ps(_mm_set1_ps(kSrgbCurve[4]), y);
  p = _mm_add_ps(p, _mm_set1_ps(kSrgbCurve[3]));
  p = _mm_mul_ps(p, y);
  p = _mm_add_ps(p, _mm_set1_ps(kSrgbCurve[2]));
  p = _mm_mul_ps(p, y);
  p = _mm_add_ps(p, _mm_set1_ps(kSrgbCurve[1]));
  p = _mm_mul_ps(p, y);
  p = _mm_add_ps(p, _mm_set1_ps(kSrgbCurve[0]));
  __m128 lin = _mm_mul_ps(x, _mm_set1_ps(kSrgbLinearScale));
  lin = _mm_add_ps(lin, _mm_set1_ps(kSrgbBias));
  const __m128 est = _mm_blendv_ps(p, lin, _mm_cmplt_ps(x, _mm_set1_ps(kSrgbLinearEnd)));
  const __m128i e = _mm_cvttps_epi32(est);  // est >= 0: truncation is the floor
  const __m128 t = _mm_setr_ps(kSrgbThresholds[_mm_cvtsi128_si32(e)], kSrgbThresholds[_mm_extract_epi32(e, 1)],
                               kSrgbThresholds[_mm_extract_epi32(e, 2)], 0.0f);
  const __m128i reached = _mm_castps_si128(_mm_cmple_ps(t, x));  // -1 where threshold e <= x
  const __m128i colour = _mm_sub_epi32(e, reached);
  const __m128i alpha = norm_codes(c, _mm_set1_ps(255.0f), _mm_setzero_ps());
  return _mm_blend_epi16(colour, alpha, 0xC0);
}

// The codes of the lanes of a float colour, by the rule of the channel type
// (and, for DEPTH_UNORM_INT16 and the R_SNORM formats, of the order).
template <Order O, Type T>
TC_INLINE __m128i encode_codes(__m128 c) {
  if constexpr (is_srgb(O)) {
    return srgb_codes(c);
  } else if constexpr (T == Type::UNORM_INT16 && O == Order::DEPTH) {
    // t = x * 65535.0; NaN -> +0.0; the saturating unsigned conversion; the
    // unsigned minimum with 65535.
    const __m128 t = nan_to_zero(_mm_mul_ps(c, _mm_set1_ps(65535.0f)));
    const uint32_t u = __ocl_kelp_x0_cvtfptou32rtesatf1(_mm_cvtss_f32(t));
    return narrow_unsigned<Type::UNSIGNED_INT16>(_mm_cvtsi32_si128((int)u));
  } else if constexpr (T == Type::UNORM_INT8) {
    return norm_codes(c, _mm_set1_ps(255.0f), _mm_setzero_ps());
  } else if constexpr (T == Type::UNORM_INT16) {
    return norm_codes(c, _mm_set1_ps(65535.0f), _mm_setzero_ps());
  } else if constexpr (T == Type::SNORM_INT8) {
    // t = c * 127.0; NaN -> +0.0; t > -128 ? t : -128; t < 127 ? t : 127;
    // the conversion without saturation; the low byte is stored.
    const __m128 t0 = nan_to_zero(_mm_mul_ps(c, _mm_set1_ps(127.0f)));
    const __m128 t1 = _mm_max_ps(t0, _mm_set1_ps(-128.0f));
    const __m128 t2 = _mm_min_ps(t1, _mm_set1_ps(127.0f));
    if constexpr (O == Order::R) {
      return _mm_cvtsi32_si128(__ocl_kelp_x0_cvtfptoi32rtenosatf1(_mm_cvtss_f32(t2)));
    } else if constexpr (O == Order::RG) {
      // The routine gets 0.0 in lanes z and w.
      const __m128 xy = _mm_castsi128_ps(_mm_move_epi64(_mm_castps_si128(t2)));
      return m128i(__ocl_kelp_x0_cvtfptoi32rtenosatf4(as_float4(xy)));
    } else {
      return m128i(__ocl_kelp_x0_cvtfptoi32rtenosatf4(as_float4(t2)));
    }
  } else if constexpr (T == Type::SNORM_INT16) {
    // t = c * 32767.0; NaN -> +0.0; the saturating conversion; the integer
    // clamp to [-32768, 32767]. No clamp in floating point.
    const __m128 t = nan_to_zero(_mm_mul_ps(c, _mm_set1_ps(32767.0f)));
    __m128i i;
    if constexpr (O == Order::R) {
      i = _mm_cvtsi32_si128(__ocl_kelp_x0_cvtfptoi32rtesatf1(_mm_cvtss_f32(t)));
    } else {
      i = m128i(__ocl_kelp_x0_cvtfptoi32rtesatf4(as_float4(t)));
    }
    return narrow_signed<Type::SIGNED_INT16>(i);
  } else if constexpr (T == Type::HALF_FLOAT) {
    return half_codes(c);
  } else {
    static_assert(T == Type::FLOAT, "float channel types only");
    return _mm_castps_si128(c);  // the 32 bits unchanged
  }
}

// The encoders of the integer formats.
template <Order O, Type T>
TC_INLINE void encode_integer(Result<T> colour, void* dst) {
  static_assert(is_integer(T), "integer formats only");
  if constexpr (is_unsigned_int(T)) {
    store_codes<O, T>(dst, narrow_unsigned<T>(m128i(colour)));
  } else {
    store_codes<O, T>(dst, narrow_signed<T>(m128i(colour)));
  }
}

// The encoder of every format: the colour's codes stored in memory order,
// exactly the pixel's bytes.
template <Order O, Type T>
TC_INLINE void encode(Result<T> colour, void* dst) {
  if constexpr (is_integer(T)) {
    encode_integer<O, T>(colour, dst);
  } else {
    store_codes<O, T>(dst, encode_codes<O, T>(m128(colour)));
  }
}

}  // namespace texelcall

#endif
