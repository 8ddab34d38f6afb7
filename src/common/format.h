// Compile-time traits of the channel orders and channel types.
//
// A format is an (Order, Type) pair; its pixel layout, result type and border
// colour follow from the two words alone. The list of formats that exist is
// TEXELCALL_FORMATS in texelcall/formats.h.
#ifndef TEXELCALL_COMMON_FORMAT_H
#define TEXELCALL_COMMON_FORMAT_H

#include <type_traits>

#include "common/simd.h"
#include "texelcall/formats.h"

namespace texelcall {

enum class Order { RGBA, BGRA, sRGBA, sBGRA, RG, R, A, INTENSITY, LUMINANCE, DEPTH };

enum class Type {
  UNSIGNED_INT8,
  UNSIGNED_INT16,
  UNSIGNED_INT32,
  SIGNED_INT8,
  SIGNED_INT16,
  SIGNED_INT32,
  UNORM_INT8,
  UNORM_INT16,
  SNORM_INT8,
  SNORM_INT16,
  FLOAT,
  HALF_FLOAT,
};

// Number of stored channels of a channel order.
constexpr int channel_count(Order o) {
  switch (o) {
    case Order::RGBA:
    case Order::BGRA:
    case Order::sRGBA:
    case Order::sBGRA:
      return 4;
    case Order::RG:
      return 2;
    default:
      return 1;
  }
}

// Bytes of one stored channel.
constexpr int channel_bytes(Type t) {
  switch (t) {
    case Type::UNSIGNED_INT8:
    case Type::SIGNED_INT8:
    case Type::UNORM_INT8:
    case Type::SNORM_INT8:
      return 1;
    case Type::UNSIGNED_INT32:
    case Type::SIGNED_INT32:
    case Type::FLOAT:
      return 4;
    default:
      return 2;
  }
}

constexpr int pixel_bytes(Order o, Type t) { return channel_count(o) * channel_bytes(t); }

constexpr bool is_unsigned_int(Type t) {
  return t == Type::UNSIGNED_INT8 || t == Type::UNSIGNED_INT16 || t == Type::UNSIGNED_INT32;
}
constexpr bool is_signed_int(Type t) {
  return t == Type::SIGNED_INT8 || t == Type::SIGNED_INT16 || t == Type::SIGNED_INT32;
}
constexpr bool is_integer(Type t) { return is_unsigned_int(t) || is_signed_int(t); }

// The border colour is (0, 0, 0, 1) of the result type for R, RG and
// LUMINANCE and all zeros for every other order (DEPTH included).
constexpr bool border_has_alpha(Order o) {
  return o == Order::R || o == Order::RG || o == Order::LUMINANCE;
}

// Lane type of decoded pixels and writer colours.
template <Type T>
using Result = std::conditional_t<is_unsigned_int(T), uint4, std::conditional_t<is_signed_int(T), int4, float4>>;

// The border colour of a format, as the bits of its result type.
template <Order O, Type T>
TC_INLINE Result<T> border_colour() {
  if constexpr (!border_has_alpha(O)) {
    return Result<T>{};
  } else if constexpr (is_integer(T)) {
    return Result<T>{0, 0, 0, 1};
  } else {
    return Result<T>{0.0f, 0.0f, 0.0f, 1.0f};
  }
}

}  // namespace texelcall

#endif
