// Format capabilities: what the library serves of each image format
// (texelcall_format_caps_of), the list of served formats and their names, and
// the answer per image type and access (texelcall_image_support). Part of the
// runtime helpers (texelcall_runtime).
#ifndef TEXELCALL_CAPABILITIES_H
#define TEXELCALL_CAPABILITIES_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/cl_values.h"
#include "texelcall/status.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

enum texelcall_result_type {
  TEXELCALL_RESULT_FLOAT = 1,  // float4 colours
  TEXELCALL_RESULT_INT = 2,    // int4 colours
  TEXELCALL_RESULT_UINT = 3,   // uint4 colours
};

typedef struct texelcall_format_caps {
  int supported;             // the library serves this format at all
  int readable;              // nearest readers exist (every supported format)
  int writable;              // a writer that stores the encoded colour exists
  int filterable;            // linear readers exist (float colours)
  int vector_readable;       // soaN_read_sample_ readers exist (2D images)
  int vector_writable;       // soaN_write_sample_ writers exist
  uint32_t bytes_per_pixel;  // the value pitch.x must hold; 0 when unsupported
  uint32_t channels;         // stored channels
  int result_type;           // texelcall_result_type; 0 when unsupported
  // Vectorised sampled reads (soaN_sample_, N = 8 and 16, 2D images) exist:
  // 1 for nearest filtering (every supported format), 3 for nearest and
  // linear (the filterable formats); texelcall_select_sample picks them.
  int vector_sampled;
  uint32_t bytes_per_channel;  // stored bytes of each channel; 0 when unsupported
  // The placement of the stored channels in a read's colour: for colour lane
  // k (x, y, z, w) the stored channel (0 first in memory) it is decoded from,
  // or -1 when no channel feeds it; then bit k of one_lanes says whether it
  // reads as 1 (else 0). BGRA: {2, 1, 0, 3}; A: {-1, -1, -1, 0};
  // LUMINANCE: {0, 0, 0, -1}, one_lanes 0x8. All -1 and 0 when unsupported.
  int32_t lane_channel[4];
  uint32_t one_lanes;
} texelcall_format_caps;

#define TEXELCALL_VECTOR_SAMPLED_NEAREST 0x1
#define TEXELCALL_VECTOR_SAMPLED_LINEAR 0x2

// Fills *out for the format (all zero when unsupported) and returns
// out->supported; returns 0 when out is NULL.
int texelcall_format_caps_of(uint32_t channel_order, uint32_t channel_type, texelcall_format_caps* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT, or
// TEXELCALL_ERR_UNSUPPORTED_FORMAT, or TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR
// for a value that is no OpenCL order or type at all (and *out all zero).
texelcall_status texelcall_try_format_caps(uint32_t channel_order, uint32_t channel_type, texelcall_format_caps* out);

// The supported formats, in the library's format-list order. format_at
// returns 0 when the index is out of range or a pointer is NULL.
size_t texelcall_format_count(void);
int texelcall_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type);
// TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INDEX_OUT_OF_RANGE.
texelcall_status texelcall_try_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type);

// The format's name as the exported function names spell it,
// "RGBA_UNORM_INT8", "sBGRA_UNORM_INT8", "DEPTH_FLOAT", ...; NULL for an
// unsupported format.
const char* texelcall_format_name(uint32_t channel_order, uint32_t channel_type);

// Accesses of an image by kernels, for texelcall_image_support.
#define TEXELCALL_ACCESS_READ 0x1u
#define TEXELCALL_ACCESS_WRITE 0x2u
#define TEXELCALL_ACCESS_READ_WRITE 0x3u

// Whether images of the format and the image type (cl_mem_object_type) can
// be accessed so by kernels: *supported = 1 and TEXELCALL_OK, or
// *supported = 0 and the reason: TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR
// (a value that is no OpenCL order or type), TEXELCALL_ERR_UNSUPPORTED_FORMAT (not a
// format of the library, or DEPTH in an image type other than 2D and 2D
// array, the only depth image types OpenCL has), TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE,
// TEXELCALL_ERR_INVALID_ACCESS (not READ, WRITE or READ_WRITE), and
// TEXELCALL_ERR_NULL_ARGUMENT (supported NULL; nothing is written). Every
// format the library has is read, written and read-written by the same
// readers and writers, in every image type it is allowed in.
texelcall_status texelcall_image_support(uint32_t channel_order, uint32_t channel_type, uint32_t image_type,
                                         uint32_t access, int* supported);

TEXELCALL_END_C

#endif
