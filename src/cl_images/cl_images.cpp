// The OpenCL C image built-ins, stamped from the image type, access and
// result lists of texelcall/cl_images.h.
#include "cl_images/cl_images.h"

using namespace texelcall::cl;

namespace {
// The coordinate lanes of each image type: DIMS spatial lanes, and an
// array's layer in lane DIMS.
#define TC_CL_SHAPE(T, MEM, D, A, ...) using Shape_##T = Shape<D, A ? D : -1>;
TEXELCALL_IMAGE_TYPES(TC_CL_SHAPE)
#undef TC_CL_SHAPE
}  // namespace

// ---- Reads and writes ------------------------------------------------------
// Sampled reads at float coordinates: the assembly body for the types
// without layers, the template for the arrays (their layer addressing).
#define TC_CL_SAMPLED_CXX(S, R, T, F)                                                \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, F coord) { \
    return read_sampled<R, Shape_##T>(image.descriptor, sampler, coord);             \
  }
#if defined(TEXELCALL_BITCODE) || defined(__aarch64__)
// The bitcode module keeps the template: a kernel compiler that links it
// inlines the read, which an assembly body would hide from its optimiser.
// So does AArch64, where GCC has no naked functions for the body to live in.
#define TC_CL_SAMPLED_ASM_BODY(S, R, T, F, D) TC_CL_SAMPLED_CXX(S, R, T, F)
#else
#define TC_CL_SAMPLED_ASM_BODY(S, R, T, F, D)                                                           \
  TC_EXPORT_CXX __attribute__((naked)) R read_image##S(ocl_##T##_ro, ocl_sampler, F) {                  \
    asm(TC_CL_SAMPLED_ASM(TC_CL_LANES_##D));                                                            \
  }
#endif
// The arrays keep the template; the others take the assembly body.
#define TC_CL_SAMPLED_F_0(S, R, T, F, D) TC_CL_SAMPLED_ASM_BODY(S, R, T, F, D)
#define TC_CL_SAMPLED_F_1(S, R, T, F, D) TC_CL_SAMPLED_CXX(S, R, T, F)
#define TC_CL_SAMPLED_F(S, R, T, F, D, A) TC_CL_SAMPLED_F_##A(S, R, T, F, D)

#define TC_CL_SAMPLED(S, R, T, D, A, I, F)                                          \
  TC_CL_SAMPLED_F(S, R, T, F, D, A)                                                 \
  TC_EXPORT_CXX R read_image##S(ocl_##T##_ro image, ocl_sampler sampler, I coord) { \
    return read_sampled_at<R, Shape_##T>(image.descriptor, sampler, coord);         \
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

#define TC_CL_SAMPLED_TYPE(T, MEM, D, A, I, F, DEPTH) TEXELCALL_CL_RESULTS(TC_CL_SAMPLED, T, D, A, I, F)
#define TC_CL_PIXEL_TYPE(T, MEM, D, A, I, F, DEPTH) TEXELCALL_CL_RESULTS(TC_CL_PIXEL, T, I, F)
TEXELCALL_CL_SAMPLED_COLOUR_TYPES(TC_CL_SAMPLED_TYPE)
TEXELCALL_CL_COLOUR_TYPES(TC_CL_PIXEL_TYPE)

#define TC_CL_DEPTH(T, MEM, D, A, I, F, DEPTH) TC_CL_SAMPLED(f, float, T, D, A, I, F) TC_CL_PIXEL(f, float, T, I, F)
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

#define TC_CL_TYPE_QUERIES(T, ...) TEXELCALL_CL_ACCESS(TC_CL_COMMON_QUERIES, T)
TEXELCALL_IMAGE_TYPES(TC_CL_TYPE_QUERIES)
#define TC_CL_TYPE_HEIGHT(T, ...) TEXELCALL_CL_ACCESS(TC_CL_HEIGHT, T)
TEXELCALL_CL_TYPES_WITH_HEIGHT(TC_CL_TYPE_HEIGHT)
#define TC_CL_TYPE_ARRAY_SIZE(T, ...) TEXELCALL_CL_ACCESS(TC_CL_ARRAY_SIZE, T)
TEXELCALL_CL_ARRAY_TYPES(TC_CL_TYPE_ARRAY_SIZE)
#define TC_CL_TYPE_DIM_OF(T, R) TC_CL_DIM(T##_ro, R) TC_CL_DIM(T##_wo, R) TC_CL_DIM(T##_rw, R)
#define TC_CL_TYPE_DIM(T, MEM, D, ...) TC_CL_TYPE_DIM_OF(T, TEXELCALL_CL_DIM_TYPE(D))
TEXELCALL_CL_TYPES_WITH_DIM(TC_CL_TYPE_DIM)
TEXELCALL_CL_ACCESS(TC_CL_DEPTH_QUERY, image3d)
