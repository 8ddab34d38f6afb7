// Sampler values and names: the runtime's decoder and encoder of OpenCL C
// sampler values (over the codec of texelcall/sampler_bits.h), and the names
// of the addressing and filter modes, parsed in any case and printed as
// OpenCL spells them. Part of the runtime helpers (texelcall_runtime).
#ifndef TEXELCALL_SAMPLER_H
#define TEXELCALL_SAMPLER_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/cl_values.h"
#include "texelcall/sampler_bits.h"
#include "texelcall/status.h"
#include "texelcall/types.h"

TEXELCALL_BEGIN_C

// The sampler of an OpenCL C sampler value (TEXELCALL_CLK_* bits): the
// selection's addressing mode, normalised flag and filter mode in *out
// (texelcall_clk_decode, with the NULL check).
// Refuses, in this order: TEXELCALL_ERR_NULL_ARGUMENT,
// TEXELCALL_ERR_SAMPLER_UNDEFINED_BITS (bits above 0x3F),
// TEXELCALL_ERR_SAMPLER_ADDRESSING_BITS (addressing bits 0x0A, 0x0C, 0x0E),
// TEXELCALL_ERR_SAMPLER_FILTER_BITS (neither or both filter bits),
// TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED (REPEAT or MIRRORED_REPEAT with
// unnormalised coordinates, which OpenCL forbids). *out is written only on
// success.
texelcall_status texelcall_decode_sampler(uint32_t sampler_value, texelcall_sampler* out);

// The inverse: the sampler value of a sampler (as clCreateSampler describes
// it), for the image built-ins' callback rows. Refuses a NULL out and the
// sampler fields texelcall_try_select refuses, and REPEAT or
// MIRRORED_REPEAT with unnormalised coordinates
// (TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED).
texelcall_status texelcall_encode_sampler(texelcall_sampler sampler, uint32_t* sampler_value);

// ---- Names ------------------------------------------------------------------

// "NONE", "CLAMP_TO_EDGE", "CLAMP", "REPEAT", "MIRRORED_REPEAT" for a
// TEXELCALL_CL_ADDRESS_* value; NULL for any other value.
const char* texelcall_addressing_mode_name(uint32_t addressing_mode);
// "NEAREST", "LINEAR" for a TEXELCALL_CL_FILTER_* value; NULL otherwise.
const char* texelcall_filter_mode_name(uint32_t filter_mode);

// The mode of a name, in any case ("clamp_to_edge", "Linear"):
// TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INVALID_ADDRESSING_MODE
// (TEXELCALL_ERR_INVALID_FILTER_MODE) for any other text; *out is written
// only on success.
texelcall_status texelcall_parse_addressing_mode(const char* name, uint32_t* addressing_mode);
texelcall_status texelcall_parse_filter_mode(const char* name, uint32_t* filter_mode);

// A sampler written ADDRESSING,NORMALIZED,FILTER ("CLAMP_TO_EDGE,false,NEAREST",
// "repeat,1,linear"): names in any case, NORMALIZED true, false, 1 or 0.
// Refuses, in this order: TEXELCALL_ERR_NULL_ARGUMENT,
// TEXELCALL_ERR_SAMPLER_SYNTAX (not three comma-separated fields),
// TEXELCALL_ERR_INVALID_ADDRESSING_MODE, TEXELCALL_ERR_INVALID_NORMALIZED_COORDS,
// TEXELCALL_ERR_INVALID_FILTER_MODE, and what texelcall_encode_sampler refuses
// (TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED): then *out and *sampler_value
// are untouched. Either output may be NULL when it is not wanted (not both).
texelcall_status texelcall_parse_sampler(const char* text, texelcall_sampler* out, uint32_t* sampler_value);

TEXELCALL_END_C

#endif
