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

// The queries: width, height, depth, dim (4 lanes), array size, channel
// data type and order; -1 where the type has no such query.
#define Q_HEIGHT(img) get_image_height(img)
#define Q_NONE(img) -1
#define Q_DIM2(img) (int4)(get_image_dim(img), -1, -1)
#define Q_DIM4(img) get_image_dim(img)
#define Q_DIMNONE(img) (int4)(-1)
#define Q_ARRAY(img) (int)get_image_array_size(img)
#define Q_DEPTH(img) get_image_depth(img)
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
#define QUERIES_RO_WO(T, H, D, DIM, A) QUERIES(T, read_only, H, D, DIM, A) QUERIES(T, write_only, H, D, DIM, A)
QUERIES_RO_WO(image1d, NONE, NONE, DIMNONE, NONE)
QUERIES_RO_WO(image1d_buffer, NONE, NONE, DIMNONE, NONE)
QUERIES_RO_WO(image1d_array, NONE, NONE, DIMNONE, ARRAY)
QUERIES_RO_WO(image2d, HEIGHT, NONE, DIM2, NONE)
QUERIES_RO_WO(image2d_array, HEIGHT, NONE, DIM2, ARRAY)
QUERIES_RO_WO(image3d, HEIGHT, DEPTH, DIM4, NONE)
QUERIES_RO_WO(image2d_depth, HEIGHT, NONE, DIM2, NONE)
QUERIES_RO_WO(image2d_array_depth, HEIGHT, NONE, DIM2, ARRAY)
