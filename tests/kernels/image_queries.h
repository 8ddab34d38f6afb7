// The image-query kernels of one access qualifier, query_<type>_<access>:
// width, height, depth, dim (4 lanes), array size, channel data type and
// order of every image type; -1 where the type has no such query. Included
// by the kernels of OpenCL C 1.2 (read_only, write_only) and 2.0
// (read_write).
#ifndef TEXELCALL_TEST_KERNELS_IMAGE_QUERIES_H
#define TEXELCALL_TEST_KERNELS_IMAGE_QUERIES_H

// QUERIES pastes a suffix onto Q_ to pick one of these macros, so a type without a given query
// gets Q_NONE, which drops img and never names a built-in that has no overload for that type.
#define Q_HEIGHT(img) get_image_height(img)
#define Q_NONE(img) -1
// For 2D images get_image_dim returns an int2, so two -1 lanes widen it to the int4 that QUERIES
// stores.
#define Q_DIM2(img) (int4)(get_image_dim(img), -1, -1)
#define Q_DIM4(img) get_image_dim(img)
// The single scalar fills all four lanes with -1.
#define Q_DIMNONE(img) (int4)(-1)
// The built-in returns size_t, hence the cast to the int stored in out.
#define Q_ARRAY(img) (int)get_image_array_size(img)
#define Q_DEPTH(img) get_image_depth(img)
// out must hold ten ints. A 64 x 32 image2d gives 64, 32, -1, then 64, 32, -1, -1, then -1, data
// type and order.
#define QUERIES(T, ACCESS, H, D, DIM, A)                                                  \
  __kernel void query_##T##_##ACCESS(ACCESS T##_t img, __global int* out) {              \
    int4 dim = Q_##DIM(img);                                                             \
    out[0] = get_image_width(img);                                                       \
    out[1] = Q_##H(img);                                                                 \
    out[2] = Q_##D(img);                                                                 \
    out[3] = dim.x;                                                                      \
    out[4] = dim.y;                                                                      \
    out[5] = dim.z;                                                                      \
    out[6] = dim.w;                                                                      \
    out[7] = Q_##A(img);                                                                 \
    out[8] = get_image_channel_data_type(img);                                           \
    out[9] = get_image_channel_order(img);                                               \
  }
// Expand once per qualifier: ACCESS ends each kernel name, so read_only and write_only sets can
// share a program.
#define IMAGE_QUERIES(ACCESS)                                    \
  QUERIES(image1d, ACCESS, NONE, NONE, DIMNONE, NONE)            \
  QUERIES(image1d_buffer, ACCESS, NONE, NONE, DIMNONE, NONE)     \
  QUERIES(image1d_array, ACCESS, NONE, NONE, DIMNONE, ARRAY)     \
  QUERIES(image2d, ACCESS, HEIGHT, NONE, DIM2, NONE)             \
  QUERIES(image2d_array, ACCESS, HEIGHT, NONE, DIM2, ARRAY)      \
  QUERIES(image3d, ACCESS, HEIGHT, DEPTH, DIM4, NONE)            \
  QUERIES(image2d_depth, ACCESS, HEIGHT, NONE, DIM2, NONE)       \
  QUERIES(image2d_array_depth, ACCESS, HEIGHT, NONE, DIM2, ARRAY)

#endif
