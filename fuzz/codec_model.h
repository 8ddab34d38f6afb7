// A reference model of the encoding and decoding rules, written from the
// rules themselves with scalar code (no SIMD, no shared templates), against
// which the writers and decoders are checked.
#ifndef TEXELCALL_CODEC_MODEL_H
#define TEXELCALL_CODEC_MODEL_H

#include <cmath>

#include "fuzz_support.h"

namespace tc_fuzz {

// Nearest integer, ties to even, of a finite float (the default rounding).
inline int64_t rne(float t) { return int64_t(std::nearbyint(double(t))); }

inline uint32_t model_half(uint32_t u) {
  const uint32_t sign = (u >> 16) & 0x8000u;
  const uint32_t a = u & 0x7FFFFFFFu;
  if (a > 0x7F800000u) return sign | 0x7C00u | 0x0200u | ((a >> 13) & 0x3FFu);  // quiet NaN, top payload
  if (a >= 0x477FF000u) return sign | 0x7C00u;  // 65520 and above (and infinity): infinity
  if (a >= 0x38800000u) {                       // normal half
    uint32_t h = (((a >> 23) - 112u) << 10) | ((a >> 13) & 0x3FFu);
    const uint32_t rem = a & 0x1FFFu;
    if (rem > 0x1000u || (rem == 0x1000u && (h & 1u))) ++h;  // a carry may step into the exponent
    return sign | h;
  }
  // Subnormal half: the value in units of 2^-24, rounded to nearest even.
  const uint32_t e = a >> 23;
  if (e < 102) return sign;  // below 2^-25: rounds to zero
  const uint32_t m = (a & 0x7FFFFFu) | 0x800000u;
  const uint32_t shift = 126 - e;  // 14 ... 24
  uint32_t q = m >> shift;
  const uint32_t rem = m & ((1u << shift) - 1u), half = 1u << (shift - 1);
  if (rem > half || (rem == half && (q & 1u))) ++q;
  return sign | q;
}

inline float model_half_to_float(uint32_t h) {
  const uint32_t sign = (h & 0x8000u) << 16;
  const uint32_t e = (h >> 10) & 0x1Fu, m = h & 0x3FFu;
  if (e == 0x1F) return bitsf(sign | 0x7F800000u | (m << 13));
  if (e == 0) {
    const float v = std::ldexp(float(m), -24);  // exact
    return sign ? -v : v;
  }
  return bitsf(sign | ((e + 112u) << 23) | (m << 13));
}

// The sRGB code of a linear value: the nearest code of its exact sRGB
// encoding. Returns the code and, in *alt, a second acceptable code when the
// value lies so close to a decision threshold that single-precision
// thresholds may put it on either side (otherwise *alt = the code).
inline uint32_t model_srgb(float c, uint32_t* alt) {
  float x = c < 1.0f ? c : 1.0f;  // NaN gives 1.0, as UNORM_INT8 bounds it
  x = x > 0.0f ? x : 0.0f;
  const double xd = x;
  const double s = xd <= 0.0031308 ? 12.92 * xd : 1.055 * std::pow(xd, 1.0 / 2.4) - 0.055;
  const double scaled = s * 255.0;
  const uint32_t code = uint32_t(std::floor(scaled + 0.5));
  const double frac = scaled + 0.5 - std::floor(scaled + 0.5);
  *alt = code;
  if (frac < 1e-4 && code > 0) *alt = code - 1;
  if (frac > 1.0 - 1e-4 && code < 255) *alt = code + 1;
  return code > 255 ? 255 : code;
}

// The channel codes (memory order) the writer of format f stores for the
// colour bits; false when the format's writer stores nothing.
struct Codes {
  uint32_t c[4];
  uint32_t alt[4];  // an equally acceptable code (sRGB threshold ties), else c
};

inline Codes model_encode(const Format& f, const Bits4& colour) {
  Codes out{};
  const int n = f.channels();
  const char* t = f.type;
  const bool depth = !std::strcmp(f.order, "DEPTH");
  const bool srgb = f.order[0] == 's';
  for (int k = 0; k < n; ++k) {
    const int lane = tc_test::source_lane(f.order, k);
    const uint32_t u = colour.v[lane];
    const int32_t v = int32_t(u);
    const float c = bitsf(u);
    uint32_t code = 0;
    if (!std::strcmp(t, "UNSIGNED_INT8")) {
      code = u < 255u ? u : 255u;
    } else if (!std::strcmp(t, "UNSIGNED_INT16")) {
      code = u < 65535u ? u : 65535u;
    } else if (!std::strcmp(t, "UNSIGNED_INT32") || !std::strcmp(t, "SIGNED_INT32") || !std::strcmp(t, "FLOAT")) {
      code = u;
    } else if (!std::strcmp(t, "SIGNED_INT8")) {
      code = uint32_t(v < -128 ? -128 : v > 127 ? 127 : v) & 0xFFu;
    } else if (!std::strcmp(t, "SIGNED_INT16")) {
      code = uint32_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v) & 0xFFFFu;
    } else if (!std::strcmp(t, "UNORM_INT8") && srgb && lane != 3) {
      code = model_srgb(c, &out.alt[k]);
      out.c[k] = code;
      continue;
    } else if (!std::strcmp(t, "UNORM_INT8") || (!std::strcmp(t, "UNORM_INT16") && !depth)) {
      const float S = t[9] == '8' ? 255.0f : 65535.0f;  // UNORM_INT8 or UNORM_INT16
      float x = c * S;
      x = x < S ? x : S;  // NaN gives S
      x = x > 0.0f ? x : 0.0f;
      code = uint32_t(rne(x));
    } else if (!std::strcmp(t, "UNORM_INT16")) {  // DEPTH
      const float x = c * 65535.0f;
      if (std::isnan(x) || x <= 0.0f) code = 0;
      else if (x >= 65535.0f) code = 65535;
      else code = uint32_t(rne(x));
    } else if (!std::strcmp(t, "SNORM_INT8")) {
      float x = c * 127.0f;
      if (std::isnan(x)) x = 0.0f;
      x = x > -128.0f ? x : -128.0f;
      x = x < 127.0f ? x : 127.0f;
      code = uint32_t(int32_t(rne(x))) & 0xFFu;
    } else if (!std::strcmp(t, "SNORM_INT16")) {
      const float x = c * 32767.0f;
      int64_t i = std::isnan(x) ? 0 : x >= 32767.0f ? 32767 : x <= -32768.0f ? -32768 : rne(x);
      i = i < -32768 ? -32768 : i > 32767 ? 32767 : i;
      code = uint32_t(int32_t(i)) & 0xFFFFu;
    } else if (!std::strcmp(t, "HALF_FLOAT")) {
      code = model_half(u);
    }
    out.c[k] = code;
    out.alt[k] = code;
  }
  return out;
}

// The stored bytes of channel codes (little-endian channels, memory order).
inline void model_bytes(const Format& f, const uint32_t* codes, uint8_t* out) {
  const int w = int(channel_bytes_of(f.type));
  for (int k = 0; k < f.channels(); ++k)
    for (int b = 0; b < w; ++b) out[k * w + b] = uint8_t(codes[k] >> (8 * b));
}

// The decoded lanes of stored channel codes, by the decoding rules.
inline Bits4 model_decode(const Format& f, const uint32_t* codes) {
  const char* t = f.type;
  const Kind kind = f.kind();
  const bool srgb = f.order[0] == 's';
  const bool div16 = !std::strcmp(f.order, "R") || !std::strcmp(f.order, "DEPTH");
  auto channel = [&](int k, bool alpha_lane) -> uint32_t {
    const uint32_t v = codes[k];
    if (!std::strcmp(t, "UNSIGNED_INT8") || !std::strcmp(t, "UNSIGNED_INT16") || !std::strcmp(t, "UNSIGNED_INT32") ||
        !std::strcmp(t, "SIGNED_INT32") || !std::strcmp(t, "FLOAT"))
      return v;
    if (!std::strcmp(t, "SIGNED_INT8")) return uint32_t(int32_t(int8_t(v)));
    if (!std::strcmp(t, "SIGNED_INT16")) return uint32_t(int32_t(int16_t(v)));
    if (!std::strcmp(t, "UNORM_INT8")) {
      if (srgb && !alpha_lane) return fbits(read_imagef_sRGBA_UNORM_INT8_LUT[v & 0xFF]);
      if (srgb) return fbits(float(v) / 255.0f);
      return fbits(float(v) * bitsf(0x3B808081u));
    }
    if (!std::strcmp(t, "UNORM_INT16")) return fbits(div16 ? float(v) / 65535.0f : float(v) * bitsf(0x37800080u));
    if (!std::strcmp(t, "SNORM_INT8")) {
      const float q = float(int8_t(v)) / 127.0f;
      return fbits(q > -1.0f ? q : -1.0f);
    }
    if (!std::strcmp(t, "SNORM_INT16")) {
      const float q = float(int16_t(v)) / 32767.0f;
      return fbits(q > -1.0f ? q : -1.0f);
    }
    return fbits(model_half_to_float(v));  // HALF_FLOAT
  };
  const uint32_t one = kind == Kind::Float ? 0x3F800000u : 1u;
  const char* o = f.order;
  Bits4 r{{0, 0, 0, 0}};
  if (!std::strcmp(o, "RGBA") || !std::strcmp(o, "sRGBA")) {
    for (int k = 0; k < 4; ++k) r.v[k] = channel(k, k == 3);
  } else if (!std::strcmp(o, "BGRA") || !std::strcmp(o, "sBGRA")) {
    r = Bits4{{channel(2, false), channel(1, false), channel(0, false), channel(3, true)}};
  } else if (!std::strcmp(o, "RG")) {
    r = Bits4{{channel(0, false), channel(1, false), 0, one}};
  } else if (!std::strcmp(o, "R")) {
    r = Bits4{{channel(0, false), 0, 0, one}};
  } else if (!std::strcmp(o, "A")) {
    r = Bits4{{0, 0, 0, channel(0, true)}};
  } else if (!std::strcmp(o, "INTENSITY")) {
    const uint32_t i = channel(0, false);
    r = Bits4{{i, i, i, i}};
  } else if (!std::strcmp(o, "LUMINANCE")) {
    const uint32_t l = channel(0, false);
    r = Bits4{{l, l, l, one}};
  } else {  // DEPTH
    r = Bits4{{channel(0, false), one, one, one}};
  }
  return r;
}

}  // namespace tc_fuzz

#endif
