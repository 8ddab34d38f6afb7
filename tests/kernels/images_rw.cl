// read_write images (OpenCL C 2.0): sampler-less reads and writes of every
// image type, and the queries. Reads and writes are separate kernels, so no
// work-item reads a pixel that another one writes in the same launch.
#define IC1(c) (c).x
#define IC2(c) (c).xy
#define IC4(c) (c)

#define RW(T, N, S, R)                                                                                \
  __kernel void rwread_##T##_##S(read_write T##_t img, __global const int4* ic, __global R* pixel) { \
    size_t i = get_global_id(0);                                                                      \
    pixel[i] = read_image##S(img, IC##N(ic[i]));                                                      \
  }                                                                                                   \
  __kernel void rwwrite_##T##_##S(read_write T##_t img, __global const int4* ic, __global const R* c) { \
    size_t i = get_global_id(0);                                                                      \
    write_image##S(img, IC##N(ic[i]), c[i]);                                                          \
  }
#define RW_COLOUR(T, N) RW(T, N, f, float4) RW(T, N, i, int4) RW(T, N, ui, uint4)
RW_COLOUR(image1d, 1)
RW_COLOUR(image1d_buffer, 1)
RW_COLOUR(image1d_array, 2)
RW_COLOUR(image2d, 2)
RW_COLOUR(image2d_array, 4)
RW_COLOUR(image3d, 4)
RW(image2d_depth, 2, f, float)
RW(image2d_array_depth, 4, f, float)

// 3D writes to write_only images are core in 2.0.
#define WO(T, N, S, R)                                                                                \
  __kernel void wowrite_##T##_##S(write_only T##_t img, __global const int4* ic, __global const R* c) { \
    size_t i = get_global_id(0);                                                                      \
    write_image##S(img, IC##N(ic[i]), c[i]);                                                          \
  }
WO(image3d, 4, f, float4)
WO(image3d, 4, i, int4)
WO(image3d, 4, ui, uint4)

// The queries of read_write images.
#include "image_queries.h"
IMAGE_QUERIES(read_write)
