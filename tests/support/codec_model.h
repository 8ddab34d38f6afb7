// The encoding and decoding rules of every format, written from the rules
// themselves with plain scalar code (no SIMD, no shared templates, one
// rounded float operation per line), against which the tests and the fuzz
// targets check the writers, decoders and readers. No test framework: the
// fuzz targets use the same model.
//
// Formats are named by their order and type words (format_facts.h gives
// their channels and widths). Stored channels are in memory order and
// little-endian.
#ifndef TEXELCALL_TESTS_CODEC_MODEL_H
#define TEXELCALL_TESTS_CODEC_MODEL_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "float_bits.h"
#include "format_facts.h"

#ifdef __FAST_MATH__
#error "the reference models must not be compiled with -ffast-math or -Ofast"
#endif

namespace tc_test {

// ---- Decoding ------------------------------------------------------------

constexpr uint32_t kK8 = 0x3B808081u;   // nearest single to 1/255
constexpr uint32_t kK16 = 0x37800080u;  // nearest single to 1/65535

// The sRGB table rule, in single precision, the power rounded once.
inline float srgb_rule(int i) {
  const float s = float(i) * bitsf(kK8);
  if (s <= 0.04045f) return s / 12.92f;
  const float t = s + 0.055f;
  const float u = t / 1.055f;
  return float(std::pow(double(u), double(2.4f)));
}

// Exact IEEE conversion of a half to single; NaNs are quieted, payload kept.
inline uint32_t half_ref(uint32_t h) {
  const uint32_t sign = (h >> 15) << 31;
  const uint32_t e = (h >> 10) & 31;
  const uint32_t f = h & 0x3FF;
  if (e == 0) {
    const float m = float(f) * 0x1p-24f;  // exact: f < 2^10
    return sign | fbits(m);
  }
  if (e == 31) return sign | 0x7F800000u | (f ? 0x00400000u | (f << 13) : 0u);
  return sign | ((e + 112) << 23) | (f << 13);
}

// Lane value of stored channel k (memory order) with code v.
inline uint32_t decode_channel(std::string_view order, std::string_view t, int k, uint32_t v) {
  if (t == "UNSIGNED_INT8" || t == "UNSIGNED_INT16" || t == "UNSIGNED_INT32") return v;
  if (t == "SIGNED_INT8") return uint32_t(int32_t(int8_t(v)));
  if (t == "SIGNED_INT16") return uint32_t(int32_t(int16_t(v)));
  if (t == "SIGNED_INT32" || t == "FLOAT") return v;
  if (t == "HALF_FLOAT") return half_ref(v);
  if (t == "UNORM_INT8") {
    if (is_srgb(order) && k < 3) return fbits(srgb_rule(int(v)));
    const float c = float(v);
    if (is_srgb(order)) return fbits(c / 255.0f);
    return fbits(c * bitsf(kK8));
  }
  if (t == "UNORM_INT16") {
    const float c = float(v);
    if (order == "R" || order == "DEPTH") return fbits(c / 65535.0f);
    return fbits(c * bitsf(kK16));
  }
  if (t == "SNORM_INT8" || t == "SNORM_INT16") {
    const float c = t == "SNORM_INT8" ? float(int8_t(v)) : float(int16_t(v));
    const float q = c / (t == "SNORM_INT8" ? 127.0f : 32767.0f);
    return fbits(q < -1.0f ? -1.0f : q);
  }
  std::abort();  // not a channel type
}

// The decoded pixel of stored channel codes: each channel's lane value
// placed by the order, the constant lanes filled.
inline Px decode_codes(std::string_view o, std::string_view type, const uint32_t* codes) {
  uint32_t d[4] = {0, 0, 0, 0};
  for (int k = 0; k < int(channels_of(o)); ++k) d[k] = decode_channel(o, type, k, codes[k]);
  const uint32_t one = one_of(kind_of(type));
  if (o == "RGBA" || o == "sRGBA") return px(d[0], d[1], d[2], d[3]);
  if (o == "BGRA" || o == "sBGRA") return px(d[2], d[1], d[0], d[3]);
  if (o == "RG") return px(d[0], d[1], 0, one);
  if (o == "R") return px(d[0], 0, 0, one);
  if (o == "A") return px(0, 0, 0, d[0]);
  if (o == "INTENSITY") return px(d[0], d[0], d[0], d[0]);
  if (o == "LUMINANCE") return px(d[0], d[0], d[0], one);
  if (o == "DEPTH") return px(d[0], one, one, one);
  std::abort();  // not a channel order
}

// The stored channel codes of the pixel whose first byte is at p.
inline void pixel_codes(std::string_view order, std::string_view type, const uint8_t* p, uint32_t* codes) {
  const int cb = int(channel_bytes_of(type));
  for (int k = 0; k < int(channels_of(order)); ++k) {
    uint32_t code = 0;
    for (int b = cb - 1; b >= 0; --b) code = code << 8 | p[k * cb + b];
    codes[k] = code;
  }
}

// The decoded pixel whose first byte is at p.
inline Px decode_pixel(std::string_view order, std::string_view type, const uint8_t* p) {
  uint32_t codes[4] = {0, 0, 0, 0};
  pixel_codes(order, type, p, codes);
  return decode_codes(order, type, codes);
}

// ---- Encoding ------------------------------------------------------------

inline double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The sRGB decision thresholds: the linear value whose exact encoding is
// (c + 0.5) / 255, rounded once to single precision.
inline const std::vector<float>& srgb_thresholds() {
  static const std::vector<float> th = [] {
    std::vector<float> v(255);
    for (int c = 0; c < 255; ++c) v[c] = float(srgb_to_linear((c + 0.5) / 255.0));
    return v;
  }();
  return th;
}

inline uint32_t encode_unorm(float c, float s) {
  float t = c * s;
  t = t < s ? t : s;
  t = t > 0.0f ? t : 0.0f;
  return uint32_t(std::nearbyint(t));
}

// The sRGB code of a linear value: the number of thresholds at or below it.
inline uint32_t encode_srgb(float c) {
  float x = c < 1.0f ? c : 1.0f;
  x = x > 0.0f ? x : 0.0f;
  const auto& th = srgb_thresholds();
  return uint32_t(std::upper_bound(th.begin(), th.end(), x) - th.begin());
}

// Nearest half code, ties to even, by exact double arithmetic on the half grid.
inline uint32_t encode_half(float x) {
  const uint32_t sign = (fbits(x) >> 16) & 0x8000;
  if (std::isnan(x)) return sign | 0x7E00 | ((fbits(x) >> 13) & 0x3FF);
  const double a = std::fabs(double(x));
  if (a >= 65520.0) return sign | 0x7C00;
  if (a < std::ldexp(1.0, -14)) {
    const double q = a / std::ldexp(1.0, -24);
    return sign | uint32_t(std::nearbyint(q));  // 1024 is the smallest normal
  }
  int ex;
  std::frexp(a, &ex);
  int e = ex - 1;  // a in [2^e, 2^(e+1))
  const double q = a / std::ldexp(1.0, e - 10);
  double r = std::nearbyint(q);
  if (r == 2048.0) {
    r = 1024.0;
    ++e;
  }
  return sign | uint32_t(((e + 15) << 10) | (uint32_t(r) - 1024));
}

// The code that the writer stores for colour lane `lane` with these bits
// (the lane only matters for the alpha of the sRGB orders).
inline uint32_t encode_channel(std::string_view o, std::string_view t, int lane, uint32_t bits) {
  const float c = bitsf(bits);
  const int32_t v = int32_t(bits);
  if (t == "UNSIGNED_INT8") return std::min(bits, 255u);
  if (t == "UNSIGNED_INT16") return std::min(bits, 65535u);
  if (t == "UNSIGNED_INT32" || t == "SIGNED_INT32" || t == "FLOAT") return bits;
  if (t == "SIGNED_INT8") return uint32_t(std::min(std::max(v, -128), 127)) & 0xFF;
  if (t == "SIGNED_INT16") return uint32_t(std::min(std::max(v, -32768), 32767)) & 0xFFFF;
  if (t == "UNORM_INT8") {
    if (is_srgb(o) && lane != 3) return encode_srgb(c);
    return encode_unorm(c, 255.0f);
  }
  if (t == "UNORM_INT16") {
    if (o == "DEPTH") {
      float d = c * 65535.0f;
      d = std::isnan(d) ? 0.0f : d;
      const double r = std::nearbyint(double(d));
      const double u = r < 0 ? 0.0 : std::min(r, 4294967295.0);
      return uint32_t(std::min(u, 65535.0));
    }
    return encode_unorm(c, 65535.0f);
  }
  if (t == "SNORM_INT8") {
    float s = c * 127.0f;
    s = std::isnan(s) ? 0.0f : s;
    s = s > -128.0f ? s : -128.0f;
    s = s < 127.0f ? s : 127.0f;
    return uint32_t(int(std::nearbyint(s))) & 0xFF;
  }
  if (t == "SNORM_INT16") {
    float s = c * 32767.0f;
    s = std::isnan(s) ? 0.0f : s;
    double r = std::nearbyint(double(s));
    r = std::min(std::max(r, -32768.0), 32767.0);
    return uint32_t(int(r)) & 0xFFFF;
  }
  if (t == "HALF_FLOAT") return encode_half(c);
  std::abort();  // not a channel type
}

// The codes of the stored channels (memory order) for a colour.
inline void encode_codes(std::string_view order, std::string_view type, const Px& colour, uint32_t* codes) {
  for (int k = 0; k < int(channels_of(order)); ++k) {
    const int lane = source_lane(order, k);
    codes[k] = encode_channel(order, type, lane, colour.v[lane]);
  }
}

// The stored bytes of channel codes.
inline std::vector<uint8_t> codes_bytes(std::string_view order, std::string_view type, const uint32_t* codes) {
  std::vector<uint8_t> out;
  for (int k = 0; k < int(channels_of(order)); ++k)
    for (int b = 0; b < int(channel_bytes_of(type)); ++b) out.push_back(uint8_t(codes[k] >> (8 * b)));
  return out;
}

// The bytes the writer stores for a colour.
inline std::vector<uint8_t> encode_pixel(std::string_view order, std::string_view type, const Px& colour) {
  uint32_t codes[4] = {0, 0, 0, 0};
  encode_codes(order, type, colour, codes);
  return codes_bytes(order, type, codes);
}

}  // namespace tc_test

#endif
