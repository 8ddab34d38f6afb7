// The checking image initialiser (texelcall_image_init), which fills a
// descriptor and its image record, the data address of each layer of an
// array image, and the layer a float array coordinate addresses. Part of the
// runtime helpers (texelcall_runtime).
#ifndef TEXELCALL_IMAGE_INIT_H
#define TEXELCALL_IMAGE_INIT_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/cl_values.h"
#include "texelcall/descriptor.h"
#include "texelcall/image.h"
#include "texelcall/status.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// What a runtime has at clCreateImage.
typedef struct texelcall_image_desc {
  uint32_t channel_order;  // cl_channel_order
  uint32_t channel_type;   // cl_channel_type
  uint32_t image_type;     // cl_mem_object_type: TEXELCALL_CL_MEM_OBJECT_IMAGE*
  // TEXELCALL_SELECT_* flags for the sampler rows, as texelcall_select takes
  // them; 0 for the default, CLAMP readers behind every translator that can
  // leave the image.
  uint32_t select_flags;
  size_t width;       // pixels, every image type
  size_t height;      // 2D, 2D array and 3D images; ignored otherwise
  size_t depth;       // 3D images; ignored otherwise
  size_t array_size;  // 1D and 2D arrays: layers; ignored otherwise
  size_t row_pitch;   // bytes between rows; 0: width * pixel size
  // Bytes between 3D slices or between array layers; 0: tightly packed
  // (row_pitch * height for 3D and 2D arrays, row_pitch for 1D arrays);
  // ignored for 1D, 1D buffer and 2D images.
  size_t slice_pitch;
  void* data;  // pixel (0, 0, 0) of the image (of layer 0)
} texelcall_image_desc;

// Fills every descriptor field the leaf functions read, right for the image
// type, and the image record (texelcall/image.h): format, type, sizes,
// pitches, the translator and reader of every one of the 64 sampler rows,
// the writer and read_pixel. The other bytes of the descriptor are left as
// they were. Rows of a sampler value OpenCL does not define, or that the
// library serves with stubs, hold stubs of the row's exact type that read
// nothing and return zeros; every other row holds what texelcall_select
// gives for the row's sampler, the image's dimension and desc->select_flags
// (by default the CLAMP readers, except behind CLAMP_TO_EDGE).
//
// The pixel offsets are 32-bit: the largest byte offset of a pixel from the
// data address (from the layer's data address, for arrays) must be below
// 2^32, and so must every pitch the descriptor holds; so an image (a layer)
// spans at most 4 GiB. An image array may be larger in total.
//
// Refuses, in this order of checking, and then leaves *image untouched:
//   TEXELCALL_ERR_NULL_ARGUMENT      image or desc NULL
//   TEXELCALL_ERR_UNALIGNED_DESCRIPTOR image not 16-byte aligned
//   TEXELCALL_ERR_UNDEFINED_FLAGS    desc->select_flags has undefined bits
//   TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE
//   TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR  no OpenCL order or type at all
//   TEXELCALL_ERR_UNSUPPORTED_FORMAT (also DEPTH other than 2D, 2D array)
//   TEXELCALL_ERR_ZERO_SIZE          a size the image type uses is 0
//   TEXELCALL_ERR_SIZE_OUT_OF_RANGE  a size the image type uses is > 2^31 - 1
//   TEXELCALL_ERR_ROW_PITCH_TOO_SMALL   row_pitch, not 0, < width * pixel size
//   TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE  row_pitch
//   TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL slice_pitch, not 0, < row pitch * height
//                                       (row pitch for 1D arrays)
//   TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE  slice_pitch
//   TEXELCALL_ERR_NULL_DATA
//   TEXELCALL_ERR_UNALIGNED_DATA     16-byte pixels at an address that is not
//                                    a multiple of 16 (their pitches are, by
//                                    the pixel-multiple rule)
//   TEXELCALL_ERR_IMAGE_TOO_LARGE    the 32-bit offset rule above, or the
//                                    image's bytes beyond the address space
texelcall_status texelcall_image_init(ImageDescriptor* image, const texelcall_image_desc* desc);

// The data address of an array layer of an initialised image: pixel
// (0, 0, 0) of the layer, to pass to a reader. The layer is clamped to
// [0, array_size - 1]; for an image that is no array every layer is the
// image itself. NULL for a NULL image.
const void* texelcall_image_layer_data(const ImageDescriptor* image, int32_t layer);
// The same for a floating-point array coordinate, rounded and clamped as
// texelcall_array_layer does.
const void* texelcall_image_layer_data_at(const ImageDescriptor* image, float layer_coord);

// ---- Image arrays -----------------------------------------------------------

// The layer that a floating-point array coordinate addresses, as OpenCL
// defines it: rounded to the nearest integer (ties to even, whatever the
// current rounding mode), then clamped to [0, layers - 1]; NaN gives 0, and so
// does layers == 0.
uint32_t texelcall_array_layer(float coord, uint32_t layers);

// data + texelcall_array_layer(coord, layers) * layer_pitch: the data address
// to pass to a reader for that layer (its pixel (0, 0, 0)).
const void* texelcall_array_layer_data(const void* data, float coord, uint32_t layers, size_t layer_pitch);

TEXELCALL_END_C

#endif
