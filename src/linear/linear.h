// The linear-read template: the 2, 4 or 8 neighbours of a sample, each
// addressed, (with Clamp) border-tested, decoded, then blended.
#ifndef TEXELCALL_LINEAR_LINEAR_H
#define TEXELCALL_LINEAR_LINEAR_H

#include <utility>

#include "common/address.h"
#include "common/format.h"
#include "formats/decode.h"
#include "linear/blend.h"

namespace texelcall {

template <int D, class Texels, size_t... N>
TC_INLINE float4 blend(const Texels& t, float4 frac, std::index_sequence<N...>) {
  if constexpr (D == 1) {
    return blend_1d(t[N]..., frac);
  } else if constexpr (D == 2) {
    return blend_2d(t[N]..., frac);
  } else {
    return blend_3d(t[N]..., frac);
  }
}

// The texel of neighbour N: decoded where the neighbour's position puts it.
template <Order O, Type T, int D, int N>
TC_INLINE float4 texel(const Addresses<D>& at) {
  return decode<O, T>(at.template pixel<N>());
}

// With the border test: an outside neighbour is the border texel, and its
// pixel is not touched (one branch per neighbour).
template <Order O, Type T, int D, int N>
TC_INLINE float4 texel(const Addresses<D>& at, const Border& b) {
  if (__builtin_expect(neighbour_outside<D, N>(b), 0)) return border_colour<O, T>();
  return texel<O, T, D, N>(at);
}

template <Order O, Type T, int D, size_t... N>
TC_INLINE float4 read_ch1(const Addresses<D>& at, float4 frac, std::index_sequence<N...>) {
  const __m128 s = setr4(decode_value<O, T>(at.template pixel<N>())...);
  return blend_2d_ch1(as_float4(s), frac);
}

template <Order O, Type T, int D, size_t... N>
TC_INLINE float4 read_texels(const Addresses<D>& at, float4 frac, std::index_sequence<N...> ns) {
  const float4 t[] = {texel<O, T, D, N>(at)...};
  return blend<D>(t, frac, ns);
}

template <Order O, Type T, int D, size_t... N>
TC_INLINE float4 read_texels(const Addresses<D>& at, const Border& b, float4 frac,
                             std::index_sequence<N...> ns) {
  const float4 t[] = {texel<O, T, D, N>(at, b)...};
  return blend<D>(t, frac, ns);
}

// One linear read. Without Clamp the neighbours are read where the corners
// put them; with Clamp each neighbour is border-tested on its own and an
// outside one becomes the format's border texel without any memory access.
// The 2D INTENSITY and LUMINANCE reads without border blend the single
// channel; every other read blends four lanes. LUMINANCE gets alpha 1.0
// after the blend.
template <Order O, Type T, int D, bool Clamp>
TC_INLINE float4 read_linear(int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data) {
  constexpr auto ns = std::make_index_sequence<1 << D>{};
  const Addresses<D> at(c0, c1, _mm_load_si128((const __m128i*)&image->pitch), data);
  float4 result;
  if constexpr (D == 2 && !Clamp && replicated(O)) {
    result = read_ch1<O, T, D>(at, frac, ns);
  } else if constexpr (Clamp) {
    result = read_texels<O, T, D>(at, corner_border(c0, c1, image), frac, ns);
  } else {
    result = read_texels<O, T, D>(at, frac, ns);
  }
  if constexpr (replicated(O) && one_lanes(O) != 0) result = with_one_lanes<O>(result);
  return result;
}

}  // namespace texelcall

#endif
