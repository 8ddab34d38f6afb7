// The colour an image write stores, before the format's writer encodes it.
// OpenCL C converts a float colour to a normalised format as
// convert_uchar_sat_rte and the like do, which take NaN to 0; the leaf
// writers write_sample_* keep their own documented result (NaN saturates to
// the largest code), so NaN lanes of a normalised format become 0 before the
// writer is called. Float and half-float formats store NaN as it is. The image built-ins and
// the platform's image fills both store through this rule.
#ifndef TEXELCALL_CL_IMAGES_STORED_COLOUR_H
#define TEXELCALL_CL_IMAGES_STORED_COLOUR_H

#include <stdint.h>

#include "common/intrin.h"
#include "texelcall/cl_values.h"

namespace texelcall {
namespace cl {

// A float colour of an image of `channel_type` (TEXELCALL_CL_*), as stored.
inline __attribute__((always_inline)) __m128 stored_float_colour(uint32_t channel_type, __m128 colour) {
  static_assert(TEXELCALL_CL_SNORM_INT8 + 1 == TEXELCALL_CL_SNORM_INT16 &&
                    TEXELCALL_CL_SNORM_INT8 + 2 == TEXELCALL_CL_UNORM_INT8 &&
                    TEXELCALL_CL_SNORM_INT8 + 3 == TEXELCALL_CL_UNORM_INT16,
                "the normalised channel types are consecutive");
  if (channel_type - TEXELCALL_CL_SNORM_INT8 > TEXELCALL_CL_UNORM_INT16 - TEXELCALL_CL_SNORM_INT8) return colour;
  return _mm_and_ps(_mm_cmpord_ps(colour, colour), colour);
}

}  // namespace cl
}  // namespace texelcall

#endif
