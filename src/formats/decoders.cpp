// Exported decoders, stamped from the format list.
#include "formats/decode.h"
#include "texelcall/decoders.h"

using namespace texelcall;

// Exports per-format entry points that pass a pixel pointer straight to the shared decode
// templates. Pixels of four 32-bit channels must be 16-byte aligned, since their load is an
// aligned one.
#define TC_LOAD_PIXEL(O, T, RET, LIN, SOA)                 \
  TC_EXPORT RET load_pixel_##O##_##T(const void* pixel) { \
    return decode<Order::O, Type::T>(static_cast<const uint8_t*>(pixel)); \
  }
TEXELCALL_FORMATS(TC_LOAD_PIXEL)

#define TC_LOAD_VALUE(O, T)                                  \
  TC_EXPORT float load_value_##O##_##T(const void* pixel) { \
    return decode_value<Order::O, Type::T>(static_cast<const uint8_t*>(pixel)); \
  }
TEXELCALL_VALUE_FORMATS(TC_LOAD_VALUE)

TC_EXPORT float4 luminance_post_process(float4 colour) {
  // Blending may round the constant alpha off 1.0.
  return with_one_lanes<Order::LUMINANCE>(colour);
}
