// The one list of the image types of OpenCL C 1.2 and 2.0 that texelcall
// serves (every one but the mipmapped and multisampled types).
//
// TEXELCALL_IMAGE_TYPE(X, NAME) expands X(NAME, MEM, DIMS, ARRAY, INT, FLOAT,
// DEPTH) for the type NAME, and TEXELCALL_IMAGE_TYPES(X) for every type:
//   NAME   the type as OpenCL C spells it without "_t" (image2d_array:
//          image2d_array_t; the built-ins' handles are ocl_<NAME>_ro/_wo/_rw)
//   MEM    its cl_mem_object_type (TEXELCALL_CL_MEM_OBJECT_IMAGE*; a depth
//          type has the one of its colour type)
//   DIMS   spatial coordinate lanes, x first
//   ARRAY  1 for an array: the layer is coordinate lane DIMS; else 0
//   INT, FLOAT  the integer and float coordinate types of its built-ins
//   DEPTH  1 for a depth type (one float per pixel), else 0
//
// Subsets of the list name their types only (TEXELCALL_IMAGE_TYPE(X, NAME)
// for each), so a type's columns are written once, here.
#ifndef TEXELCALL_IMAGE_TYPES_H
#define TEXELCALL_IMAGE_TYPES_H

#include "texelcall/cl_values.h"

#define TEXELCALL_IMAGE_TYPE_image1d(X) X(image1d, TEXELCALL_CL_MEM_OBJECT_IMAGE1D, 1, 0, int, float, 0)
#define TEXELCALL_IMAGE_TYPE_image1d_buffer(X) \
  X(image1d_buffer, TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER, 1, 0, int, float, 0)
#define TEXELCALL_IMAGE_TYPE_image1d_array(X) \
  X(image1d_array, TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY, 1, 1, texelcall_int2, texelcall_float2, 0)
#define TEXELCALL_IMAGE_TYPE_image2d(X) \
  X(image2d, TEXELCALL_CL_MEM_OBJECT_IMAGE2D, 2, 0, texelcall_int2, texelcall_float2, 0)
#define TEXELCALL_IMAGE_TYPE_image2d_array(X) \
  X(image2d_array, TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY, 2, 1, texelcall_int4, texelcall_float4, 0)
#define TEXELCALL_IMAGE_TYPE_image3d(X) \
  X(image3d, TEXELCALL_CL_MEM_OBJECT_IMAGE3D, 3, 0, texelcall_int4, texelcall_float4, 0)
#define TEXELCALL_IMAGE_TYPE_image2d_depth(X) \
  X(image2d_depth, TEXELCALL_CL_MEM_OBJECT_IMAGE2D, 2, 0, texelcall_int2, texelcall_float2, 1)
#define TEXELCALL_IMAGE_TYPE_image2d_array_depth(X) \
  X(image2d_array_depth, TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY, 2, 1, texelcall_int4, texelcall_float4, 1)

#define TEXELCALL_IMAGE_TYPE(X, NAME) TEXELCALL_IMAGE_TYPE_##NAME(X)

#define TEXELCALL_IMAGE_TYPES(X)                                                                                     \
  TEXELCALL_IMAGE_TYPE(X, image1d)                                                                                   \
  TEXELCALL_IMAGE_TYPE(X, image1d_buffer) TEXELCALL_IMAGE_TYPE(X, image1d_array) TEXELCALL_IMAGE_TYPE(X, image2d)    \
      TEXELCALL_IMAGE_TYPE(X, image2d_array) TEXELCALL_IMAGE_TYPE(X, image3d) TEXELCALL_IMAGE_TYPE(X, image2d_depth) \
          TEXELCALL_IMAGE_TYPE(X, image2d_array_depth)

#endif
