// The image built-ins of OpenCL C 1.2 and 2.0 (read_imagef, write_imageui,
// get_image_width, ...) for kernels compiled by clang for x86-64.
//
// They are C++ overloads whose link names are the ones clang-14 gives the
// declarations of its opencl-c.h: an image is the one-pointer class type of
// clang's spelling (ocl_image2d_ro, ocl_image1d_array_wo, ocl_image3d_rw,
// ...), which holds the image's descriptor address and is passed exactly like
// it; a sampler is the one-pointer type ocl_sampler, whose low 32 bits are
// the OpenCL C sampler value (what __translate_sampler_initializer returns);
// int2, float2 and the four-lane vectors are vector-extension types, passed
// in vector registers as clang passes the OpenCL vectors.
//
// Every built-in works from the image record (texelcall/image.h) that the
// image initialiser fills in the descriptor: a sampled read takes the
// callback row of its sampler value (sampler & 0x3F) and makes the
// translator call and the reader call of that row; reads at integer
// coordinates use the record's nearest CLAMP reader, writes its writer, the
// queries its sizes and format. Mipmapped and multisampled images are not
// provided; the half-precision read_imageh/write_imageh are in
// texelcall_cl_builtins, which call these.
//
// write_imagef of NaN into a normalised format (UNORM_INT8, UNORM_INT16,
// SNORM_INT8, SNORM_INT16, sRGB included) stores 0 in that channel, as
// OpenCL C's conversion rules give; the leaf writer alone would store the
// largest code (texelcall/encoders.h).
//
// Where OpenCL C leaves a result undefined the built-ins still touch no
// memory outside the image:
//  - reads at integer coordinates outside the image (with a sampler whose
//    addressing is not CLAMP_TO_EDGE, or without a sampler) give the format's
//    border colour; with CLAMP_TO_EDGE they are clamped to the edge;
//  - an array layer outside [0, layers - 1] is clamped to that range on
//    reads (float layers are first rounded to nearest even; NaN gives 0);
//  - writes outside the image or the layer range are dropped;
//  - REPEAT and MIRRORED_REPEAT with unnormalised coordinates, linear
//    filtering of an integer format and sampler values that are no valid
//    sampler read through the record's rows for them, which give zeros;
//  - integer coordinates with a normalised or linear sampler read the nearest
//    pixel as an unnormalised nearest sampler would;
//  - a read or write whose result type does not match the image format
//    (read_imagei of a float image) gives the lane bits of the format's own
//    decoding, or stores the bits given.
#ifndef TEXELCALL_CL_IMAGES_H
#define TEXELCALL_CL_IMAGES_H

#ifdef __cplusplus

#include <stddef.h>

#include "texelcall/descriptor.h"
#include "texelcall/image_types.h"
#include "texelcall/soa.h"  // ocl_image2d_ro, ocl_image2d_wo, ocl_image2d_rw
#include "texelcall/types.h"  // also the two-lane vectors

// A sampler: pointer-sized, its low 32 bits the sampler value.
struct ocl_sampler {
  const void* value;
};

// The image types are those of texelcall/image_types.h: each list here
// expands X(NAME, MEM, DIMS, ARRAY, INT, FLOAT, DEPTH) for its types.
// Subsets, by name: colour images that are read through a sampler (every
// type but the buffer and the depth types; depth images read one float),
// colour images, depth images, images with a height, with get_image_dim,
// and arrays.
#define TEXELCALL_CL_SAMPLED_COLOUR_TYPES(X)                                                                     \
  TEXELCALL_IMAGE_TYPE(X, image1d)                                                                               \
  TEXELCALL_IMAGE_TYPE(X, image1d_array) TEXELCALL_IMAGE_TYPE(X, image2d) TEXELCALL_IMAGE_TYPE(X, image2d_array) \
      TEXELCALL_IMAGE_TYPE(X, image3d)
#define TEXELCALL_CL_COLOUR_TYPES(X) TEXELCALL_CL_SAMPLED_COLOUR_TYPES(X) TEXELCALL_IMAGE_TYPE(X, image1d_buffer)
#define TEXELCALL_CL_DEPTH_TYPES(X) TEXELCALL_IMAGE_TYPE(X, image2d_depth) TEXELCALL_IMAGE_TYPE(X, image2d_array_depth)
#define TEXELCALL_CL_TYPES_WITH_HEIGHT(X) \
  TEXELCALL_IMAGE_TYPE(X, image2d)        \
  TEXELCALL_IMAGE_TYPE(X, image2d_array) TEXELCALL_IMAGE_TYPE(X, image3d) TEXELCALL_CL_DEPTH_TYPES(X)
#define TEXELCALL_CL_TYPES_WITH_DIM(X) TEXELCALL_CL_TYPES_WITH_HEIGHT(X)
#define TEXELCALL_CL_ARRAY_TYPES(X)      \
  TEXELCALL_IMAGE_TYPE(X, image1d_array) \
  TEXELCALL_IMAGE_TYPE(X, image2d_array) TEXELCALL_IMAGE_TYPE(X, image2d_array_depth)

// What get_image_dim returns for DIMS spatial lanes.
#define TEXELCALL_CL_DIM_TYPE_2 texelcall_int2
#define TEXELCALL_CL_DIM_TYPE_3 texelcall_int4
#define TEXELCALL_CL_DIM_TYPE(DIMS) TEXELCALL_CL_DIM_TYPE_##DIMS

// Access qualifiers: X(suffix) for every image type.
#define TEXELCALL_CL_ACCESS(X, T) X(T##_ro) X(T##_wo) X(T##_rw)

// The result forms of colour reads and writes: X(suffix, lane type).
#define TEXELCALL_CL_RESULTS(X, ...) X(f, texelcall_float4, __VA_ARGS__) X(i, texelcall_int4, __VA_ARGS__) X(ui, texelcall_uint4, __VA_ARGS__)

// The handle types other than the 2D ones of soa.h.
#define TEXELCALL_CL_DECLARE_HANDLE(H) \
  struct ocl_##H {                     \
    const ImageDescriptor* descriptor; \
  };
// (the image2d handles are soa.h's).
#define TEXELCALL_CL_DECLARE_HANDLES(T, ...) TEXELCALL_CL_ACCESS(TEXELCALL_CL_DECLARE_HANDLE, T)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image1d)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image1d_buffer)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image1d_array)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image2d_array)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image3d)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image2d_depth)
TEXELCALL_IMAGE_TYPE(TEXELCALL_CL_DECLARE_HANDLES, image2d_array_depth)
#undef TEXELCALL_CL_DECLARE_HANDLES
#undef TEXELCALL_CL_DECLARE_HANDLE

// ---- Declarations, stamped from the lists ------------------------------------

// Sampled colour reads: read_image{f,i,ui}(T_ro, sampler, float or int coords).
#define TEXELCALL_CL_DECLARE_SAMPLED(S, R, T, I, F)             \
  R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, F coord); \
  R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, I coord);
// Sampler-less colour reads (read_only and read_write) and writes
// (write_only and read_write).
#define TEXELCALL_CL_DECLARE_PIXEL(S, R, T, I, F)            \
  R read_image##S(ocl_##T##_ro image, I coord);              \
  R read_image##S(ocl_##T##_rw image, I coord);              \
  void write_image##S(ocl_##T##_wo image, I coord, R colour); \
  void write_image##S(ocl_##T##_rw image, I coord, R colour);
#define TEXELCALL_CL_DECLARE_SAMPLED_TYPE(T, MEM, D, A, I, F, DEPTH) \
  TEXELCALL_CL_RESULTS(TEXELCALL_CL_DECLARE_SAMPLED, T, I, F)
#define TEXELCALL_CL_DECLARE_PIXEL_TYPE(T, MEM, D, A, I, F, DEPTH) \
  TEXELCALL_CL_RESULTS(TEXELCALL_CL_DECLARE_PIXEL, T, I, F)
TEXELCALL_CL_SAMPLED_COLOUR_TYPES(TEXELCALL_CL_DECLARE_SAMPLED_TYPE)
TEXELCALL_CL_COLOUR_TYPES(TEXELCALL_CL_DECLARE_PIXEL_TYPE)
#undef TEXELCALL_CL_DECLARE_SAMPLED_TYPE
#undef TEXELCALL_CL_DECLARE_PIXEL_TYPE

// Depth images: one float read and written.
#define TEXELCALL_CL_DECLARE_DEPTH(T, MEM, D, A, I, F, DEPTH) \
  TEXELCALL_CL_DECLARE_SAMPLED(f, float, T, I, F)             \
  TEXELCALL_CL_DECLARE_PIXEL(f, float, T, I, F)
TEXELCALL_CL_DEPTH_TYPES(TEXELCALL_CL_DECLARE_DEPTH)
#undef TEXELCALL_CL_DECLARE_DEPTH

// Queries, for every access qualifier. get_image_channel_data_type and
// get_image_channel_order return the OpenCL C CLK_* values (the same numbers
// as cl_channel_type and cl_channel_order).
#define TEXELCALL_CL_DECLARE_COMMON_QUERIES(H)          \
  int get_image_width(ocl_##H image);                   \
  int get_image_channel_data_type(ocl_##H image);       \
  int get_image_channel_order(ocl_##H image);
#define TEXELCALL_CL_DECLARE_HEIGHT(H) int get_image_height(ocl_##H image);
#define TEXELCALL_CL_DECLARE_ARRAY_SIZE(H) size_t get_image_array_size(ocl_##H image);

#define TEXELCALL_CL_DECLARE_TYPE_QUERIES(T, ...) TEXELCALL_CL_ACCESS(TEXELCALL_CL_DECLARE_COMMON_QUERIES, T)
TEXELCALL_IMAGE_TYPES(TEXELCALL_CL_DECLARE_TYPE_QUERIES)
#define TEXELCALL_CL_DECLARE_TYPE_HEIGHT(T, ...) TEXELCALL_CL_ACCESS(TEXELCALL_CL_DECLARE_HEIGHT, T)
TEXELCALL_CL_TYPES_WITH_HEIGHT(TEXELCALL_CL_DECLARE_TYPE_HEIGHT)
#define TEXELCALL_CL_DECLARE_TYPE_ARRAY_SIZE(T, ...) TEXELCALL_CL_ACCESS(TEXELCALL_CL_DECLARE_ARRAY_SIZE, T)
TEXELCALL_CL_ARRAY_TYPES(TEXELCALL_CL_DECLARE_TYPE_ARRAY_SIZE)
#define TEXELCALL_CL_DECLARE_TYPE_DIM(T, MEM, D, ...)         \
  TEXELCALL_CL_DIM_TYPE(D) get_image_dim(ocl_##T##_ro image); \
  TEXELCALL_CL_DIM_TYPE(D) get_image_dim(ocl_##T##_wo image); \
  TEXELCALL_CL_DIM_TYPE(D) get_image_dim(ocl_##T##_rw image);
TEXELCALL_CL_TYPES_WITH_DIM(TEXELCALL_CL_DECLARE_TYPE_DIM)
int get_image_depth(ocl_image3d_ro image);
int get_image_depth(ocl_image3d_wo image);
int get_image_depth(ocl_image3d_rw image);
#undef TEXELCALL_CL_DECLARE_TYPE_QUERIES
#undef TEXELCALL_CL_DECLARE_TYPE_HEIGHT
#undef TEXELCALL_CL_DECLARE_TYPE_ARRAY_SIZE
#undef TEXELCALL_CL_DECLARE_TYPE_DIM
#undef TEXELCALL_CL_DECLARE_COMMON_QUERIES
#undef TEXELCALL_CL_DECLARE_HEIGHT
#undef TEXELCALL_CL_DECLARE_ARRAY_SIZE

#endif  // __cplusplus

#endif
