// The nearest-filter read template: one pixel at integer coordinates.
#ifndef TEXELCALL_NEAREST_NEAREST_H
#define TEXELCALL_NEAREST_NEAREST_H

#include "common/address.h"
#include "common/format.h"
#include "formats/decode.h"

namespace texelcall {

// With Clamp, the border test runs first: coordinates outside the lanes that
// checkMask selects give the border colour without computing the address or
// touching pixel memory. Otherwise the pixel at data + the 32-bit offset is
// decoded by the format's rule.
template <Order O, Type T, bool Clamp>
TC_INLINE Result<T> read_nearest(int4 coord, const ImageDescriptor* image, const void* data) {
  if constexpr (Clamp) {
    if (__builtin_expect(is_outside(coord, image), 0)) return border_colour<O, T>();
  }
  return decode<O, T>(pixel_address(coord, image, data));
}

}  // namespace texelcall

#endif
