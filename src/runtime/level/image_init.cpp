// The checking image initialiser: from what a runtime has at clCreateImage,
// the descriptor fields the leaf functions read and the image record with
// its 64 callback rows and the entries. Built for the level of the
// leaf archive, since the entries are translator code of that level.
#include <cstring>
#include <initializer_list>

#include "common/export.h"
#include "coords/translate.h"
#include "runtime/addressing.h"
#include "runtime/image_shape.h"
#include "texelcall/coords.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace {

#define TC_FN(NAME) reinterpret_cast<texelcall_fn>(&NAME)

// Zero readers of the row types the library has no stub of its own for (its
// stubs are nearest readers returning int4 and float4). They read nothing.
uint4 zero_read_uint(int4, const ImageDescriptor*, const void*) { return uint4{0, 0, 0, 0}; }
float4 zero_read_linear(int4, int4, float4, const ImageDescriptor*, const void*) { return float4{0, 0, 0, 0}; }

texelcall_fn zero_nearest_read(int result_type) {
  switch (result_type) {
    case TEXELCALL_RESULT_FLOAT: return TC_FN(read_sample_UNDEFINED_QUAD_FLOAT);
    case TEXELCALL_RESULT_INT: return TC_FN(read_sample_UNDEFINED_QUAD_INT);
    default: return TC_FN(zero_read_uint);
  }
}

typedef unsigned __int128 wide;
constexpr wide kOffsetLimit = wide(1) << 32;  // pixel offsets and pitches stay below
constexpr size_t kMaxSize = 0x7FFFFFFF;       // the largest extent a signed 32-bit coordinate reaches

// ---- The entries ----------------------------------------------------------------
// One per translator configuration and filter, stamped from the translator
// list: the translator's arithmetic (the same template, so the same bits),
// then the reader entered by a tail call with the coordinate, or the corners
// and the fraction, in registers.
constexpr bool kNormalized_FALSE = false;
constexpr bool kNormalized_TRUE = true;
// A nearest entry for each result type, so that each reader is called
// through its own type.
#define TC_NEAREST_ENTRY(A, N, R)                                                                         \
  R nearest_entry_##A##_##N(float4 coord, const ImageDescriptor* image, const void* data,                 \
                            texelcall::NearestReader<R> read) {                                           \
    return texelcall::nearest_entry<texelcall::Addressing::A, kNormalized_##N>(coord, image, data, read); \
  }
#define TC_ENTRIES(A, N)                                                                                 \
  TC_NEAREST_ENTRY(A, N, float4)                                                                         \
  TC_NEAREST_ENTRY(A, N, int4)                                                                           \
  TC_NEAREST_ENTRY(A, N, uint4)                                                                          \
  float4 linear_entry_##A##_##N(float4 coord, const ImageDescriptor* image, const void* data,            \
                                texelcall::LinearReader read) {                                          \
    return texelcall::linear_entry<texelcall::Addressing::A, kNormalized_##N>(coord, image, data, read); \
  }
TEXELCALL_TRANSLATORS(TC_ENTRIES)

// The stub translators' (trans_coord_float_UNDEFINED returns 0, and
// trans_coord_float_float_UNDEFINED stores no corner and returns 0):
// coordinate and corners (0, 0, 0, 0), inside every image, a zero fraction.
template <class R>
R nearest_entry_UNDEFINED(float4, const ImageDescriptor* image, const void* data, texelcall::NearestReader<R> read) {
  return read(int4{0, 0, 0, 0}, image, data);
}
float4 linear_entry_UNDEFINED(float4, const ImageDescriptor* image, const void* data, texelcall::LinearReader read) {
  return read(int4{0, 0, 0, 0}, int4{0, 0, 0, 0}, float4{0, 0, 0, 0}, image, data);
}

// The nearest entries of one translator, by result type (float4, int4, uint4).
template <class R>
using NearestEntry = R (*)(float4, const ImageDescriptor*, const void*, texelcall::NearestReader<R>);
#define TC_NEAREST_ENTRY_FN(NAME, R) reinterpret_cast<texelcall_fn>(static_cast<NearestEntry<R>>(&NAME))
#define TC_NEAREST_ENTRIES(NAME) \
  { TC_NEAREST_ENTRY_FN(NAME, float4), TC_NEAREST_ENTRY_FN(NAME, int4), TC_NEAREST_ENTRY_FN(NAME, uint4) }

// What one translator configuration puts in its rows and entries: its
// translators (nearest, linear corners) and entries.
struct TranslatorFns {
  Translator addressing;
  uint32_t normalized;  // the sampler bit
  texelcall_fn nearest_translate, nearest_entry[3], linear_translate, linear_entry;
};
constexpr uint32_t kNormalizedBit_FALSE = TEXELCALL_CLK_NORMALIZED_COORDS_FALSE;
constexpr uint32_t kNormalizedBit_TRUE = TEXELCALL_CLK_NORMALIZED_COORDS_TRUE;
#define TC_TRANSLATOR_FNS(A, N)                       \
  {kTranslator_##A,                                   \
   kNormalizedBit_##N,                                \
   TC_FN(trans_coord_float_##A##_##N##_NEAREST),      \
   TC_NEAREST_ENTRIES(nearest_entry_##A##_##N),       \
   TC_FN(trans_coord_float_float_##A##_##N##_LINEAR), \
   TC_FN(linear_entry_##A##_##N)},
const TranslatorFns kTranslatorFns[] = {TEXELCALL_TRANSLATORS(TC_TRANSLATOR_FNS)};
const texelcall_fn kNearestEntryUndefined[3] = TC_NEAREST_ENTRIES(nearest_entry_UNDEFINED);

// The rows and entries of the record: first the zero functions of each
// row's types in every row (the rows of values OpenCL does not define and of
// configurations the library serves with stubs keep them), then, in one pass
// over the translator list, the rows of each sampler value a translator
// serves, with the reader the selection gives for it.
void fill_rows(texelcall_image_record* r, const texelcall_image_desc* d, uint32_t dimension, int result_type) {
  static_assert(TEXELCALL_RESULT_INT == TEXELCALL_RESULT_FLOAT + 1 &&
                TEXELCALL_RESULT_UINT == TEXELCALL_RESULT_FLOAT + 2);
  const int result = result_type - TEXELCALL_RESULT_FLOAT;
  const texelcall_sampler_row zero_nearest{TC_FN(trans_coord_float_UNDEFINED), zero_nearest_read(result_type)};
  const texelcall_sampler_row zero_linear{TC_FN(trans_coord_float_float_UNDEFINED), TC_FN(zero_read_linear)};
  for (uint32_t row = 0; row < TEXELCALL_SAMPLER_ROWS; ++row) {
    const bool linear = texelcall_clk_is_linear(row);
    r->samplers[row] = linear ? zero_linear : zero_nearest;
    r->entries[row & TEXELCALL_ENTRY_MASK] = linear ? TC_FN(linear_entry_UNDEFINED) : kNearestEntryUndefined[result];
  }
  for (const TranslatorFns& t : kTranslatorFns)
    for (const AddressingRule& rule : kAddressingRules) {
      if (rule.translator != t.addressing) continue;
      for (uint32_t filter : {TEXELCALL_CL_FILTER_NEAREST, TEXELCALL_CL_FILTER_LINEAR}) {
        const texelcall_sampler sampler{rule.mode, t.normalized, uint32_t(filter)};
        uint32_t row;
        texelcall_callbacks cb;
        if (texelcall_clk_encode(sampler, &row) != TEXELCALL_OK ||
            texelcall_try_select(d->channel_order, d->channel_type, dimension, sampler, d->select_flags, &cb) !=
                TEXELCALL_OK ||
            (cb.flags & TEXELCALL_READ_UNDEFINED))
          continue;  // linear filtering of an integer format: the stubs
        const bool linear = texelcall_clk_is_linear(row);
        r->samplers[row] = texelcall_sampler_row{linear ? t.linear_translate : t.nearest_translate, cb.read};
        r->entries[row & TEXELCALL_ENTRY_MASK] = linear ? t.linear_entry : t.nearest_entry[result];
      }
    }
}

}  // namespace

TC_EXPORT texelcall_status texelcall_image_init(ImageDescriptor* image, const texelcall_image_desc* desc) {
  if (!image || !desc) return TEXELCALL_ERR_NULL_ARGUMENT;
  if (reinterpret_cast<uintptr_t>(image) % 16 != 0) return TEXELCALL_ERR_UNALIGNED_DESCRIPTOR;
  if (desc->select_flags & ~uint32_t(TEXELCALL_SELECT_ALLOW_NO_CLAMP)) return TEXELCALL_ERR_UNDEFINED_FLAGS;
  ImageShape shape;
  if (!shape_of(desc->image_type, &shape)) return TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE;
  int supported;
  texelcall_status st = texelcall_image_support(desc->channel_order, desc->channel_type, desc->image_type,
                                                TEXELCALL_ACCESS_READ_WRITE, &supported);
  if (st != TEXELCALL_OK) return st;
  texelcall_format_caps caps;
  texelcall_try_format_caps(desc->channel_order, desc->channel_type, &caps);

  // Sizes the image type uses; the others count as 1.
  const size_t width = desc->width;
  const size_t height = shape.uses_height ? desc->height : 1;
  const size_t depth = shape.uses_depth ? desc->depth : 1;
  const size_t layers = shape.array ? desc->array_size : 1;
  for (size_t v : {width, height, depth, layers})
    if (v == 0) return TEXELCALL_ERR_ZERO_SIZE;
  for (size_t v : {width, height, depth, layers})
    if (v > kMaxSize) return TEXELCALL_ERR_SIZE_OUT_OF_RANGE;

  // Pitches (0: tightly packed), in 128 bits so that no product wraps.
  const size_t px = caps.bytes_per_pixel;
  const wide row_bytes = wide(width) * px;
  const wide row = desc->row_pitch ? wide(desc->row_pitch) : row_bytes;
  if (row < row_bytes) return TEXELCALL_ERR_ROW_PITCH_TOO_SMALL;
  if (row % px) return TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE;
  // A 1D array's layers are rows; the others' are slices of `height` rows.
  const wide slice_bytes = row * height;
  wide slice = 0;
  if (shape.slices) {
    slice = desc->slice_pitch ? wide(desc->slice_pitch) : slice_bytes;
    if (slice < slice_bytes) return TEXELCALL_ERR_SLICE_PITCH_TOO_SMALL;
    if (slice % px) return TEXELCALL_ERR_PITCH_NOT_PIXEL_MULTIPLE;
  }
  if (!desc->data) return TEXELCALL_ERR_NULL_DATA;
  if (px == 16 && reinterpret_cast<uintptr_t>(desc->data) % 16 != 0) return TEXELCALL_ERR_UNALIGNED_DATA;

  // The 32-bit offset rule: the pitches the descriptor holds and the offset
  // of the last pixel of the image (of a layer) stay below 2^32.
  const wide pitch_y = shape.dimension >= 2 ? row : 0;
  const wide pitch_z = shape.dimension >= 3 ? slice : 0;
  const wide last = wide(width - 1) * px + wide(height - 1) * pitch_y + wide(depth - 1) * pitch_z;
  if (pitch_y >= kOffsetLimit || pitch_z >= kOffsetLimit || last >= kOffsetLimit) return TEXELCALL_ERR_IMAGE_TOO_LARGE;
  // Every byte of every layer lies in the address space.
  const wide end = wide(reinterpret_cast<uintptr_t>(desc->data)) + wide(layers - 1) * slice + last + px;
  if (end - 1 > wide(UINTPTR_MAX)) return TEXELCALL_ERR_IMAGE_TOO_LARGE;

  // Accepted: the fields the leaf functions read.
  const int w = int(width), h = int(height), d = int(depth);
  image->pixels = desc->data;
  image->extent = int4{w, h, d, 1};
  image->lastIndex = int4{w - 1, h - 1, d - 1, 0};
  image->extentF = float4{float(w), float(h), float(d), 1.0f};
  image->pitch = uint4{uint32_t(px), uint32_t(pitch_y), uint32_t(pitch_z), 0};
  static const uint32_t kCheckMask[] = {0x000F, 0x00FF, 0x0FFF};
  image->checkMask = kCheckMask[shape.dimension - 1];

  // And the record.
  texelcall_image_record* r = texelcall_record_of(image);
  std::memset(r, 0, sizeof *r);
  r->channel_order = desc->channel_order;
  r->channel_type = desc->channel_type;
  r->image_type = desc->image_type;
  r->dimension = shape.dimension;
  r->width = uint32_t(width);
  r->height = uint32_t(height);
  r->depth = uint32_t(depth);
  r->array_size = uint32_t(layers);
  r->result_type = uint32_t(caps.result_type);
  r->bytes_per_pixel = uint32_t(px);
  // A 1D array's rows are its layers.
  r->row_pitch = uint64_t(shape.array && shape.dimension == 1 ? slice : row);
  r->slice_pitch = uint64_t(slice);
  texelcall_callbacks cb;
  const texelcall_sampler border{TEXELCALL_CL_ADDRESS_CLAMP, 0, TEXELCALL_CL_FILTER_NEAREST};
  texelcall_try_select(desc->channel_order, desc->channel_type, shape.dimension, border, 0, &cb);
  r->write = cb.write;
  r->read_pixel = cb.read;  // the CLAMP reader
  fill_rows(r, desc, shape.dimension, caps.result_type);
  return TEXELCALL_OK;
}
