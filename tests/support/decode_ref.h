// The formats as the parameterised tests see them, and the decode rules
// (codec_model.h) to check every reader and decoder against.
//
// The entry points come from format_registry.h (stamped from the library's
// format list, so a format can be looked up by name), but everything a test
// expects comes from format_facts.h and codec_model.h.
#ifndef TEXELCALL_TESTS_DECODE_REF_H
#define TEXELCALL_TESTS_DECODE_REF_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bits.h"
#include "codec_model.h"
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

// ---- The decode rules (codec_model.h) ------------------------------------

// The decoded pixel whose first byte is at p.
inline Px decode_ref(const FormatCase& f, const uint8_t* p) { return decode_pixel(f.order, f.type, p); }

inline void PrintTo(const FormatCase& f, std::ostream* os) { *os << f.name(); }

struct FormatName {
  std::string operator()(const ::testing::TestParamInfo<FormatCase>& info) const { return info.param.name(); }
};

}  // namespace tc_test

#endif
