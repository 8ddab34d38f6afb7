// What an image type makes of the sizes and pitches it is given: shared by
// the image initialiser and the support query.
#ifndef TEXELCALL_SRC_RUNTIME_IMAGE_SHAPE_H
#define TEXELCALL_SRC_RUNTIME_IMAGE_SHAPE_H

#include <stdint.h>

#include "texelcall/image_types.h"
#include "texelcall/runtime.h"

// Internal linkage: the initialiser is built for the leaf archive's level,
// the query for the baseline, and each keeps its own copy.
namespace {

struct ImageShape {
  uint32_t dimension;  // coordinate dimensions of a read
  bool uses_height, uses_depth, array, slices;  // slices: the slice pitch is used
};

// Stamped from the image-type list: a depth type shares its colour type's
// cl_mem_object_type and shape.
#define TC_IMAGE_SHAPE(T, MEM, D, A, I, F, DEPTH) {uint32_t(MEM), ImageShape{D, D >= 2, D >= 3, A != 0, A || D == 3}},
constexpr struct {
  uint32_t image_type;
  ImageShape shape;
} kImageShapes[] = {TEXELCALL_IMAGE_TYPES(TC_IMAGE_SHAPE)};
#undef TC_IMAGE_SHAPE

inline bool shape_of(uint32_t image_type, ImageShape* s) {
  for (const auto& row : kImageShapes)
    if (row.image_type == image_type) {
      *s = row.shape;
      return true;
    }
  return false;
}

}  // namespace

#endif
