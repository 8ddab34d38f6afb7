// Exported nearest readers and their building blocks, stamped from the
// format list.
#include "nearest/nearest.h"
#include "texelcall/nearest.h"

using namespace texelcall;

// RET comes from the format list and has to agree with the Result<T> that read_nearest returns.
// LIN and SOA play no part, so unfilterable formats get their readers too.
#define TC_NEAREST(O, T, RET, LIN, SOA)                                                             \
  TC_EXPORT RET read_sample_NEAREST_CLAMP_##O##_##T(int4 coord, const ImageDescriptor* image,        \
                                                    const void* data) {                              \
    return read_nearest<Order::O, Type::T, true>(coord, image, data);                                \
  }                                                                                                  \
  TC_EXPORT RET read_sample_NEAREST_NO_CLAMP_##O##_##T(int4 coord, const ImageDescriptor* image,     \
                                                       const void* data) {                           \
    return read_nearest<Order::O, Type::T, false>(coord, image, data);                               \
  }
TEXELCALL_FORMATS(TC_NEAREST)

TC_EXPORT uint32_t isOutOfBoundsInt(int4 coord, const ImageDescriptor* image) {
  // Bits outside checkMask are dropped, so test the result against zero, not against 1.
  return outside_pattern(coord, image) & image->checkMask;
}

// No border test happens here: the byte offset is added for whatever coord holds, so the caller
// has to keep coord inside the image.
TC_EXPORT void* extract_pixel_pointer_quad(int4 coord, const ImageDescriptor* image, void* data) {
  return static_cast<uint8_t*>(data) + pixel_offset(coord, image);
}
