// The 53 formats as the naming rules list them, with the OpenCL values of
// their channel order and channel type, written independently of the
// library's format list.
#ifndef TEXELCALL_TESTS_CL_FORMATS_H
#define TEXELCALL_TESTS_CL_FORMATS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "format_facts.h"

namespace tc_test {

// One order and type pair, as words and as numbers. name() joins the words into the form that
// find_format looks up, such as "RGBA_UNORM_INT8".
struct ClFormat {
  std::string order, type;
  uint32_t cl_order, cl_type;
  std::string name() const { return order + "_" + type; }
};

// The lookup uses at(), so an order missing from the map throws std::out_of_range instead of
// yielding 0.
inline uint32_t cl_order_value(const std::string& order) {
  static const std::map<std::string, uint32_t> v = {
      {"R", 0x10B0},         {"A", 0x10B1},     {"RG", 0x10B2},    {"RGBA", 0x10B5},  {"BGRA", 0x10B6},
      {"INTENSITY", 0x10B8}, {"LUMINANCE", 0x10B9}, {"DEPTH", 0x10BD}, {"sRGBA", 0x10C1}, {"sBGRA", 0x10C2}};
  return v.at(order);
}

// Throws for an unknown type word, like cl_order_value.
inline uint32_t cl_type_value(const std::string& type) {
  static const std::map<std::string, uint32_t> v = {
      {"SNORM_INT8", 0x10D0},    {"SNORM_INT16", 0x10D1},   {"UNORM_INT8", 0x10D2},   {"UNORM_INT16", 0x10D3},
      {"SIGNED_INT8", 0x10D7},   {"SIGNED_INT16", 0x10D8},  {"SIGNED_INT32", 0x10D9}, {"UNSIGNED_INT8", 0x10DA},
      {"UNSIGNED_INT16", 0x10DB}, {"UNSIGNED_INT32", 0x10DC}, {"HALF_FLOAT", 0x10DD},   {"FLOAT", 0x10DE}};
  return v.at(type);
}

// Expands each row into every pairing of its types with its orders, giving 18 + 9 + 7 + 6 + 7 + 6
// = 53 formats. A word added to a row therefore adds one format for each word on the row's other
// side.
inline std::vector<ClFormat> cl_formats() {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> table = {
      {{"UNSIGNED_INT8", "UNSIGNED_INT16", "UNSIGNED_INT32", "SIGNED_INT8", "SIGNED_INT16", "SIGNED_INT32"},
       {"RGBA", "RG", "R"}},
      {{"UNORM_INT8"}, {"RGBA", "BGRA", "sRGBA", "sBGRA", "RG", "R", "A", "INTENSITY", "LUMINANCE"}},
      {{"UNORM_INT16"}, {"RGBA", "RG", "R", "A", "INTENSITY", "LUMINANCE", "DEPTH"}},
      {{"SNORM_INT8", "SNORM_INT16"}, {"RGBA", "RG", "R"}},
      {{"FLOAT"}, {"RGBA", "RG", "R", "A", "INTENSITY", "LUMINANCE", "DEPTH"}},
      {{"HALF_FLOAT"}, {"RGBA", "RG", "R", "A", "INTENSITY", "LUMINANCE"}},
  };
  std::vector<ClFormat> out;
  // Orders vary fastest: RGBA, RG and R of UNSIGNED_INT8 come before RGBA of UNSIGNED_INT16.
  for (auto& row : table)
    for (auto& type : row.first)
      for (auto& order : row.second) out.push_back({order, type, cl_order_value(order), cl_type_value(type)});
  return out;
}

using tc_test::channel_bytes_of;
using tc_test::channels_of;
// Forwards the two words to the overload in format_facts.h, so RG with HALF_FLOAT gives 2 * 2 = 4
// bytes.
inline unsigned pixel_bytes_of(const ClFormat& f) { return tc_test::pixel_bytes_of(f.order, f.type); }

}  // namespace tc_test

#endif
