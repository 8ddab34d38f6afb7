// The per-image record that the device runtime fills and texelcall only reads.
//
// The library reads exactly the named fields, at fixed byte offsets; every
// other byte belongs to the runtime. The runtime fills the record before the
// first call on its image and keeps it unchanged while calls may run.
//
// What the library requires of the runtime:
//  1. For every dimension the image has, lastIndex == extent - 1 and
//     extentF == (float)extent.
//  2. pitch.x is the pixel size of the format, pitch.y the row pitch and
//     pitch.z the slice pitch, in bytes.
//  3. For every dimension the image lacks, that pitch lane is 0 and that
//     lane's bits of checkMask are clear.
//  4. For RGBA_UNSIGNED_INT32, RGBA_SIGNED_INT32 and RGBA_FLOAT the pixel data
//     address, pitch.y and pitch.z are multiples of 16.
//  5. checkMask selects exactly the lanes of the image's dimensions: 0x000F
//     for 1D, 0x00FF for 2D, 0x0FFF for 3D (four bits per lane; a lane takes
//     part in the border test when any of its four bits is set; 0 turns the
//     border test off).
#ifndef TEXELCALL_DESCRIPTOR_H
#define TEXELCALL_DESCRIPTOR_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/types.h"

#if UINTPTR_MAX > 0xFFFFFFFFu
#define TEXELCALL_PIXELS_OFFSET 24
#else
#define TEXELCALL_PIXELS_OFFSET 20
#endif

struct __attribute__((aligned(16))) ImageDescriptor {
  unsigned char opaque0[TEXELCALL_PIXELS_OFFSET];
  // Address of pixel (0, 0, 0). Read only by the vectorised lane-by-lane reads.
  void* pixels;
  unsigned char opaque1[1584 - TEXELCALL_PIXELS_OFFSET - sizeof(void*)];
  texelcall_int4 lastIndex;    // width - 1, height - 1, depth - 1
  texelcall_int4 extent;       // width, height, depth
  texelcall_uint4 pitch;       // pixel size, row pitch, slice pitch (bytes)
  texelcall_float4 extentF;    // extent as single-precision values
  unsigned char opaque2[4];
  uint32_t checkMask;  // lanes the border test considers (low 16 bits)
  unsigned char opaque3[8];
};

#ifdef __cplusplus
static_assert(sizeof(ImageDescriptor) == 1664, "ImageDescriptor size");
static_assert(alignof(ImageDescriptor) == 16, "ImageDescriptor alignment");
static_assert(offsetof(ImageDescriptor, pixels) == TEXELCALL_PIXELS_OFFSET, "pixels offset");
static_assert(offsetof(ImageDescriptor, lastIndex) == 1584, "lastIndex offset");
static_assert(offsetof(ImageDescriptor, extent) == 1600, "extent offset");
static_assert(offsetof(ImageDescriptor, pitch) == 1616, "pitch offset");
static_assert(offsetof(ImageDescriptor, extentF) == 1632, "extentF offset");
static_assert(offsetof(ImageDescriptor, checkMask) == 1652, "checkMask offset");
#else
typedef struct ImageDescriptor ImageDescriptor;
_Static_assert(sizeof(ImageDescriptor) == 1664, "ImageDescriptor size");
_Static_assert(offsetof(ImageDescriptor, pixels) == TEXELCALL_PIXELS_OFFSET, "pixels offset");
_Static_assert(offsetof(ImageDescriptor, checkMask) == 1652, "checkMask offset");
#endif

#endif
