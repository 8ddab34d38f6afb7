// The encode rule of every format: four lanes to the stored bytes of a pixel.
//
// Encoding is two steps:
//  1. the channel rule of the type turns all four lanes into integer codes
//     (encode_codes<T>), each already within the channel's range;
//  2. store_codes<O, T> puts the lanes that the channel order takes into
//     memory order and stores exactly the pixel's bytes, nothing else; it
//     never reads the destination.
#ifndef TEXELCALL_FORMATS_ENCODE_H
#define TEXELCALL_FORMATS_ENCODE_H

#include "common/format.h"

namespace texelcall {

// Integer channel rules. Unsigned lanes saturate with an unsigned minimum
// (so 2^31 and above saturate too); signed lanes clamp to the channel range.
template <Type T>
TC_INLINE __m128i narrow_unsigned(__m128i u) {
  if constexpr (T == Type::UNSIGNED_INT8) {
    return _mm_min_epu32(u, _mm_set1_epi32(255));
  } else if constexpr (T == Type::UNSIGNED_INT16) {
    return _mm_min_epu32(u, _mm_set1_epi32(65535));
  } else {
    return u;
  }
}

template <Type T>
TC_INLINE __m128i narrow_signed(__m128i v) {
  if constexpr (T == Type::SIGNED_INT8) {
    return _mm_min_epi32(_mm_max_epi32(v, _mm_set1_epi32(-128)), _mm_set1_epi32(127));
  } else if constexpr (T == Type::SIGNED_INT16) {
    return _mm_min_epi32(_mm_max_epi32(v, _mm_set1_epi32(-32768)), _mm_set1_epi32(32767));
  } else {
    return v;
  }
}

// The result lane that feeds stored channel k of an order (memory order).
constexpr int source_lane(Order o, int k) {
  switch (o) {
    case Order::BGRA:
    case Order::sBGRA:
      return k == 0 ? 2 : k == 2 ? 0 : k;
    case Order::A:
      return 3;
    default:
      return k;  // RGBA, sRGBA, RG, R, INTENSITY, LUMINANCE, DEPTH take x first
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

// The encoders of the integer formats (the float formats add their channel
// rules here).
template <Order O, Type T>
TC_INLINE void encode_integer(Result<T> colour, void* dst) {
  static_assert(is_integer(T), "integer formats only");
  if constexpr (is_unsigned_int(T)) {
    store_codes<O, T>(dst, narrow_unsigned<T>(m128i(colour)));
  } else {
    store_codes<O, T>(dst, narrow_signed<T>(m128i(colour)));
  }
}

}  // namespace texelcall

#endif
