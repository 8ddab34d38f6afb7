// Work-item-vectorised access to 2D images of the nine unsigned-integer
// formats (RGBA, RG, R with UNSIGNED_INT8/16/32): 4, 8 or 16 work-items at
// once, one per vector lane, in structure-of-arrays form.
//
// Lane i of every coordinate, pointer and channel vector belongs to
// work-item i. A lane mask is -1 where the lane's pixel is inside the image
// and 0 where it is outside.
#ifndef TEXELCALL_SOA_H
#define TEXELCALL_SOA_H

#include "texelcall/descriptor.h"
#include "texelcall/formats.h"
#include "texelcall/types.h"

// Parameter and argument lists of N per-lane pointers, lane 0 first.
#define TEXELCALL_PTRS_4(T, p) T p##0, T p##1, T p##2, T p##3
#define TEXELCALL_PTRS_8(T, p) TEXELCALL_PTRS_4(T, p), T p##4, T p##5, T p##6, T p##7
#define TEXELCALL_PTRS_16(T, p)                                                                  \
  TEXELCALL_PTRS_8(T, p), T p##8, T p##9, T p##10, T p##11, T p##12, T p##13, T p##14, T p##15
#define TEXELCALL_PTR_PARAMS(N, T, p) TEXELCALL_PTRS_##N(T, p)
#define TEXELCALL_PTR_ARGS(N, p) TEXELCALL_PTRS_##N(, p)

// F(N, INT, UINT, ...) once per width: the coordinate and channel vector types.
#define TEXELCALL_SOA_WIDTHS(F, ...) \
  F(4, texelcall_int4, texelcall_uint4, __VA_ARGS__)     \
  F(8, texelcall_int8, texelcall_uint8, __VA_ARGS__)     \
  F(16, texelcall_int16, texelcall_uint16, __VA_ARGS__)

TEXELCALL_BEGIN_C

// soaN_read_sample_NEAREST_<CLAMP|NO_CLAMP>_<order>_<type>(x, y, image, data, r, g, b, a)
//
// RGBA_UNSIGNED_INT8: bounds 0 <= x <= lastIndex.x, 0 <= y <= lastIndex.y
// (CLAMP only), pixels from `data`; the four channel vectors are stored
// whole, so r, g, b, a must be aligned to the vector's size (16, 32, 64).
// A vector with no lane inside reads no pixel; outside lanes give (0,0,0,0).
//
// The other eight formats: the scalar nearest read once per lane at
// (x_i, y_i, 0, 0), bounds from extent and checkMask (CLAMP only), pixels
// from image->pixels (`data` is not used); one 32-bit element is stored at a
// time. Outside lanes give (0,0,0,1) for R and RG and (0,0,0,0) for RGBA.
#define TEXELCALL_DECLARE_SOA_READ(N, I, U, O, T)                                                          \
  void soa##N##_read_sample_NEAREST_CLAMP_##O##_##T(I x, I y, const ImageDescriptor* image,             \
                                                    const void* data, U* r, U* g, U* b, U* a);          \
  void soa##N##_read_sample_NEAREST_NO_CLAMP_##O##_##T(I x, I y, const ImageDescriptor* image,          \
                                                       const void* data, U* r, U* g, U* b, U* a);
// soaN_write_sample_<order>_<type>(r, g, b, a, p0 .. pN-1): lane i narrowed
// by the format's unsigned rule (min(v, 255), min(v, 65535), v) and stored at
// p_i, lanes in order 0 .. N-1 (where two lanes share an address the higher
// lane's pixel remains). Only the pixel's own bytes are written; nothing is
// read.
#define TEXELCALL_DECLARE_SOA_WRITE(N, I, U, O, T) \
  void soa##N##_write_sample_##O##_##T(U r, U g, U b, U a, TEXELCALL_PTR_PARAMS(N, void*, p));
#define TEXELCALL_DECLARE_SOA(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(SOA, TEXELCALL_SOA_WIDTHS(TEXELCALL_DECLARE_SOA_READ, O, T)   \
                        TEXELCALL_SOA_WIDTHS(TEXELCALL_DECLARE_SOA_WRITE, O, T))
TEXELCALL_FORMATS(TEXELCALL_DECLARE_SOA)
#undef TEXELCALL_DECLARE_SOA

// Stubs for configurations without a vectorised read: store four zero
// vectors (whole, aligned to the vector's size) and read nothing.
#define TEXELCALL_DECLARE_SOA_UNDEFINED(N, I, U, unused)                                        \
  void soa##N##_read_sample_UNDEFINED_QUAD_INT(I x, I y, const ImageDescriptor* image,        \
                                               const void* data, U* r, U* g, U* b, U* a);
TEXELCALL_SOA_WIDTHS(TEXELCALL_DECLARE_SOA_UNDEFINED, )
#undef TEXELCALL_DECLARE_SOA_UNDEFINED
#undef TEXELCALL_DECLARE_SOA_READ
#undef TEXELCALL_DECLARE_SOA_WRITE

TEXELCALL_END_C

#ifdef __cplusplus
// The image handles of the kernel language: each holds the address of the
// image's descriptor and is passed exactly like that pointer.
struct ocl_image2d_ro {
  const ImageDescriptor* descriptor;
};
struct ocl_image2d_wo {
  const ImageDescriptor* descriptor;
};
struct ocl_image2d_rw {
  const ImageDescriptor* descriptor;
};

// The building blocks are overloadable functions of the kernel language, so
// they have C++ linkage; their link names encode these signatures (nm -C),
// for N = 4, 8, 16 (int __vector(N) is intN, unsigned int __vector(N) uintN):
//
//   soaN_isInsideBoundsInt(ocl_image2d_ro, int __vector(N), int __vector(N))
//   soaN_isInsideBoundsInt(ocl_image2d_wo, int __vector(N), int __vector(N))
//   soaN_isInsideBoundsInt(ocl_image2d_rw, int __vector(N), int __vector(N))
//   soaN_extract_pixel_pointer_quad(ocl_image2d_ro, int __vector(N), int __vector(N),
//                                   unsigned char*, unsigned char**, ... N times)
//   soaN_extract_pixel_pointer_quad(ocl_image2d_rw, ... the same)
//   soaN_load_pixel_RGBA_UNSIGNED_INT8(unsigned char*, ... N times,
//                                      unsigned int __vector(N)*, ... 4 times)
//   soaN_load_pixel_RGBA_UNSIGNED_INT8_oob(int __vector(N), unsigned char*, ... N times,
//                                          unsigned int __vector(N)*, ... 4 times)
//
// (The kernel language's address spaces are all one flat space on this
// device; the pointers carry no address-space qualifier.)
//
// isInsideBoundsInt: -1 where 0 <= x <= lastIndex.x and 0 <= y <= lastIndex.y
//   (signed), else 0. extent and checkMask are not consulted.
// extract_pixel_pointer_quad: *p_i = data + (x_i*pitch.x + y_i*pitch.y), the
//   offset wrapping modulo 2^32 and zero-extended. No test, no clamping.
// load_pixel_RGBA_UNSIGNED_INT8: reads the 4 bytes at every p_i and stores
//   the zero-extended bytes 0, 1, 2, 3 as r, g, b, a, each vector whole.
// load_pixel_RGBA_UNSIGNED_INT8_oob: as above for the lanes whose mask lane
//   is negative; every other lane gives 0 in all four channels and its
//   pointer is never dereferenced (any value, null included, may be passed).
#define TEXELCALL_DECLARE_SOA_BLOCKS(N, I, U, unused)                                                    \
  I soa##N##_isInsideBoundsInt(ocl_image2d_ro image, I x, I y);                                          \
  I soa##N##_isInsideBoundsInt(ocl_image2d_wo image, I x, I y);                                          \
  I soa##N##_isInsideBoundsInt(ocl_image2d_rw image, I x, I y);                                          \
  void soa##N##_extract_pixel_pointer_quad(ocl_image2d_ro image, I x, I y, unsigned char* data,          \
                                           TEXELCALL_PTR_PARAMS(N, unsigned char**, p));                 \
  void soa##N##_extract_pixel_pointer_quad(ocl_image2d_rw image, I x, I y, unsigned char* data,          \
                                           TEXELCALL_PTR_PARAMS(N, unsigned char**, p));                 \
  void soa##N##_load_pixel_RGBA_UNSIGNED_INT8(TEXELCALL_PTR_PARAMS(N, unsigned char*, p), U* r, U* g,    \
                                              U* b, U* a);                                               \
  void soa##N##_load_pixel_RGBA_UNSIGNED_INT8_oob(I mask, TEXELCALL_PTR_PARAMS(N, unsigned char*, p),    \
                                                  U* r, U* g, U* b, U* a);
TEXELCALL_SOA_WIDTHS(TEXELCALL_DECLARE_SOA_BLOCKS, )
#undef TEXELCALL_DECLARE_SOA_BLOCKS
#endif

#endif
