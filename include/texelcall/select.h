// Callback selection: from an OpenCL channel order and type, an image
// dimension and a sampler, the translator, reader and writer of a sampled
// read (texelcall_select), with the UNDEFINED stubs where the library serves
// a configuration with a stub and trap_function where nothing applies; the
// vectorised sampled reads of 2D images (texelcall_select_sample) and the
// batch entry over them (texelcall_sample_batch). Part of the runtime helpers
// (texelcall_runtime).
#ifndef TEXELCALL_SELECT_H
#define TEXELCALL_SELECT_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/capabilities.h"
#include "texelcall/cl_values.h"
#include "texelcall/descriptor.h"
#include "texelcall/image.h"
#include "texelcall/sampler_bits.h"
#include "texelcall/status.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// Selection flags.
// By default only CLAMP_TO_EDGE, which bounds every input, is paired with a
// NO_CLAMP reader: NONE produces any coordinate, and REPEAT and
// MIRRORED_REPEAT produce far-outside coordinates for NaN and infinite
// inputs, so they get the CLAMP reader. With this flag NONE, REPEAT and
// MIRRORED_REPEAT get the NO_CLAMP reader too: faster, and the caller takes
// the responsibility that its kernels never pass such coordinates. CLAMP
// addressing always keeps the CLAMP reader (the border colour is its meaning).
#define TEXELCALL_SELECT_ALLOW_NO_CLAMP 0x1u

// What the selection says about the selected reader.
#define TEXELCALL_READ_LINEAR 0x1u     // `read` is a linear reader (else nearest)
#define TEXELCALL_READ_NO_CLAMP 0x2u   // `read` performs no border test
#define TEXELCALL_READ_UNDEFINED 0x4u  // the configuration is served by stubs: reads give zeros

typedef struct texelcall_callbacks {
  // NEAREST filter: trans_coord_float_<addressing>_<normalized>_NEAREST,
  //   int4 (*)(float4 coord, const ImageDescriptor* image).
  // LINEAR filter: trap_function (that family has no linear members).
  texelcall_fn translate;
  // trans_coord_float_float_<addressing>_<normalized>_<filter>,
  //   float4 (*)(float4 coord, const ImageDescriptor* image, int4* c0, int4* c1).
  texelcall_fn translate_corners;
  // NEAREST: read_sample_NEAREST_<kind>_<order>_<type>,
  //   RESULT (*)(int4 coord, const ImageDescriptor* image, const void* data).
  // LINEAR:  read_sample_LINEAR<d>D_<kind>_<order>_<type>,
  //   float4 (*)(int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data).
  // RESULT is float4, int4 or uint4 as result_type says.
  texelcall_fn read;
  // write_sample_<order>_<type>, void (*)(RESULT colour, void* dst).
  texelcall_fn write;
  int result_type;  // texelcall_result_type; 0 when nothing applies
  uint32_t flags;   // TEXELCALL_READ_*
} texelcall_callbacks;

// Selects the callbacks of one image format, image dimension (1, 2 or 3) and
// sampler. The sampler's CLAMP addressing is served by the NONE translator and
// a CLAMP reader. REPEAT and MIRRORED_REPEAT with unnormalised coordinates get
// the UNDEFINED translator and reader stubs, and linear filtering of an integer
// format the linear translator and the UNDEFINED reader stub; those reads
// return zeros. Returns 1 when the combination is served (stubs included) and
// 0 when nothing applies (unknown format, dimension or sampler value, or
// undefined select_flags bits): then every slot holds trap_function. Returns
// 0 without writing when out is NULL.
int texelcall_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension, texelcall_sampler sampler,
                     uint32_t select_flags, texelcall_callbacks* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT (nothing written),
// TEXELCALL_ERR_UNDEFINED_FLAGS, TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR or
// TEXELCALL_ERR_UNSUPPORTED_FORMAT,
// TEXELCALL_ERR_INVALID_DIMENSION, TEXELCALL_ERR_INVALID_ADDRESSING_MODE,
// TEXELCALL_ERR_INVALID_NORMALIZED_COORDS, TEXELCALL_ERR_INVALID_FILTER_MODE
// (every slot trap_function), in this order of checking.
texelcall_status texelcall_try_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                                      texelcall_sampler sampler, uint32_t select_flags, texelcall_callbacks* out);

// ---- Vectorised sampled reads --------------------------------------------

// The sampled read of 2D images for `lanes` (8 or 16) work-items at once,
// soaN_sample_<filter>_<addressing>_<normalized>_<order>_<type>
// (texelcall/sample.h): lane i of its four channel vectors is, bit for bit,
// what texelcall_select's default pair (select_flags 0) returns for the
// coordinate (x[i], y[i], 0, 0). *out gets trap_function when refused.
// Refuses, in this order: TEXELCALL_ERR_NULL_ARGUMENT (nothing written),
// TEXELCALL_ERR_INVALID_FORMAT_DESCRIPTOR or TEXELCALL_ERR_UNSUPPORTED_FORMAT,
// TEXELCALL_ERR_INVALID_LANES,
// TEXELCALL_ERR_INVALID_ADDRESSING_MODE, TEXELCALL_ERR_INVALID_NORMALIZED_COORDS,
// TEXELCALL_ERR_INVALID_FILTER_MODE, TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED
// (the scalar selection's stubs have no vectorised twin),
// TEXELCALL_ERR_NOT_FILTERABLE (linear filtering of an integer format).
texelcall_status texelcall_try_select_sample(uint32_t channel_order, uint32_t channel_type, texelcall_sampler sampler,
                                             uint32_t lanes, texelcall_fn* out);
// The same, 1 when served and 0 when refused.
int texelcall_select_sample(uint32_t channel_order, uint32_t channel_type, texelcall_sampler sampler, uint32_t lanes,
                            texelcall_fn* out);

// Samples n coordinates of a 2D image that texelcall_image_init set up, for
// code that is no kernel: out[i] (16 bytes: float4, int4 or uint4, as the
// image record's result_type says) is, bit for bit, what the default pair
// returns for (x[i], y[i], 0, 0) with the sampler. The work is done by the
// 16-lane vectorised reads; n may be any count (a tail shorter than 16
// included), 0 writes nothing. out needs no alignment. Refuses as
// texelcall_try_select_sample does for the image's format, and
// TEXELCALL_ERR_NULL_ARGUMENT (image NULL, or x, y, out NULL with n > 0),
// TEXELCALL_ERR_NOT_2D_IMAGE (the record's image type is not a 2D image).
texelcall_status texelcall_sample_batch(const ImageDescriptor* image, texelcall_sampler sampler, const float* x,
                                        const float* y, size_t n, void* out);

TEXELCALL_END_C

#endif
