// The OpenCL C image built-ins, stamped from the image type, access and
// result lists of texelcall/cl_images.h.
#include "cl_images/cl_images.h"

using namespace texelcall::cl;

namespace {
// The coordinate lanes of each image type.
using Shape_image1d = Shape<1, -1>;
using Shape_image1d_buffer = Shape<1, -1>;
using Shape_image1d_array = Shape<1, 1>;
using Shape_image2d = Shape<2, -1>;
using Shape_image2d_array = Shape<2, 2>;
using Shape_image3d = Shape<3, -1>;
using Shape_image2d_depth = Shape<2, -1>;
using Shape_image2d_array_depth = Shape<2, 2>;
}  // namespace

// ---- Reads and writes ------------------------------------------------------
// Sampled reads at float coordinates: the assembly body for the types
// without layers, the template for the arrays (their layer addressing).
#define TC_CL_SAMPLED_CXX(S, R, T, F)                                                \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, F coord) { \
    return read_sampled<R, Shape_##T>(image.descriptor, sampler, coord);             \
  }
#ifdef TEXELCALL_BITCODE
// The bitcode module keeps the template: a kernel compiler that links it
// inlines the read, which an assembly body would hide from its optimiser.
#define TC_CL_SAMPLED_ASM_BODY(S, R, T, F, D) TC_CL_SAMPLED_CXX(S, R, T, F)
#else
#define TC_CL_SAMPLED_ASM_BODY(S, R, T, F, D)                                                           \
  TC_EXPORT_CXX __attribute__((naked)) R read_image##S(ocl_##T##_ro, ocl_sampler, F) {                  \
    asm(TC_CL_SAMPLED_ASM(TC_CL_LANES_##D));                                                            \
  }
#endif
#define TC_CL_SAMPLED_F_image1d(S, R, T, F) TC_CL_SAMPLED_ASM_BODY(S, R, T, F, 1)
#define TC_CL_SAMPLED_F_image2d(S, R, T, F) TC_CL_SAMPLED_ASM_BODY(S, R, T, F, 2)
#define TC_CL_SAMPLED_F_image3d(S, R, T, F) TC_CL_SAMPLED_ASM_BODY(S, R, T, F, 3)
#define TC_CL_SAMPLED_F_image2d_depth(S, R, T, F) TC_CL_SAMPLED_ASM_BODY(S, R, T, F, 2)
#define TC_CL_SAMPLED_F_image1d_array(S, R, T, F) TC_CL_SAMPLED_CXX(S, R, T, F)
#define TC_CL_SAMPLED_F_image2d_array(S, R, T, F) TC_CL_SAMPLED_CXX(S, R, T, F)
#define TC_CL_SAMPLED_F_image2d_array_depth(S, R, T, F) TC_CL_SAMPLED_CXX(S, R, T, F)

#define TC_CL_SAMPLED(S, R, T, I, F)                                                  \
  TC_CL_SAMPLED_F_##T(S, R, T, F)                                                     \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, I coord) {  \
    return read_sampled_at<R, Shape_##T>(image.descriptor, sampler, coord);           \
  }
#define TC_CL_PIXEL(S, R, T, I, F)                                                    \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_ro image, I coord) {                        \
    return read_at<R, Shape_##T>(image.descriptor, coord, false);                     \
  }                                                                                   \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_rw image, I coord) {                        \
    return read_at<R, Shape_##T>(image.descriptor, coord, false);                     \
  }                                                                                   \
  TC_EXPORT_CXX void write_image##S(ocl_##T##_wo image, I coord, R colour) {          \
    write_at<R, Shape_##T>(image.descriptor, coord, colour);                          \
  }                                                                                   \
  TC_EXPORT_CXX void write_image##S(ocl_##T##_rw image, I coord, R colour) {          \
    write_at<R, Shape_##T>(image.descriptor, coord, colour);                          \
  }

#define TC_CL_SAMPLED_TYPE(T, I, F) TEXELCALL_CL_RESULTS(TC_CL_SAMPLED, T, I, F)
#define TC_CL_PIXEL_TYPE(T, I, F) TEXELCALL_CL_RESULTS(TC_CL_PIXEL, T, I, F)
TEXELCALL_CL_SAMPLED_COLOUR_TYPES(TC_CL_SAMPLED_TYPE)
TEXELCALL_CL_COLOUR_TYPES(TC_CL_PIXEL_TYPE)

#define TC_CL_DEPTH(T, I, F) TC_CL_SAMPLED(f, float, T, I, F) TC_CL_PIXEL(f, float, T, I, F)
TEXELCALL_CL_DEPTH_TYPES(TC_CL_DEPTH)

// ---- Queries ---------------------------------------------------------------
#define TC_CL_COMMON_QUERIES(H)                                                                        \
  TC_EXPORT_CXX int get_image_width(ocl_##H image) { return int(record(image.descriptor)->width); }   \
  TC_EXPORT_CXX int get_image_channel_data_type(ocl_##H image) {                                      \
    return int(record(image.descriptor)->channel_type);                                               \
  }                                                                                                   \
  TC_EXPORT_CXX int get_image_channel_order(ocl_##H image) { return int(record(image.descriptor)->channel_order); }
#define TC_CL_HEIGHT(H) \
  TC_EXPORT_CXX int get_image_height(ocl_##H image) { return int(record(image.descriptor)->height); }
#define TC_CL_ARRAY_SIZE(H) \
  TC_EXPORT_CXX size_t get_image_array_size(ocl_##H image) { return record(image.descriptor)->array_size; }
#define TC_CL_DEPTH_QUERY(H) \
  TC_EXPORT_CXX int get_image_depth(ocl_##H image) { return int(record(image.descriptor)->depth); }
#define TC_CL_DIM(H, R)                                          \
  TC_EXPORT_CXX R get_image_dim(ocl_##H image) {                 \
    const texelcall_image_record* r = record(image.descriptor);  \
    return dim_of<R>(r);                                         \
  }

namespace {
template <class R>
TC_INLINE R dim_of(const texelcall_image_record* r);
template <>
TC_INLINE int2 dim_of<int2>(const texelcall_image_record* r) {
  return int2{int(r->width), int(r->height)};
}
template <>
TC_INLINE int4 dim_of<int4>(const texelcall_image_record* r) {
  return int4{int(r->width), int(r->height), int(r->depth), 0};
}
}  // namespace

#define TC_CL_TYPE_QUERIES(T, I, F) TEXELCALL_CL_ACCESS(TC_CL_COMMON_QUERIES, T)
TEXELCALL_CL_IMAGE_TYPES(TC_CL_TYPE_QUERIES)
#define TC_CL_TYPE_HEIGHT(T) TEXELCALL_CL_ACCESS(TC_CL_HEIGHT, T)
TEXELCALL_CL_TYPES_WITH_HEIGHT(TC_CL_TYPE_HEIGHT)
#define TC_CL_TYPE_ARRAY_SIZE(T) TEXELCALL_CL_ACCESS(TC_CL_ARRAY_SIZE, T)
TEXELCALL_CL_ARRAY_TYPES(TC_CL_TYPE_ARRAY_SIZE)
#define TC_CL_TYPE_DIM(T, R) TC_CL_DIM(T##_ro, R) TC_CL_DIM(T##_wo, R) TC_CL_DIM(T##_rw, R)
TEXELCALL_CL_TYPES_WITH_DIM(TC_CL_TYPE_DIM)
TEXELCALL_CL_ACCESS(TC_CL_DEPTH_QUERY, image3d)
