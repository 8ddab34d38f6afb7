// Format capabilities, the list of served formats and their names, and which
// images of a format kernels can access.
#include <cstring>

#include "common/export.h"
#include "runtime/format_rows.h"
#include "runtime/image_shape.h"

// Answers each query from the constant kFormats table: find_format scans it for the order and type
// pair, and the functions copy fields out of the matching row. Nothing here changes shared state,
// so calls may come in any order. The status-returning functions tell why a query failed, while
// the int-returning wrappers reduce that to 1 or 0.
TC_EXPORT texelcall_status texelcall_try_format_caps(uint32_t channel_order, uint32_t channel_type,
                                                     texelcall_format_caps* out) {
  if (!out) return TEXELCALL_ERR_NULL_ARGUMENT;
  // Reset before the lookup, so a failed lookup still leaves a defined record: all zero, with
  // every lane_channel at -1, since 0 is itself a channel index.
  std::memset(out, 0, sizeof *out);
  for (int32_t& c : out->lane_channel) c = -1;
  const FormatRow* f;
  const texelcall_status st = find_format(channel_order, channel_type, &f);
  // find_format sets f only on success, so the row must not be read before this return.
  if (st != TEXELCALL_OK) return st;
  out->supported = 1;
  out->readable = 1;
  out->writable = 1;
  out->filterable = f->filterable;
  out->vector_readable = f->vectorised;
  out->vector_writable = f->vectorised;
  out->bytes_per_pixel = f->bytes;
  out->channels = f->channels;
  out->result_type = f->result;
  // The nearest bit is set for every served format; the linear bit follows filterable, not
  // vectorised.
  out->vector_sampled = TEXELCALL_VECTOR_SAMPLED_NEAREST | (f->filterable ? TEXELCALL_VECTOR_SAMPLED_LINEAR : 0);
  out->bytes_per_channel = f->channel_bytes;
  for (int k = 0; k < 4; ++k) out->lane_channel[k] = f->lane_channel[k];
  out->one_lanes = f->one_lanes;
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_format_caps_of(uint32_t channel_order, uint32_t channel_type, texelcall_format_caps* out) {
  return texelcall_try_format_caps(channel_order, channel_type, out) == TEXELCALL_OK;
}

TC_EXPORT size_t texelcall_format_count(void) { return kFormatCount; }

TC_EXPORT texelcall_status texelcall_try_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type) {
  if (!channel_order || !channel_type) return TEXELCALL_ERR_NULL_ARGUMENT;
  // Valid indices run from 0 to kFormatCount - 1; on failure neither output is written.
  if (index >= kFormatCount) return TEXELCALL_ERR_INDEX_OUT_OF_RANGE;
  *channel_order = kFormats[index].order;
  *channel_type = kFormats[index].type;
  return TEXELCALL_OK;
}

TC_EXPORT int texelcall_format_at(size_t index, uint32_t* channel_order, uint32_t* channel_type) {
  return texelcall_try_format_at(index, channel_order, channel_type) == TEXELCALL_OK;
}

TC_EXPORT const char* texelcall_format_name(uint32_t channel_order, uint32_t channel_type) {
  const FormatRow* f;
  // The name is a string literal from the row, so the caller must not free it.
  return find_format(channel_order, channel_type, &f) == TEXELCALL_OK ? f->name : nullptr;
}

TC_EXPORT texelcall_status texelcall_image_support(uint32_t channel_order, uint32_t channel_type, uint32_t image_type,
                                                   uint32_t access, int* supported) {
  if (!supported) return TEXELCALL_ERR_NULL_ARGUMENT;
  *supported = 0;
  const FormatRow* f;
  const texelcall_status st = find_format(channel_order, channel_type, &f);
  // The format is checked first, so its error wins over a bad image type or access.
  if (st != TEXELCALL_OK) return st;
  ImageShape shape;
  if (!shape_of(image_type, &shape)) return TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE;
  // Access is only validated: the three accepted values all lead to the same answer.
  if (access != TEXELCALL_ACCESS_READ && access != TEXELCALL_ACCESS_WRITE && access != TEXELCALL_ACCESS_READ_WRITE)
    return TEXELCALL_ERR_INVALID_ACCESS;
  // Depth images are 2D images and 2D arrays only (image2d_depth_t,
  // image2d_array_depth_t).
  if (channel_order == TEXELCALL_CL_DEPTH && image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D &&
      image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY)
    return TEXELCALL_ERR_UNSUPPORTED_FORMAT;
  *supported = 1;
  return TEXELCALL_OK;
}
