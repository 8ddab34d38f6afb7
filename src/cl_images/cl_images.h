// The templates of the OpenCL C image built-ins: a sampled read through the
// record's callback row, reads at integer coordinates, writes with the
// bounds test, array layers. cl_images.cpp stamps the overloads from the
// lists of texelcall/cl_images.h.
#ifndef TEXELCALL_SRC_CL_IMAGES_H
#define TEXELCALL_SRC_CL_IMAGES_H

#include <stddef.h>
#include <stdint.h>

#include "common/intrin.h"
#include "common/simd.h"
#include "cl_images/stored_colour.h"
#include "coords/translate.h"
#include "texelcall/cl_images.h"
#include "texelcall/image.h"

namespace texelcall {
namespace cl {

using NearestTranslate = int4 (*)(float4, const ImageDescriptor*);
using LinearTranslate = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
template <class L>
using NearestRead = L (*)(int4, const ImageDescriptor*, const void*);
template <class L>
using LinearRead = L (*)(int4, int4, float4, const ImageDescriptor*, const void*);
template <class L>
using Write = void (*)(L, void*);

// The coordinate lanes of an image type: Dims spatial lanes (x, then y, then
// z), and the lane of the array layer (-1: not an array).
template <int D, int LayerLane>
struct Shape {
  static constexpr int dims = D;
  static constexpr int layer_lane = LayerLane;
};

TC_INLINE const texelcall_image_record* record(const ImageDescriptor* d) { return texelcall_record_of_const(d); }

// Lane k of a coordinate (a scalar is lane 0).
template <class V>
TC_INLINE auto lane(V c, int k) {
  return c[k];
}
TC_INLINE int lane(int c, int) { return c; }
TC_INLINE float lane(float c, int) { return c; }

// The spatial lanes of a coordinate as the four lanes a translator or reader
// takes; the others (the layer, lane w) are 0.
template <int D, class V4, class V>
TC_INLINE V4 spatial(V c) {
  return V4{lane(c, 0), D > 1 ? lane(c, 1) : 0, D > 2 ? lane(c, 2) : 0, 0};
}

// Colour lanes of a result type: depth images read and write one float,
// lane x of the format's four lanes.
template <class R>
struct Lanes {
  using type = R;
  static TC_INLINE R result(R v) { return v; }
  static TC_INLINE R colour(R v) { return v; }
};
template <>
struct Lanes<float> {
  using type = float4;
  static TC_INLINE float result(float4 v) { return v[0]; }
  static TC_INLINE float4 colour(float v) { return float4{v, 0.0f, 0.0f, 0.0f}; }
};

// The layers of 1D and 2D arrays lie slice_pitch apart.
TC_INLINE uint64_t layer_pitch(const texelcall_image_record* r) { return r->slice_pitch; }

// The layer of a float array coordinate: rounded to nearest even (whatever
// the rounding mode), clamped to [0, layers - 1]; NaN gives 0.
TC_INLINE uint32_t layer_of(float v, uint32_t layers) {
  const uint32_t last = layers ? layers - 1 : 0;
  const float high = float(last);
  float t = v > 0.0f ? v : 0.0f;  // NaN and negatives: 0
  t = t < high ? t : high;
  const __m128 r = _mm_round_ss(_mm_setzero_ps(), _mm_set_ss(t), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const uint64_t l = uint64_t(_mm_cvtss_si64(r));  // t in [0, 2^32]: exact
  return l < last ? uint32_t(l) : last;             // float(last) may round above last
}
// The layer of an integer array coordinate, clamped to [0, layers - 1].
TC_INLINE uint32_t layer_of(int v, uint32_t layers) {
  const uint32_t last = layers ? layers - 1 : 0;
  const uint32_t l = v > 0 ? uint32_t(v) : 0u;
  return l < last ? l : last;
}

// The address of coordinate (0, 0, 0) of the coordinate's layer.
template <class Sh, class V>
TC_INLINE const void* data_of(const ImageDescriptor* d, V c) {
  if constexpr (Sh::layer_lane < 0) {
    return d->pixels;
  } else {
    const texelcall_image_record* r = record(d);
    return static_cast<const unsigned char*>(d->pixels) +
           uint64_t(layer_of(lane(c, Sh::layer_lane), r->array_size)) * layer_pitch(r);
  }
}

// A sampled read at float coordinates: the row of the sampler value, its
// translator, then its reader (linear rows when the filter bit 0x20 is set).
// The leaf translator, not the linear entry, so that a kernel compiler that
// inlines this template (the bitcode module) finds a leaf function it knows.
template <class R, class Sh, class F>
TC_INLINE R read_sampled(const ImageDescriptor* d, ocl_sampler sampler, F c) {
  using L = typename Lanes<R>::type;
  const uint32_t s = uint32_t(reinterpret_cast<uintptr_t>(sampler.value));
  const texelcall_sampler_row* row = &record(d)->samplers[s & (TEXELCALL_SAMPLER_ROWS - 1)];
  const float4 coord = spatial<Sh::dims, float4>(c);
  if (texelcall_clk_is_linear(s)) {
    int4 c0, c1;
    const float4 frac = reinterpret_cast<LinearTranslate>(row->translate)(coord, d, &c0, &c1);
    return Lanes<R>::result(reinterpret_cast<LinearRead<L>>(row->read)(c0, c1, frac, d, data_of<Sh>(d, c)));
  }
  const int4 ic = reinterpret_cast<NearestTranslate>(row->translate)(coord, d);
  return Lanes<R>::result(reinterpret_cast<NearestRead<L>>(row->read)(ic, d, data_of<Sh>(d, c)));
}

// ---- The sampled read of the images without layers, in assembly ----------------
//
// read_sampled above, compiled, keeps the descriptor and the row in two
// callee-saved registers and one stack frame for both paths: 20 (nearest) and
// 25 (linear) instructions of its own. The images without layers (1D, 2D,
// 3D, 2D depth) take this body instead: the row's reader and the sampler's
// entry loaded, the coordinate lanes beyond the image's dimensions zeroed,
// the data address loaded, and the entry entered by a tail jump; it runs the
// translator's arithmetic and jumps to the reader, whose return goes straight
// back to the kernel. No branch, no stack, the same steps for both filters.
// The sampler value is scaled to 8 bytes a row: the 16-byte rows are reached
// at twice that, the 8-byte entries at it once the nearest filter bit is
// dropped (the entry index s & 0x2F). Every result form (float4, int4, uint4,
// the depth float in lane x) leaves in xmm0, so one body serves them all.
// Its own instructions: 8, the jump into the entry included.
#define TC_CL_ROWS_AT 160      // descriptor to samplers[0]
#define TC_CL_READ_SLOT 8      // row to its reader
#define TC_CL_ENTRIES_AT 1184  // descriptor to entries[0]
#define TC_CL_PIXELS_AT 24     // descriptor to pixels
#define TC_CL_ENTRY_MASK 0x178  // the entry index, scaled by 8
static_assert(TC_CL_ROWS_AT == TEXELCALL_IMAGE_RECORD_OFFSET + offsetof(texelcall_image_record, samplers),
              "rows offset");
static_assert(offsetof(texelcall_sampler_row, read) == TC_CL_READ_SLOT && sizeof(texelcall_sampler_row) == 16,
              "row layout");
static_assert(TC_CL_ENTRIES_AT == TEXELCALL_IMAGE_RECORD_OFFSET + offsetof(texelcall_image_record, entries) &&
                  sizeof(texelcall_fn) == 8,
              "entries offset");
static_assert(TC_CL_ENTRY_MASK == 8 * TEXELCALL_ENTRY_MASK, "scaled entry index");
static_assert(TC_CL_PIXELS_AT == TEXELCALL_PIXELS_OFFSET, "pixels offset");
static_assert(TEXELCALL_SAMPLER_ROWS == 64, "row index mask");

// x86-64 only: AArch64 takes the template (cl_images.cpp).
#if !defined(__aarch64__)
#define TC_CL_STR2(x) #x
#define TC_CL_STR(x) TC_CL_STR2(x)
#ifdef __AVX__
#define TC_CL_ZERO_LANES(imm) "vinsertps $" imm ", %xmm0, %xmm0, %xmm0\n"
#define TC_CL_MOVQ "vmovq %xmm0, %xmm0\n"
#else
#define TC_CL_ZERO_LANES(imm) "insertps $" imm ", %xmm0, %xmm0\n"
#define TC_CL_MOVQ "movq %xmm0, %xmm0\n"
#endif
// The coordinate lanes of 1, 2 and 3 dimensions (insertps zero masks).
#define TC_CL_LANES_1 TC_CL_ZERO_LANES("0x0e")
#define TC_CL_LANES_2 TC_CL_MOVQ
#define TC_CL_LANES_3 TC_CL_ZERO_LANES("0x08")

// rdi: descriptor, rsi: sampler value, xmm0: coordinate; then
// entry(coord, descriptor, data, reader) as the entry table documents it.
#define TC_CL_SAMPLED_ASM(LANES)                                                           \
  "and $0x3f, %esi\n"                                                                  \
  "shl $3, %esi\n"                                                                     \
  LANES                                                                                  \
  "mov " TC_CL_STR(TC_CL_ROWS_AT) "+" TC_CL_STR(TC_CL_READ_SLOT) "(%rdi,%rsi,2), %rdx\n" \
  "and $" TC_CL_STR(TC_CL_ENTRY_MASK) ", %esi\n"                                       \
  "mov " TC_CL_STR(TC_CL_ENTRIES_AT) "(%rdi,%rsi), %rax\n"                             \
  "mov " TC_CL_STR(TC_CL_PIXELS_AT) "(%rdi), %rsi\n"                                   \
  "jmp *%rax\n"
#endif

// A read at integer coordinates, with the border test of the nearest CLAMP
// reader; clamped to the edge first when `edge` is set.
template <class R, class Sh, class I>
TC_INLINE R read_at(const ImageDescriptor* d, I c, bool edge) {
  using L = typename Lanes<R>::type;
  int4 ic = spatial<Sh::dims, int4>(c);
  if (edge) {
    ic = as_int4(clamp_to_edge(m128i(ic), d));  // as ProjectToEdgeInt
  }
  return Lanes<R>::result(reinterpret_cast<NearestRead<L>>(record(d)->read_pixel)(ic, d, data_of<Sh>(d, c)));
}

// Integer coordinates with a sampler: clamped to the edge under
// CLAMP_TO_EDGE, the border colour outside otherwise.
template <class R, class Sh, class I>
TC_INLINE R read_sampled_at(const ImageDescriptor* d, ocl_sampler sampler, I c) {
  const uint32_t s = uint32_t(reinterpret_cast<uintptr_t>(sampler.value));
  return read_at<R, Sh>(d, c, texelcall_clk_clamps_to_edge(s));
}

// The colour a write stores (stored_colour.h): NaN lanes of a normalised
// format become 0 before the writer; integer colours have no NaN.
template <class L>
TC_INLINE L stored_colour(const texelcall_image_record*, L colour) {
  return colour;
}
template <>
TC_INLINE float4 stored_colour(const texelcall_image_record* r, float4 colour) {
  return as_float4(stored_float_colour(r->channel_type, m128(colour)));
}

// A write: dropped outside the image or the layer range.
template <class R, class Sh, class I>
TC_INLINE void write_at(const ImageDescriptor* d, I c, R colour) {
  using L = typename Lanes<R>::type;
  const texelcall_image_record* r = record(d);
  const uint32_t x = uint32_t(lane(c, 0));
  if (x >= r->width) return;
  uint64_t offset = uint64_t(x) * r->bytes_per_pixel;
  if constexpr (Sh::dims > 1) {
    const uint32_t y = uint32_t(lane(c, 1));
    if (y >= r->height) return;
    offset += uint64_t(y) * r->row_pitch;
  }
  if constexpr (Sh::dims > 2) {
    const uint32_t z = uint32_t(lane(c, 2));
    if (z >= r->depth) return;
    offset += uint64_t(z) * r->slice_pitch;
  }
  if constexpr (Sh::layer_lane >= 0) {
    const uint32_t l = uint32_t(lane(c, Sh::layer_lane));
    if (l >= r->array_size) return;
    offset += uint64_t(l) * layer_pitch(r);
  }
  reinterpret_cast<Write<L>>(r->write)(stored_colour(r, Lanes<R>::colour(colour)),
                                       static_cast<unsigned char*>(d->pixels) + offset);
}

}  // namespace cl
}  // namespace texelcall

#endif
