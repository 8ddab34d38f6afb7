// Test images: descriptors filled as a runtime fills them, and pixel buffers
// placed against inaccessible guard pages (guarded_buffer.h).
#ifndef TEXELCALL_TESTS_IMAGE_H
#define TEXELCALL_TESTS_IMAGE_H

#include <cstring>

#include "guarded_buffer.h"
#include "texelcall/descriptor.h"

namespace tc_test {

// Fills a descriptor for an image of the given size (depth 1 and height 1
// for fewer dimensions). Missing dimensions get pitch 0 and no checkMask bits.
inline ImageDescriptor make_descriptor(int dims, int width, int height, int depth, unsigned pixel_bytes,
                                       unsigned row_pitch = 0, unsigned slice_pitch = 0) {
  ImageDescriptor d;
  std::memset(&d, 0xA5, sizeof d);  // the bytes the library does not read
  if (dims < 2) height = 1;
  if (dims < 3) depth = 1;
  if (row_pitch == 0) row_pitch = pixel_bytes * unsigned(width);
  if (slice_pitch == 0) slice_pitch = row_pitch * unsigned(height);
  d.pixels = nullptr;
  d.extent = int4{width, height, depth, 1};
  d.lastIndex = int4{width - 1, height - 1, depth - 1, 0};
  d.extentF = float4{float(width), float(height), float(depth), 1.0f};
  d.pitch = uint4{pixel_bytes, dims >= 2 ? row_pitch : 0u, dims >= 3 ? slice_pitch : 0u, 0u};
  d.checkMask = dims == 1 ? 0x000Fu : dims == 2 ? 0x00FFu : 0x0FFFu;
  return d;
}

}  // namespace tc_test

#endif
