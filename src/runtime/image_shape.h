// What an image type makes of the sizes and pitches it is given: shared by
// the image initialiser and the support query.
#ifndef TEXELCALL_SRC_RUNTIME_IMAGE_SHAPE_H
#define TEXELCALL_SRC_RUNTIME_IMAGE_SHAPE_H

#include <stdint.h>

#include "texelcall/runtime.h"

// Internal linkage: the initialiser is built for the leaf archive's level,
// the query for the baseline, and each keeps its own copy.
namespace {

struct ImageShape {
  uint32_t dimension;  // coordinate dimensions of a read
  bool uses_height, uses_depth, array, slices;  // slices: the slice pitch is used
};

inline bool shape_of(uint32_t image_type, ImageShape* s) {
  switch (image_type) {
    case TEXELCALL_CL_MEM_OBJECT_IMAGE1D:
    case TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER: *s = ImageShape{1, false, false, false, false}; return true;
    case TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY: *s = ImageShape{1, false, false, true, true}; return true;
    case TEXELCALL_CL_MEM_OBJECT_IMAGE2D: *s = ImageShape{2, true, false, false, false}; return true;
    case TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY: *s = ImageShape{2, true, false, true, true}; return true;
    case TEXELCALL_CL_MEM_OBJECT_IMAGE3D: *s = ImageShape{3, true, true, false, true}; return true;
    default: return false;
  }
}

}  // namespace

#endif
