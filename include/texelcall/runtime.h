// texelcall runtime helpers: what a device runtime needs to wire the leaf
// functions to its images.
//
//  - Name lookup: every exported function and object by its exported name,
//    with its kind and family (texelcall_lookup, texelcall_symbol_*).
//  - Callback selection: from an OpenCL channel order and channel type, an
//    image dimension and a sampler, the translator, reader and writer of a
//    sampled read (texelcall_select), with the UNDEFINED stubs where the
//    library serves a configuration with a stub and trap_function where
//    nothing applies.
//  - Format capabilities (texelcall_format_caps), the capability answer
//    per image type and access (texelcall_image_support) and format names.
//  - The checking image initialiser (texelcall_image_init), which fills a
//    descriptor and its image record, and the data address of each layer
//    of an array image.
//  - Sampler values: decoding OpenCL C sampler bits (texelcall_decode_sampler).
//  - Image-array layers (texelcall_array_layer).
//
// Every helper that can fail returns a texelcall_status (texelcall/status.h)
// or has a texelcall_try_ form that does; NULL pointers and undefined flag
// bits are refused with a status, never dereferenced or ignored.
//
// These live in the separate archive texelcall_runtime; the leaf library
// itself has no state and no lookup of its own.
#ifndef TEXELCALL_RUNTIME_H
#define TEXELCALL_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/descriptor.h"
#include "texelcall/image.h"
#include "texelcall/status.h"
#include "texelcall/types.h"
#include "texelcall/version.h"

// ---- OpenCL vocabulary ------------------------------------------------------
// The values of cl_channel_order, cl_channel_type, cl_addressing_mode and
// cl_filter_mode that the selection understands, as OpenCL defines them.
#define TEXELCALL_CL_R 0x10B0
#define TEXELCALL_CL_A 0x10B1
#define TEXELCALL_CL_RG 0x10B2
#define TEXELCALL_CL_RGBA 0x10B5
#define TEXELCALL_CL_BGRA 0x10B6
#define TEXELCALL_CL_INTENSITY 0x10B8
#define TEXELCALL_CL_LUMINANCE 0x10B9
#define TEXELCALL_CL_DEPTH 0x10BD
#define TEXELCALL_CL_sRGBA 0x10C1
#define TEXELCALL_CL_sBGRA 0x10C2

#define TEXELCALL_CL_SNORM_INT8 0x10D0
#define TEXELCALL_CL_SNORM_INT16 0x10D1
#define TEXELCALL_CL_UNORM_INT8 0x10D2
#define TEXELCALL_CL_UNORM_INT16 0x10D3
#define TEXELCALL_CL_SIGNED_INT8 0x10D7
#define TEXELCALL_CL_SIGNED_INT16 0x10D8
#define TEXELCALL_CL_SIGNED_INT32 0x10D9
#define TEXELCALL_CL_UNSIGNED_INT8 0x10DA
#define TEXELCALL_CL_UNSIGNED_INT16 0x10DB
#define TEXELCALL_CL_UNSIGNED_INT32 0x10DC
#define TEXELCALL_CL_HALF_FLOAT 0x10DD
#define TEXELCALL_CL_FLOAT 0x10DE

#define TEXELCALL_CL_ADDRESS_NONE 0x1130
#define TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE 0x1131
#define TEXELCALL_CL_ADDRESS_CLAMP 0x1132
#define TEXELCALL_CL_ADDRESS_REPEAT 0x1133
#define TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT 0x1134

#define TEXELCALL_CL_FILTER_NEAREST 0x1140
#define TEXELCALL_CL_FILTER_LINEAR 0x1141

// cl_mem_object_type of the image types the initialiser takes.
#define TEXELCALL_CL_MEM_OBJECT_IMAGE2D 0x10F1
#define TEXELCALL_CL_MEM_OBJECT_IMAGE3D 0x10F2
#define TEXELCALL_CL_MEM_OBJECT_IMAGE2D_ARRAY 0x10F3
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D 0x10F4
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D_ARRAY 0x10F5
#define TEXELCALL_CL_MEM_OBJECT_IMAGE1D_BUFFER 0x10F6

TEXELCALL_BEGIN_C

// ---- Name lookup ------------------------------------------------------------

enum texelcall_kind { TEXELCALL_KIND_FUNCTION = 1, TEXELCALL_KIND_OBJECT = 2 };

enum texelcall_family {
  TEXELCALL_FAMILY_CONTRACT = 1,   // trap_function, dummyFnc, the UNDEFINED stubs
  TEXELCALL_FAMILY_CONSTANT,       // the exported constant objects
  TEXELCALL_FAMILY_TRANSLATOR,     // trans_coord_float_*, ProjectNearest, Unnormalize, ...
  TEXELCALL_FAMILY_DECODER,        // load_pixel_*, load_value_*, luminance_post_process, the sRGB table
  TEXELCALL_FAMILY_ENCODER,        // write_sample_*, cvt_to_norm
  TEXELCALL_FAMILY_NEAREST,        // read_sample_NEAREST_*, isOutOfBoundsInt, extract_pixel_pointer_quad
  TEXELCALL_FAMILY_LINEAR,         // read_sample_LINEAR*, SampleImage*
  TEXELCALL_FAMILY_VECTORISED,     // soa4_/soa8_/soa16_*
  TEXELCALL_FAMILY_BUILTIN,        // __ocl_*, __translate_sampler_initializer
};

typedef struct texelcall_symbol {
  const char* name;       // the exported (linker) name; mangled for C++ overloads
  const char* signature;  // the demangled signature of a C++ overload, else NULL
  const void* address;    // the function's or object's address
  int kind;               // texelcall_kind
  int family;             // texelcall_family
} texelcall_symbol;

// The address of the exported function or object `name`, or NULL when the
// library exports no such name. The vectorised building blocks are C++
// overloads and are found under their mangled names.
const void* texelcall_lookup(const char* name);

// Fills *out for `name` and returns 1, or returns 0 for an unknown name, a
// NULL name or a NULL out.
int texelcall_lookup_symbol(const char* name, texelcall_symbol* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT (name or out NULL),
// TEXELCALL_ERR_UNKNOWN_NAME.
texelcall_status texelcall_try_lookup_symbol(const char* name, texelcall_symbol* out);

// The table in strcmp order of the names: count, and entry i (returns 0 when
// i is out of range or out is NULL).
size_t texelcall_symbol_count(void);
int texelcall_symbol_at(size_t index, texelcall_symbol* out);
// TEXELCALL_ERR_NULL_ARGUMENT, TEXELCALL_ERR_INDEX_OUT_OF_RANGE.
texelcall_status texelcall_try_symbol_at(size_t index, texelcall_symbol* out);

// "contract", "constant", "translator", ... ; NULL for an unknown family.
const char* texelcall_family_name(int family);

// ---- Format capabilities ----------------------------------------------------

enum texelcall_result_type {
  TEXELCALL_RESULT_FLOAT = 1,  // float4 colours
  TEXELCALL_RESULT_INT = 2,    // int4 colours
  TEXELCALL_RESULT_UINT = 3,   // uint4 colours
};

typedef struct texelcall_format_caps {
  int supported;            // the library serves this format at all
  int readable;             // nearest readers exist (every supported format)
  int writable;             // a writer that stores the encoded colour exists
  int filterable;           // linear readers exist (float colours)
  int vector_readable;      // soaN_read_sample_ readers exist (2D images)
  int vector_writable;      // soaN_write_sample_ writers exist
  uint32_t bytes_per_pixel; // the value pitch.x must hold; 0 when unsupported
  uint32_t channels;        // stored channels
  int result_type;          // texelcall_result_type; 0 when unsupported
  // Vectorised sampled reads (soaN_sample_, N = 8 and 16, 2D images) exist:
  // 1 for nearest filtering (every supported format), 3 for nearest and
  // linear (the filterable formats); texelcall_select_sample picks them.
  int vector_sampled;
} texelcall_format_caps;

#define TEXELCALL_VECTOR_SAMPLED_NEAREST 0x1
#define TEXELCALL_VECTOR_SAMPLED_LINEAR 0x2

// Fills *out for the format (all zero when unsupported) and returns
// out->supported; returns 0 when out is NULL.
int texelcall_format_caps_of(uint32_t channel_order, uint32_t channel_type, texelcall_format_caps* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT, or
// TEXELCALL_ERR_UNSUPPORTED_FORMAT (and *out all zero).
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
// *supported = 0 and the reason: TEXELCALL_ERR_UNSUPPORTED_FORMAT (not a
// format of the library, or DEPTH in an image type other than 2D and 2D
// array, the only depth image types OpenCL has), TEXELCALL_ERR_UNKNOWN_IMAGE_TYPE,
// TEXELCALL_ERR_INVALID_ACCESS (not READ, WRITE or READ_WRITE), and
// TEXELCALL_ERR_NULL_ARGUMENT (supported NULL; nothing is written). Every
// format the library has is read, written and read-written by the same
// readers and writers, in every image type it is allowed in.
texelcall_status texelcall_image_support(uint32_t channel_order, uint32_t channel_type, uint32_t image_type,
                                         uint32_t access, int* supported);

// ---- Callback selection -----------------------------------------------------

typedef struct texelcall_sampler {
  uint32_t addressing_mode;    // TEXELCALL_CL_ADDRESS_*
  uint32_t normalized_coords;  // 0 or 1
  uint32_t filter_mode;        // TEXELCALL_CL_FILTER_*
} texelcall_sampler;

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
int texelcall_select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension,
                     texelcall_sampler sampler, uint32_t select_flags, texelcall_callbacks* out);
// The same with a status: TEXELCALL_ERR_NULL_ARGUMENT (nothing written),
// TEXELCALL_ERR_UNDEFINED_FLAGS, TEXELCALL_ERR_UNSUPPORTED_FORMAT,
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
// TEXELCALL_ERR_UNSUPPORTED_FORMAT, TEXELCALL_ERR_INVALID_LANES,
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

// ---- Sampler values ---------------------------------------------------------

// The sampler of an OpenCL C sampler value (TEXELCALL_CLK_* bits): the
// selection's addressing mode, normalised flag and filter mode in *out.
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

// ---- The image initialiser ----------------------------------------------------

// What a runtime has at clCreateImage.
typedef struct texelcall_image_desc {
  uint32_t channel_order;  // cl_channel_order
  uint32_t channel_type;   // cl_channel_type
  uint32_t image_type;     // cl_mem_object_type: TEXELCALL_CL_MEM_OBJECT_IMAGE*
  // TEXELCALL_SELECT_* flags for the sampler rows, as texelcall_select takes
  // them; 0 for the default, CLAMP readers behind every translator that can
  // leave the image.
  uint32_t select_flags;
  size_t width;            // pixels, every image type
  size_t height;           // 2D, 2D array and 3D images; ignored otherwise
  size_t depth;            // 3D images; ignored otherwise
  size_t array_size;       // 1D and 2D arrays: layers; ignored otherwise
  size_t row_pitch;        // bytes between rows; 0: width * pixel size
  // Bytes between 3D slices or between array layers; 0: tightly packed
  // (row_pitch * height for 3D and 2D arrays, row_pitch for 1D arrays);
  // ignored for 1D, 1D buffer and 2D images.
  size_t slice_pitch;
  void* data;              // pixel (0, 0, 0) of the image (of layer 0)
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

#ifdef __cplusplus
// ---- C++ convenience --------------------------------------------------------
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "texelcall/contract.h"

namespace texelcall {

struct Sampler {
  uint32_t addressing = TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE;
  bool normalized = false;
  uint32_t filter = TEXELCALL_CL_FILTER_NEAREST;
};

namespace detail {

// The texelcall_result_type of a colour type; 0 for any other type.
template <class T>
constexpr int result_type_of() {
  if constexpr (std::is_same_v<T, texelcall_float4>) return TEXELCALL_RESULT_FLOAT;
  if constexpr (std::is_same_v<T, texelcall_int4>) return TEXELCALL_RESULT_INT;
  if constexpr (std::is_same_v<T, texelcall_uint4>) return TEXELCALL_RESULT_UINT;
  return 0;
}

inline const char* result_type_name(int result_type) {
  switch (result_type) {
    case TEXELCALL_RESULT_FLOAT: return "float4";
    case TEXELCALL_RESULT_INT: return "int4";
    case TEXELCALL_RESULT_UINT: return "uint4";
    default: return "no colour type";
  }
}

// A typed call whose colour type is not the format's would reinterpret the
// colour's bits: it stops the program instead, naming both types.
[[noreturn]] inline void colour_type_mismatch(const char* call, int wanted, int format_type) {
  std::fprintf(stderr, "texelcall::Callbacks::%s: colour type %s does not match the format's %s\n", call,
               result_type_name(wanted), result_type_name(format_type));
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

// The selected callbacks of one format, dimension and sampler, with a typed
// sampled read and write. Result is float4, int4 or uint4 (result_type).
//
// A default-constructed Callbacks, or one whose selection failed, holds no
// function: sample() and write() then call trap_function (its line, then the
// breakpoint trap), as a slot that was never given a function does. A
// colour type other than the format's stops the program with a message
// naming both types.
class Callbacks {
 public:
  Callbacks() = default;
  explicit Callbacks(const texelcall_callbacks& c, bool ok) : c_(c), ok_(ok) {}

  bool ok() const { return ok_; }
  bool linear() const { return (c_.flags & TEXELCALL_READ_LINEAR) != 0; }
  const texelcall_callbacks& raw() const { return c_; }

  // One sampled read: the translator, then the reader, as a kernel does it.
  template <class Result = texelcall_float4>
  Result sample(texelcall_float4 coord, const ImageDescriptor* image, const void* data) const {
    constexpr int wanted = detail::result_type_of<Result>();
    static_assert(wanted != 0, "the result is float4, int4 or uint4");
    if (!ok_ || !c_.read || !(linear() ? c_.translate_corners : c_.translate)) {
      trap_function();
      return Result{};  // only when resumed under a debugger
    }
    if (wanted != c_.result_type) detail::colour_type_mismatch("sample", wanted, c_.result_type);
    // The UNDEFINED stubs read nothing and return all-zero bits. They have
    // the type of a nearest reader returning int4 or float4, which is not the
    // type of every slot they fill (a linear slot, a uint4 result), and C++
    // forbids a call through a pointer of another function type; so the
    // wrapper gives their result itself.
    if (c_.flags & TEXELCALL_READ_UNDEFINED) return Result{};
    if (linear()) {
      texelcall_int4 c0{}, c1{};
      texelcall_float4 frac = reinterpret_cast<texelcall_float4 (*)(texelcall_float4, const ImageDescriptor*, texelcall_int4*, texelcall_int4*)>(
          c_.translate_corners)(coord, image, &c0, &c1);
      return reinterpret_cast<Result (*)(texelcall_int4, texelcall_int4, texelcall_float4, const ImageDescriptor*, const void*)>(c_.read)(
          c0, c1, frac, image, data);
    }
    texelcall_int4 c = reinterpret_cast<texelcall_int4 (*)(texelcall_float4, const ImageDescriptor*)>(c_.translate)(coord, image);
    return reinterpret_cast<Result (*)(texelcall_int4, const ImageDescriptor*, const void*)>(c_.read)(c, image, data);
  }

  // Encodes `colour` into the pixel at `dst`.
  template <class Colour>
  void write(Colour colour, void* dst) const {
    constexpr int wanted = detail::result_type_of<Colour>();
    static_assert(wanted != 0, "the colour is float4, int4 or uint4");
    if (!ok_ || !c_.write) {
      trap_function();
      return;
    }
    if (wanted != c_.result_type) detail::colour_type_mismatch("write", wanted, c_.result_type);
    reinterpret_cast<void (*)(Colour, void*)>(c_.write)(colour, dst);
  }

 private:
  texelcall_callbacks c_{};
  bool ok_ = false;
};

inline Callbacks select(uint32_t channel_order, uint32_t channel_type, uint32_t dimension, Sampler s,
                        uint32_t select_flags = 0) {
  texelcall_callbacks c;
  int ok = texelcall_select(channel_order, channel_type, dimension,
                            texelcall_sampler{s.addressing, s.normalized ? 1u : 0u, s.filter}, select_flags, &c);
  return Callbacks(c, ok != 0);
}

inline texelcall_format_caps format_caps(uint32_t channel_order, uint32_t channel_type) {
  texelcall_format_caps caps;
  texelcall_format_caps_of(channel_order, channel_type, &caps);
  return caps;
}

}  // namespace texelcall
#endif

#endif
