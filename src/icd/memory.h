// Where the pixels of an image lie, for the host-side transfers: the
// region copies of reads, writes, copies and maps go through these.
#ifndef TEXELCALL_ICD_MEMORY_H
#define TEXELCALL_ICD_MEMORY_H

#include <array>

#include "icd/objects.h"

namespace tc_icd {

// x, y, z of an image region: pixels, rows (1D arrays: layers) and slices
// (2D arrays: layers).
using Extent = std::array<size_t, 3>;

// Rows and slices of pixels in memory: pixel (x, y, z) at
// base + x * element + y * row + z * slice.
struct ImageSpan {
  unsigned char* base = nullptr;
  size_t element = 0, row = 0, slice = 0;
  size_t row_bytes = 0, rows = 1, slices = 1;  // the whole image
  unsigned char* at(size_t x, size_t y, size_t z) const { return base + x * element + y * row + z * slice; }
  // Bytes from the first pixel to the end of the last one.
  size_t bytes() const { return (slices - 1) * slice + (rows - 1) * row + row_bytes; }
};

// The image's own layout (the record's pitches) at `base`, and the same
// image tightly packed.
ImageSpan image_span_of(const texelcall_image_record* record, unsigned char* base);
ImageSpan packed_span(const texelcall_image_record* record);
Extent image_extent(const texelcall_image_record* record);

// Copies region[0] pixels by region[1] rows by region[2] slices.
void copy_region(const ImageSpan& dst, const Extent& dst_origin, const ImageSpan& src, const Extent& src_origin,
                 const Extent& region);

inline const texelcall_image_record* record_of(cl_mem image) { return texelcall_record_of_const(image->image); }

}  // namespace tc_icd

#endif
