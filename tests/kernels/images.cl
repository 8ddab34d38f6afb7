// One kernel per image type and result form: each work-item reads (or
// writes) one entry of the coordinate buffers through the image built-ins.
// The host side compares every result with the same reads and writes made
// through the leaf functions directly.

// Coordinates of N lanes taken from the float4 / int4 buffers.
#define FC1(c) (c).x
#define FC2(c) (c).xy
#define FC4(c) (c)
#define IC1(c) (c).x
#define IC2(c) (c).xy
#define IC4(c) (c)

// Sampled reads at float and integer coordinates, sampler-less reads.
#define READS(T, N, S, R)                                                                         \
  __kernel void read_##T##_##S(read_only T##_t img, sampler_t smp, __global const float4* fc,     \
                               __global const int4* ic, __global R* sampled, __global R* at,      \
                               __global R* pixel) {                                               \
    size_t i = get_global_id(0);                                                                  \
    sampled[i] = read_image##S(img, smp, FC##N(fc[i]));                                           \
    at[i] = read_image##S(img, smp, IC##N(ic[i]));                                                \
    pixel[i] = read_image##S(img, IC##N(ic[i]));                                                  \
  }
#define PIXEL_READS(T, N, S, R)                                                                   \
  __kernel void read_##T##_##S(read_only T##_t img, __global const int4* ic, __global R* pixel) { \
    size_t i = get_global_id(0);                                                                  \
    pixel[i] = read_image##S(img, IC##N(ic[i]));                                                  \
  }
#define WRITES(T, N, S, R)                                                                          \
  __kernel void write_##T##_##S(write_only T##_t img, __global const int4* ic, __global const R* c) { \
    size_t i = get_global_id(0);                                                                    \
    write_image##S(img, IC##N(ic[i]), c[i]);                                                        \
  }
#define COLOUR(T, N)                                                     \
  READS(T, N, f, float4) READS(T, N, i, int4) READS(T, N, ui, uint4)     \
  WRITES(T, N, f, float4) WRITES(T, N, i, int4) WRITES(T, N, ui, uint4)

COLOUR(image1d, 1)
COLOUR(image1d_array, 2)
COLOUR(image2d, 2)
COLOUR(image2d_array, 4)
COLOUR(image3d, 4)
PIXEL_READS(image1d_buffer, 1, f, float4)
PIXEL_READS(image1d_buffer, 1, i, int4)
PIXEL_READS(image1d_buffer, 1, ui, uint4)
WRITES(image1d_buffer, 1, f, float4)
WRITES(image1d_buffer, 1, i, int4)
WRITES(image1d_buffer, 1, ui, uint4)
READS(image2d_depth, 2, f, float)
READS(image2d_array_depth, 4, f, float)
WRITES(image2d_depth, 2, f, float)
WRITES(image2d_array_depth, 4, f, float)

// The queries of read_only and write_only images.
#include "image_queries.h"
IMAGE_QUERIES(read_only)
IMAGE_QUERIES(write_only)
