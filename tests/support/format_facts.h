// The facts of a format that the tests and fuzz targets check against,
// worked out once from the words of its name by the naming rules,
// independently of the library's format list and traits: how many channels
// are stored, how wide each is, which colour lane each stored channel holds,
// the result kind, the constant 1 of a missing lane and the border colour.
#ifndef TEXELCALL_TESTS_FORMAT_FACTS_H
#define TEXELCALL_TESTS_FORMAT_FACTS_H

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tc_test {

// The four 32-bit lanes of any 16-byte vector (a decoded pixel, a colour).
struct Px {
  uint32_t v[4];
  bool operator==(const Px& o) const { return std::memcmp(v, o.v, 16) == 0; }
  bool operator!=(const Px& o) const { return !(*this == o); }
};
template <class V>
Px to_px(V x) {
  static_assert(sizeof(V) == 16, "four lanes");
  Px p;
  std::memcpy(p.v, &x, 16);
  return p;
}
inline Px px(uint32_t x, uint32_t y, uint32_t z, uint32_t w) { return Px{{x, y, z, w}}; }

// The lane type of decoded pixels and writer colours.
enum class Kind { Float, Int, Uint };

constexpr bool is_srgb(std::string_view order) { return order == "sRGBA" || order == "sBGRA"; }
constexpr bool is_bgra(std::string_view order) { return order == "BGRA" || order == "sBGRA"; }

// Stored channels: 4 for RGBA, BGRA and the sRGB orders, 2 for RG, else 1.
constexpr unsigned channels_of(std::string_view order) {
  if (order == "RGBA" || order == "BGRA" || is_srgb(order)) return 4;
  return order == "RG" ? 2 : 1;
}
// Bytes of one stored channel: 1 for the 8-bit types, 2 for the 16-bit ones
// and HALF_FLOAT, 4 for the 32-bit ones and FLOAT.
constexpr unsigned channel_bytes_of(std::string_view type) {
  if (type.find("INT8") != std::string_view::npos) return 1;
  if (type.find("INT16") != std::string_view::npos || type == "HALF_FLOAT") return 2;
  return 4;
}
constexpr unsigned pixel_bytes_of(std::string_view order, std::string_view type) {
  return channels_of(order) * channel_bytes_of(type);
}

// UNSIGNED_INT* and SIGNED_INT* (integer results); the others give floats.
constexpr bool is_integer_type(std::string_view type) { return type.find("SIGNED_INT") != std::string_view::npos; }
constexpr bool is_unsigned_type(std::string_view type) { return type.substr(0, 12) == "UNSIGNED_INT"; }
constexpr Kind kind_of(std::string_view type) {
  return is_unsigned_type(type) ? Kind::Uint : is_integer_type(type) ? Kind::Int : Kind::Float;
}

// The 1 of a constant lane: 1.0 for float results, the integer 1 otherwise.
constexpr uint32_t one_of(Kind kind) { return kind == Kind::Float ? 0x3F800000u : 1u; }

// The colour lane that stored channel k (memory order) holds: BGRA's first
// and third swap, A's only channel is alpha, every other order in place.
constexpr int source_lane(std::string_view order, int k) {
  if (is_bgra(order)) return k == 0 ? 2 : k == 2 ? 0 : k;
  if (order == "A") return 3;
  return k;
}

// R, RG and LUMINANCE border with (0, 0, 0, 1), every other order with zeros.
constexpr bool border_alpha_is_one(std::string_view order) {
  return order == "R" || order == "RG" || order == "LUMINANCE";
}
inline Px border_of(std::string_view order, std::string_view type) {
  return px(0, 0, 0, border_alpha_is_one(order) ? one_of(kind_of(type)) : 0u);
}

static_assert(pixel_bytes_of("RGBA", "FLOAT") == 16 && pixel_bytes_of("RG", "HALF_FLOAT") == 4 &&
                  pixel_bytes_of("sBGRA", "UNORM_INT8") == 4 && pixel_bytes_of("A", "UNORM_INT8") == 1 &&
                  pixel_bytes_of("DEPTH", "UNORM_INT16") == 2 && pixel_bytes_of("RG", "UNSIGNED_INT32") == 8 &&
                  pixel_bytes_of("LUMINANCE", "SNORM_INT16") == 2,
              "pixel sizes");
static_assert(kind_of("UNSIGNED_INT16") == Kind::Uint && kind_of("SIGNED_INT8") == Kind::Int &&
                  kind_of("UNORM_INT8") == Kind::Float && kind_of("SNORM_INT16") == Kind::Float,
              "result kinds");

}  // namespace tc_test

#endif
