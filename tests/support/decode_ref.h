// The formats as the tests see them, and a plain scalar statement of the
// decode rules to check every reader and decoder against.
//
// The entry points come from format_registry.h (stamped from the library's
// format list, so a format can be looked up by name), but everything a test
// expects comes from format_facts.h and the rules written out here, one float
// operation per line.
#ifndef TEXELCALL_TESTS_DECODE_REF_H
#define TEXELCALL_TESTS_DECODE_REF_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bits.h"
#include "format_facts.h"
#include "format_registry.h"
#include "texelcall/texelcall.h"

namespace tc_test {

// A format as the parameterised tests see it: its words as strings and its
// scalar entry points (format_registry.h).
struct FormatCase {
  std::string order, type;
  LoadFn load_pixel;
  NearestFn clamp, no_clamp;

  std::string name() const { return order + "_" + type; }
  int channels() const { return int(channels_of(order)); }
  int channel_bytes() const { return int(channel_bytes_of(type)); }
  int pixel_bytes() const { return int(pixel_bytes_of(order, type)); }
  bool integer() const { return is_integer_type(type); }
  uint32_t one() const { return one_of(kind_of(type)); }
  Px border() const { return border_of(order, type); }
};

inline const std::vector<FormatCase>& all_formats() {
  static const std::vector<FormatCase> cases = [] {
    std::vector<FormatCase> v;
    for (const Format& f : formats()) v.push_back(FormatCase{f.order, f.type, f.load, f.clamp, f.no_clamp});
    return v;
  }();
  return cases;
}

inline const FormatCase& format_named(const std::string& name) {
  for (auto& f : all_formats())
    if (f.name() == name) return f;
  ADD_FAILURE() << "no format " << name;
  return all_formats().front();
}

// ---- The channel rules ---------------------------------------------------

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
inline uint32_t channel_ref(const FormatCase& f, int k, uint32_t v) {
  const std::string& t = f.type;
  const bool srgb = is_srgb(f.order);
  if (t == "UNSIGNED_INT8" || t == "UNSIGNED_INT16" || t == "UNSIGNED_INT32") return v;
  if (t == "SIGNED_INT8") return uint32_t(int32_t(int8_t(v)));
  if (t == "SIGNED_INT16") return uint32_t(int32_t(int16_t(v)));
  if (t == "SIGNED_INT32" || t == "FLOAT") return v;
  if (t == "HALF_FLOAT") return half_ref(v);
  if (t == "UNORM_INT8") {
    if (srgb && k < 3) return fbits(srgb_rule(int(v)));
    const float c = float(v);
    if (srgb) return fbits(c / 255.0f);
    return fbits(c * bitsf(kK8));
  }
  if (t == "UNORM_INT16") {
    const float c = float(v);
    if (f.order == "R" || f.order == "DEPTH") return fbits(c / 65535.0f);
    return fbits(c * bitsf(kK16));
  }
  if (t == "SNORM_INT8" || t == "SNORM_INT16") {
    const float c = t == "SNORM_INT8" ? float(int8_t(v)) : float(int16_t(v));
    const float q = c / (t == "SNORM_INT8" ? 127.0f : 32767.0f);
    return fbits(q < -1.0f ? -1.0f : q);
  }
  ADD_FAILURE() << "unknown type " << t;
  return 0;
}

// The decoded pixel whose first byte is at p.
inline Px decode_ref(const FormatCase& f, const uint8_t* p) {
  const int n = f.channels(), cb = f.channel_bytes();
  uint32_t d[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; ++k) {
    uint32_t code = 0;
    for (int b = cb - 1; b >= 0; --b) code = code << 8 | p[k * cb + b];
    d[k] = channel_ref(f, k, code);
  }
  const uint32_t one = f.one();
  const std::string& o = f.order;
  if (o == "RGBA" || o == "sRGBA") return px(d[0], d[1], d[2], d[3]);
  if (o == "BGRA" || o == "sBGRA") return px(d[2], d[1], d[0], d[3]);
  if (o == "RG") return px(d[0], d[1], 0, one);
  if (o == "R") return px(d[0], 0, 0, one);
  if (o == "A") return px(0, 0, 0, d[0]);
  if (o == "INTENSITY") return px(d[0], d[0], d[0], d[0]);
  if (o == "LUMINANCE") return px(d[0], d[0], d[0], one);
  if (o == "DEPTH") return px(d[0], one, one, one);
  ADD_FAILURE() << "unknown order " << o;
  return px(0, 0, 0, 0);
}

inline void PrintTo(const FormatCase& f, std::ostream* os) { *os << f.name(); }

struct FormatName {
  std::string operator()(const ::testing::TestParamInfo<FormatCase>& info) const { return info.param.name(); }
};

}  // namespace tc_test

#endif
