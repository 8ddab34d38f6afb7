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
// Stored codes in two's complement: sign-extended where they are widened.
constexpr bool has_signed_codes(Type t) { return is_signed_int(t) || t == Type::SNORM_INT8 || t == Type::SNORM_INT16; }

// ---- Channel placement ------------------------------------------------------
//
// Where the stored channels of an order land in the result lanes (x, y, z,
// w): for each lane the stored channel (memory order) that feeds it, or -1,
// and whether the lane holds the constant 1 (a lane with neither holds 0).
// This is the one table of placement: the decoders, the encoders (its
// inverse), the linear readers and the sRGB paths all derive from it.
struct Placement {
  int src[4];   // stored channel feeding each result lane, or -1
  bool one[4];  // result lane holds the constant 1
};

constexpr Placement placement(Order o) {
  switch (o) {
    case Order::RGBA:
    case Order::sRGBA:
      return {{0, 1, 2, 3}, {false, false, false, false}};
    case Order::BGRA:
    case Order::sBGRA:
      return {{2, 1, 0, 3}, {false, false, false, false}};
    case Order::RG:
      return {{0, 1, -1, -1}, {false, false, false, true}};
    case Order::R:
      return {{0, -1, -1, -1}, {false, false, false, true}};
    case Order::A:
      return {{-1, -1, -1, 0}, {false, false, false, false}};
    case Order::INTENSITY:
      return {{0, 0, 0, 0}, {false, false, false, false}};
    case Order::LUMINANCE:
      return {{0, 0, 0, -1}, {false, false, false, true}};
    case Order::DEPTH:
      return {{0, -1, -1, -1}, {false, true, true, true}};
  }
  return {};
}

// Bit k set where stored channel c feeds result lane k.
constexpr int lanes_fed(Order o, int c) {
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (placement(o).src[k] == c) mask |= 1 << k;
  return mask;
}

// Bit k set where result lane k holds the constant 1.
constexpr int one_lanes(Order o) {
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (placement(o).one[k]) mask |= 1 << k;
  return mask;
}

// The result lane that stored channel k is written from: the first lane it
// feeds (a replicated channel is written from lane x). A channel the order
// does not store keeps its own lane.
constexpr int source_lane(Order o, int k) {
  for (int lane = 0; lane < 4; ++lane)
    if (placement(o).src[lane] == k) return lane;
  return k;
}

// For the four-channel orders: the pshufd immediate that puts stored lanes
// into result lanes (result lane k takes stored lane src[k]).
constexpr int placement_shuffle(Order o) {
  const Placement pl = placement(o);
  return pl.src[0] | pl.src[1] << 2 | pl.src[2] << 4 | pl.src[3] << 6;
}
constexpr int kIdentityShuffle = 0 | 1 << 2 | 2 << 4 | 3 << 6;

// The pblendw immediate that selects the 32-bit lanes of a 4-bit lane mask.
constexpr int word_blend(int lanes) {
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (lanes & (1 << k)) mask |= 3 << (2 * k);
  return mask;
}

// The one stored channel feeds lanes x, y and z (INTENSITY, LUMINANCE): a
// single value stands for the colour.
constexpr bool replicated(Order o) { return (lanes_fed(o, 0) & 0x7) == 0x7; }

// The sRGB orders: colour channels through the sRGB curve, alpha linear.
constexpr bool is_srgb(Order o) { return o == Order::sRGBA || o == Order::sBGRA; }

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

// ---- The format list, checked ------------------------------------------------
//
// The columns of TEXELCALL_FORMATS that follow from the two words (result
// type, linear readers, vectorised access) and the sizes of the families
// stamped from the list are checked here, so that a wrong flag or a lost
// row stops the build.

// Formats with float colours have linear readers; the unsigned-integer ones
// have the vectorised reads and writes.
constexpr bool filterable(Type t) { return !is_integer(t); }
constexpr bool vectorised(Type t) { return is_unsigned_int(t); }

struct ListedFormat {
  Order order;
  Type type;
  bool result_matches;  // the RESULT column is Result<type>
  bool linear;
  bool soa;
};
#define TC_LISTED_FORMAT(O, T, RET, LIN, SOA) \
  ListedFormat{Order::O, Type::T, std::is_same_v<RET, Result<Type::T>>, LIN == 1, SOA == 1},
constexpr ListedFormat kListedFormats[] = {TEXELCALL_FORMATS(TC_LISTED_FORMAT)};
#undef TC_LISTED_FORMAT
struct ListedValue {
  Order order;
  Type type;
};
#define TC_LISTED_VALUE(O, T) ListedValue{Order::O, Type::T},
constexpr ListedValue kListedValues[] = {TEXELCALL_VALUE_FORMATS(TC_LISTED_VALUE)};
#undef TC_LISTED_VALUE

constexpr int kListedFormatCount = sizeof kListedFormats / sizeof kListedFormats[0];
constexpr int kListedValueCount = sizeof kListedValues / sizeof kListedValues[0];

template <class Pred>
constexpr int count_rows(Pred pred) {
  int n = 0;
  for (const ListedFormat& row : kListedFormats) n += pred(row) ? 1 : 0;
  return n;
}

constexpr bool rows_follow_their_words() {
  for (const ListedFormat& row : kListedFormats)
    if (!row.result_matches || row.linear != filterable(row.type) || row.soa != vectorised(row.type)) return false;
  return true;
}

constexpr bool rows_distinct() {
  for (int i = 0; i < kListedFormatCount; ++i)
    for (int j = i + 1; j < kListedFormatCount; ++j)
      if (kListedFormats[i].order == kListedFormats[j].order && kListedFormats[i].type == kListedFormats[j].type) return false;
  return true;
}

// The single-channel decoders serve exactly the listed formats whose one
// channel stands for the colour.
constexpr bool value_rows_are_the_replicated_formats() {
  for (const ListedValue& v : kListedValues) {
    int found = 0;
    for (const ListedFormat& row : kListedFormats) found += row.order == v.order && row.type == v.type;
    if (found != 1 || !replicated(v.order)) return false;
  }
  return count_rows([](const ListedFormat& row) { return replicated(row.order); }) == kListedValueCount;
}

static_assert(kListedFormatCount == 53, "53 formats");
static_assert(rows_distinct(), "each (order, type) pair once");
static_assert(rows_follow_their_words(), "a RESULT, LINEAR or SOA column disagrees with the format's type");
static_assert(count_rows([](const ListedFormat& row) { return row.linear; }) == 35, "35 formats with linear readers");
static_assert(count_rows([](const ListedFormat& row) { return row.soa; }) == 9, "9 vectorised formats");
static_assert(kListedValueCount == 8 && value_rows_are_the_replicated_formats(),
              "8 single-channel decoders, one per INTENSITY and LUMINANCE format");
static_assert(count_rows([](const ListedFormat& row) { return border_has_alpha(row.order); }) == 28,
              "28 border colours with alpha 1, 25 all zero");
// (So the families stamped from the list have 106 nearest readers, 210
// linear readers, 54 vectorised reads and 27 vectorised writes.)

}  // namespace texelcall

#endif
