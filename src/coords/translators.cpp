// Exported coordinate translators, stamped from the list of sampler
// configurations, and their building blocks.
#include "coords/translate.h"
#include "texelcall/coords.h"

using namespace texelcall;

namespace {
// Turns sampler coordinates into pixel coordinates by binding each listed addressing mode and
// normalisation to the shared templates at compile time. Nearest forms yield one coordinate;
// linear forms store two corners and return the blend fraction. The list's FALSE and TRUE tokens
// are pasted onto the kNormalized_ prefix to pick the template argument.
constexpr bool kNormalized_FALSE = false;
constexpr bool kNormalized_TRUE = true;
}  // namespace

// Corner stores are aligned, so c0 and c1 need 16-byte alignment. The two-corner NEAREST form
// writes c0 only, leaves the other corner untouched and returns a zero fraction.
#define TC_TRANSLATORS(A, N)                                                                                         \
  TC_EXPORT int4 trans_coord_float_##A##_##N##_NEAREST(float4 coord, const ImageDescriptor* image) {                 \
    return as_int4(nearest_coords<Addressing::A, kNormalized_##N>(m128(coord), image));                              \
  }                                                                                                                  \
  TC_EXPORT float4 trans_coord_float_float_##A##_##N##_NEAREST(float4 coord, const ImageDescriptor* image, int4* c0, \
                                                               int4*) {                                              \
    _mm_store_si128(reinterpret_cast<__m128i*>(c0),                                                                  \
                    (nearest_coords<Addressing::A, kNormalized_##N>(m128(coord), image)));                           \
    return float4{};                                                                                                 \
  }                                                                                                                  \
  TC_EXPORT float4 trans_coord_float_float_##A##_##N##_LINEAR(float4 coord, const ImageDescriptor* image, int4* c0,  \
                                                              int4* c1) {                                            \
    return as_float4(linear_corners<Addressing::A, kNormalized_##N>(m128(coord), image, c0, c1));                    \
  }
TEXELCALL_TRANSLATORS(TC_TRANSLATORS)

TC_EXPORT int4 ProjectNearest(float4 coord) {
  // A null descriptor works because this mode neither scales nor clamps, so no extent is read.
  // Flooring sends -0.5 to -1, not 0.
  return as_int4(nearest_coords<Addressing::NONE, false>(m128(coord), nullptr));
}

// With a last index of 7, 9 becomes 7 and -3 becomes 0.
TC_EXPORT int4 ProjectToEdgeInt(int4 coord, const ImageDescriptor* image) {
  return as_int4(clamp_to_edge(m128i(coord), image));
}

TC_EXPORT float4 Unnormalize(float4 coord, const ImageDescriptor* image) {
  return as_float4(scaled<true>(m128(coord), image));
}

// A tiny negative lane can return exactly 1.0, because -2^-30 + 1 rounds up; infinities give NaN.
TC_EXPORT float4 frac(float4 v) {
  const __m128 f = floor4(m128(v));
  return as_float4(sub_f(m128(v), f));
}
