// OpenCL C sampler values: their bits, and the codec between them and a
// sampler's fields (texelcall_sampler), with the checks OpenCL makes on both.
// Header-only: the image built-ins, the runtime's decoder and encoder and
// any runtime of its own use the same inline functions.
#ifndef TEXELCALL_SAMPLER_BITS_H
#define TEXELCALL_SAMPLER_BITS_H

#include <stdint.h>

#include "texelcall/cl_values.h"
#include "texelcall/status.h"

// The bits of an OpenCL C sampler value, as clang encodes the CLK_* sampler
// constants (the initializer __translate_sampler_initializer receives, and
// the value an inline sampler or a sampler argument carries). A valid value
// ORs one of each group: normalised coordinates (bit 0x1), addressing mode
// (bits 0x0E) and filter (bits 0x30).
#define TEXELCALL_CLK_NORMALIZED_COORDS_FALSE 0x00u
#define TEXELCALL_CLK_NORMALIZED_COORDS_TRUE 0x01u
#define TEXELCALL_CLK_ADDRESS_NONE 0x00u
#define TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE 0x02u
#define TEXELCALL_CLK_ADDRESS_CLAMP 0x04u
#define TEXELCALL_CLK_ADDRESS_REPEAT 0x06u
#define TEXELCALL_CLK_ADDRESS_MIRRORED_REPEAT 0x08u
#define TEXELCALL_CLK_FILTER_NEAREST 0x10u
#define TEXELCALL_CLK_FILTER_LINEAR 0x20u
// The three groups.
#define TEXELCALL_CLK_NORMALIZED_COORDS_MASK 0x01u
#define TEXELCALL_CLK_ADDRESS_MASK 0x0Eu
#define TEXELCALL_CLK_FILTER_MASK 0x30u

#ifdef __cplusplus
extern "C" {
#endif

// A sampler as clCreateSampler describes it.
typedef struct texelcall_sampler {
  uint32_t addressing_mode;    // TEXELCALL_CL_ADDRESS_*
  uint32_t normalized_coords;  // 0 or 1
  uint32_t filter_mode;        // TEXELCALL_CL_FILTER_*
} texelcall_sampler;

// Whether the sampler value filters linearly (else nearest).
static inline int texelcall_clk_is_linear(uint32_t sampler_value) {
  return (sampler_value & TEXELCALL_CLK_FILTER_LINEAR) != 0;
}

// Whether the sampler value's addressing is CLAMP_TO_EDGE.
static inline int texelcall_clk_clamps_to_edge(uint32_t sampler_value) {
  return (sampler_value & TEXELCALL_CLK_ADDRESS_MASK) == TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE;
}

// The checks of a sampler's fields, in this order:
// TEXELCALL_ERR_INVALID_ADDRESSING_MODE, TEXELCALL_ERR_INVALID_NORMALIZED_COORDS,
// TEXELCALL_ERR_INVALID_FILTER_MODE. REPEAT and MIRRORED_REPEAT with
// unnormalised coordinates pass (the selection serves them with stubs);
// texelcall_sampler_repeats_unnormalized tells them.
static inline texelcall_status texelcall_sampler_check(texelcall_sampler s) {
  if (s.addressing_mode - TEXELCALL_CL_ADDRESS_NONE > TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT - TEXELCALL_CL_ADDRESS_NONE)
    return TEXELCALL_ERR_INVALID_ADDRESSING_MODE;
  if (s.normalized_coords > 1) return TEXELCALL_ERR_INVALID_NORMALIZED_COORDS;
  if (s.filter_mode != TEXELCALL_CL_FILTER_NEAREST && s.filter_mode != TEXELCALL_CL_FILTER_LINEAR)
    return TEXELCALL_ERR_INVALID_FILTER_MODE;
  return TEXELCALL_OK;
}

// REPEAT or MIRRORED_REPEAT with unnormalised coordinates, which OpenCL forbids.
static inline int texelcall_sampler_repeats_unnormalized(texelcall_sampler s) {
  return !s.normalized_coords && (s.addressing_mode == TEXELCALL_CL_ADDRESS_REPEAT ||
                                  s.addressing_mode == TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT);
}

// The sampler of a sampler value. Refuses, in this order:
// TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS (bits above 0x3F),
// TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS (addressing bits 0x0A, 0x0C, 0x0E),
// TEXELCALL_ERR_SAMPLER_FILTER_BITS (neither or both filter bits),
// TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED. *out is written only on success.
static inline texelcall_status texelcall_clk_decode(uint32_t sampler_value, texelcall_sampler* out) {
  if (sampler_value & ~(TEXELCALL_CLK_NORMALIZED_COORDS_MASK | TEXELCALL_CLK_ADDRESS_MASK | TEXELCALL_CLK_FILTER_MASK))
    return TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS;
  const uint32_t address = (sampler_value & TEXELCALL_CLK_ADDRESS_MASK) >> 1;
  if (address > TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT - TEXELCALL_CL_ADDRESS_NONE)
    return TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS;
  const uint32_t filter = sampler_value & TEXELCALL_CLK_FILTER_MASK;
  if (filter != TEXELCALL_CLK_FILTER_NEAREST && filter != TEXELCALL_CLK_FILTER_LINEAR)
    return TEXELCALL_ERR_SAMPLER_FILTER_BITS;
  texelcall_sampler s;
  s.addressing_mode = TEXELCALL_CL_ADDRESS_NONE + address;
  s.normalized_coords = sampler_value & TEXELCALL_CLK_NORMALIZED_COORDS_MASK;
  s.filter_mode = filter == TEXELCALL_CLK_FILTER_LINEAR ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST;
  if (texelcall_sampler_repeats_unnormalized(s)) return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  *out = s;
  return TEXELCALL_OK;
}

// The sampler value of a sampler: refuses what texelcall_sampler_check
// refuses, then TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED. *sampler_value is
// written only on success.
static inline texelcall_status texelcall_clk_encode(texelcall_sampler s, uint32_t* sampler_value) {
  const texelcall_status st = texelcall_sampler_check(s);
  if (st != TEXELCALL_OK) return st;
  if (texelcall_sampler_repeats_unnormalized(s)) return TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED;
  *sampler_value =
      s.normalized_coords | (s.addressing_mode - TEXELCALL_CL_ADDRESS_NONE) << 1 |
      (s.filter_mode == TEXELCALL_CL_FILTER_LINEAR ? TEXELCALL_CLK_FILTER_LINEAR : TEXELCALL_CLK_FILTER_NEAREST);
  return TEXELCALL_OK;
}

#ifdef __cplusplus
}  // extern "C"
#endif

// The addressing values and bits agree with the order the codec relies on.
#define TEXELCALL_SAMPLER_BITS_AGREE(NAME) \
  ((TEXELCALL_CL_ADDRESS_##NAME - TEXELCALL_CL_ADDRESS_NONE) << 1 == TEXELCALL_CLK_ADDRESS_##NAME)
#if !(TEXELCALL_SAMPLER_BITS_AGREE(NONE) && TEXELCALL_SAMPLER_BITS_AGREE(CLAMP_TO_EDGE) && \
      TEXELCALL_SAMPLER_BITS_AGREE(CLAMP) && TEXELCALL_SAMPLER_BITS_AGREE(REPEAT) &&       \
      TEXELCALL_SAMPLER_BITS_AGREE(MIRRORED_REPEAT))
#error "addressing values and sampler bits out of step"
#endif
#undef TEXELCALL_SAMPLER_BITS_AGREE

#endif
