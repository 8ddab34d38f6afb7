// Status codes of the runtime helpers and the launcher.
//
// Every runtime helper that can fail (the image initialiser, the callback
// selection, the format and image capability queries, the name lookup with an
// output, the symbol and format tables, the sampler decoder) returns a
// texelcall_status: TEXELCALL_OK, or the one status of the rule the arguments
// broke. A refused call writes nothing through its output pointers unless its
// comment says otherwise. Each status has a fixed text
// (texelcall_status_string), its enumerator's name (texelcall_status_name)
// and the OpenCL error a runtime returns for it (texelcall_status_cl_error).
//
// The launcher's results (texelcall_launch, texelcall/launch.h) are statuses
// too: TEXELCALL_LAUNCH_OK (TEXELCALL_OK) and the negative
// TEXELCALL_LAUNCH_* values, with their texts, names and OpenCL errors.
//
// The leaf functions themselves never report anything.
#ifndef TEXELCALL_STATUS_H
#define TEXELCALL_STATUS_H

// Values and declarations only (launch.h includes it): no vector types.
#include <stdint.h>

// The OpenCL error codes the statuses map to, as OpenCL defines them.
#define TEXELCALL_CL_SUCCESS 0
#define TEXELCALL_CL_OUT_OF_RESOURCES (-5)
#define TEXELCALL_CL_IMAGE_FORMAT_NOT_SUPPORTED (-10)
#define TEXELCALL_CL_INVALID_VALUE (-30)
#define TEXELCALL_CL_INVALID_HOST_PTR (-37)
#define TEXELCALL_CL_INVALID_IMAGE_FORMAT_DESCRIPTOR (-39)
#define TEXELCALL_CL_INVALID_IMAGE_SIZE (-40)
#define TEXELCALL_CL_INVALID_SAMPLER (-41)
#define TEXELCALL_CL_INVALID_WORK_DIMENSION (-53)
#define TEXELCALL_CL_INVALID_WORK_GROUP_SIZE (-54)
#define TEXELCALL_CL_INVALID_GLOBAL_WORK_SIZE (-63)
#define TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR (-65)

// X(NAME, OPENCL_ERROR, TEXT): the enumerator TEXELCALL_<NAME>, in this order
// from 0. The values are fixed: a new status goes at the end.
#define TEXELCALL_STATUSES(X)                                                                                        \
  X(OK, TEXELCALL_CL_SUCCESS, "success")                                                                             \
  /* every helper */                                                                                                 \
  X(ERR_NULL_ARGUMENT, TEXELCALL_CL_INVALID_VALUE, "a required pointer argument is NULL")                            \
  X(ERR_UNDEFINED_FLAGS, TEXELCALL_CL_INVALID_VALUE, "undefined flag bits are set")                                  \
  /* name lookup, symbol and format tables */                                                                        \
  X(ERR_UNKNOWN_NAME, TEXELCALL_CL_INVALID_VALUE, "the library exports no function or object of this name")          \
  X(ERR_INDEX_OUT_OF_RANGE, TEXELCALL_CL_INVALID_VALUE, "the index lies beyond the end of the table")                \
  /* formats, image types and accesses */                                                                            \
  X(ERR_UNSUPPORTED_FORMAT, TEXELCALL_CL_IMAGE_FORMAT_NOT_SUPPORTED,                                                 \
    "the image format is not supported (for this image type)")                                                       \
  X(ERR_UNKNOWN_IMAGE_TYPE, TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR,                                                   \
    "the image type is not a 1D, 1D buffer, 1D array, 2D, 2D array or 3D image")                                     \
  X(ERR_INVALID_DIMENSION, TEXELCALL_CL_INVALID_VALUE, "the image dimension is not 1, 2 or 3")                       \
  X(ERR_INVALID_ACCESS, TEXELCALL_CL_INVALID_VALUE, "the access is not read, write or read-write")                   \
  /* sampler fields (texelcall_sampler) */                                                                           \
  X(ERR_INVALID_ADDRESSING_MODE, TEXELCALL_CL_INVALID_VALUE, "the addressing mode is not an OpenCL one")             \
  X(ERR_INVALID_FILTER_MODE, TEXELCALL_CL_INVALID_VALUE, "the filter mode is neither nearest nor linear")            \
  X(ERR_INVALID_NORMALIZED_COORDS, TEXELCALL_CL_INVALID_VALUE, "the normalised-coordinates flag is not 0 or 1")      \
  /* sampler values (OpenCL C sampler bits) */                                                                       \
  X(ERR_SAMPLER_UNDEFINED_BITS, TEXELCALL_CL_INVALID_SAMPLER, "the sampler value has undefined bits set")            \
  X(ERR_SAMPLER_ADDRESSING_BITS, TEXELCALL_CL_INVALID_SAMPLER,                                                       \
    "the sampler value's addressing-mode bits name no addressing mode")                                              \
  X(ERR_SAMPLER_FILTER_BITS, TEXELCALL_CL_INVALID_SAMPLER,                                                           \
    "the sampler value's filter bits name neither nearest nor linear filtering")                                     \
  X(ERR_SAMPLER_REPEAT_UNNORMALIZED, TEXELCALL_CL_INVALID_SAMPLER,                                                   \
    "repeat and mirrored-repeat addressing need normalised coordinates")                                             \
  /* the image initialiser */                                                                                        \
  X(ERR_UNALIGNED_DESCRIPTOR, TEXELCALL_CL_INVALID_VALUE, "the descriptor is not 16-byte aligned")                   \
  X(ERR_ZERO_SIZE, TEXELCALL_CL_INVALID_IMAGE_SIZE, "a width, height, depth or array size is 0")                     \
  X(ERR_SIZE_OUT_OF_RANGE, TEXELCALL_CL_INVALID_IMAGE_SIZE,                                                          \
    "a width, height, depth or array size is beyond 2147483647, the 32-bit coordinate range")                        \
  X(ERR_ROW_PITCH_TOO_SMALL, TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR, "the row pitch is smaller than a row of pixels") \
  X(ERR_SLICE_PITCH_TOO_SMALL, TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR,                                                \
    "the slice pitch is smaller than a slice or array layer")                                                        \
  X(ERR_PITCH_NOT_PIXEL_MULTIPLE, TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR,                                             \
    "a pitch is not a multiple of the pixel size")                                                                   \
  X(ERR_NULL_DATA, TEXELCALL_CL_INVALID_HOST_PTR, "the image's data address is NULL")                                \
  X(ERR_UNALIGNED_DATA, TEXELCALL_CL_INVALID_HOST_PTR,                                                               \
    "the data address of a format with 16-byte pixels is not 16-byte aligned")                                       \
  X(ERR_IMAGE_TOO_LARGE, TEXELCALL_CL_INVALID_IMAGE_SIZE,                                                            \
    "a pixel offset of the image (of a layer, for arrays) or a pitch does not fit in 32 bits, "                      \
    "or the image does not fit the address space")                                                                   \
  /* the vectorised sampled reads and the batch entry */                                                             \
  X(ERR_INVALID_LANES, TEXELCALL_CL_INVALID_VALUE, "the lane count is not 8 or 16")                                  \
  X(ERR_NOT_FILTERABLE, TEXELCALL_CL_IMAGE_FORMAT_NOT_SUPPORTED,                                                     \
    "linear filtering of a format that has no linear reads (an integer format)")                                     \
  X(ERR_NOT_2D_IMAGE, TEXELCALL_CL_INVALID_IMAGE_DESCRIPTOR, "the image is not a 2D image")                          \
  /* formats: values that are no OpenCL channel order or type at all */                                              \
  X(ERR_INVALID_FORMAT_DESCRIPTOR, TEXELCALL_CL_INVALID_IMAGE_FORMAT_DESCRIPTOR,                                     \
    "the channel order or channel type is no OpenCL channel order or type")                                          \
  /* text forms (sampler names) */                                                                                   \
  X(ERR_SAMPLER_SYNTAX, TEXELCALL_CL_INVALID_VALUE,                                                                  \
    "the sampler is not written ADDRESSING,NORMALIZED,FILTER (e.g. CLAMP_TO_EDGE,false,NEAREST)")

// X(NAME, VALUE, OPENCL_ERROR, TEXT): the launcher's failures, the enumerator
// TEXELCALL_<NAME> = VALUE, counting down from -1 in this order. The values
// are fixed: a new one goes at the end.
#define TEXELCALL_LAUNCH_STATUSES(X)                                                                                \
  X(LAUNCH_INVALID_WORK_DIM, -1, TEXELCALL_CL_INVALID_WORK_DIMENSION, "the work dimension is not 1, 2 or 3")        \
  X(LAUNCH_INVALID_GLOBAL_SIZE, -2, TEXELCALL_CL_INVALID_GLOBAL_WORK_SIZE,                                          \
    "a used global size is 0, or the range's work-item count overflows size_t")                                     \
  X(LAUNCH_INVALID_LOCAL_SIZE, -3, TEXELCALL_CL_INVALID_WORK_GROUP_SIZE, "some but not all used local sizes are 0") \
  X(LAUNCH_INVALID_ARGUMENT, -4, TEXELCALL_CL_INVALID_VALUE, "the range or the work-item function is NULL")         \
  X(LAUNCH_THREAD_FAILED, -5, TEXELCALL_CL_OUT_OF_RESOURCES, "a worker thread could not be started")                \
  X(LAUNCH_OUT_OF_MEMORY, -6, TEXELCALL_CL_OUT_OF_RESOURCES,                                                        \
    "the launching thread got no __local memory block or no work-item stacks")                                      \
  X(LAUNCH_INVALID_WORK_GROUP_SIZE, -7, TEXELCALL_CL_INVALID_WORK_GROUP_SIZE,                                       \
    "a launch with barriers has more work-items per work-group than TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE")          \
  X(LAUNCH_DIVERGENT_BARRIER, -8, TEXELCALL_CL_OUT_OF_RESOURCES,                                                    \
    "a work-item returned, or waited at another barrier, while others of its work-group waited at a barrier")       \
  X(LAUNCH_INVALID_OPTIONS, -9, TEXELCALL_CL_INVALID_VALUE,                                                         \
    "the launch options hold unknown flags, or ask for barriers inside a work-item that runs with barriers")

#ifdef __cplusplus
extern "C" {
#endif

#define TEXELCALL_STATUS_ENUMERATOR(NAME, CL, TEXT) TEXELCALL_##NAME,
#define TEXELCALL_LAUNCH_STATUS_ENUMERATOR(NAME, VALUE, CL, TEXT) TEXELCALL_##NAME = VALUE,
typedef enum texelcall_status {
  TEXELCALL_STATUSES(TEXELCALL_STATUS_ENUMERATOR) TEXELCALL_LAUNCH_STATUSES(TEXELCALL_LAUNCH_STATUS_ENUMERATOR)
      TEXELCALL_LAUNCH_OK = TEXELCALL_OK
} texelcall_status;
#undef TEXELCALL_STATUS_ENUMERATOR
#undef TEXELCALL_LAUNCH_STATUS_ENUMERATOR

// These take a texelcall_status as an int, so that any value can be asked
// about. A sentence describing the status; "unknown status" for a value that
// is no status.
const char* texelcall_status_string(int status);

// The enumerator's name, "TEXELCALL_OK", "TEXELCALL_ERR_ZERO_SIZE", ...; NULL
// for a value that is no status.
const char* texelcall_status_name(int status);

// The OpenCL error a runtime returns for the status: CL_SUCCESS (0) for
// TEXELCALL_OK, CL_INVALID_VALUE for a value that is no status.
int32_t texelcall_status_cl_error(int status);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
