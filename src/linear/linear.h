// The linear-read template: the 2, 4 or 8 neighbours of a sample, each
// addressed, (with Clamp) border-tested, decoded, then blended.
#ifndef TEXELCALL_LINEAR_LINEAR_H
#define TEXELCALL_LINEAR_LINEAR_H

#include <utility>

#include "common/format.h"
#include "formats/decode.h"
#include "linear/blend.h"

namespace texelcall {

// Where each lane of a neighbour's position comes from: the first corner,
// the second corner, or the constant 0.
enum class From { C0, C1, Zero };

struct Position {
  From lane[4];  // x, y, z, w
};

// Neighbour n of a D-dimensional sample, with the blend's naming: bit 0 of n
// set takes x from the second corner, bit 1 takes y, bit 2 takes z
// (n = 0, 1, 2, 3 are T00, T10, T01, T11 in 2D). The corner neighbours (the
// first and the last) are the corners themselves in all four lanes; the
// others have 0 in lane w, and the 2D ones also 0 in lane z.
constexpr Position position(int dims, int n) {
  constexpr From c0 = From::C0, c1 = From::C1, z = From::Zero;
  if (dims == 1) return n == 0 ? Position{{c0, c0, c0, c0}} : Position{{c1, c1, c1, c1}};
  if (n == 0) return {{c0, c0, c0, c0}};
  if (n == (1 << dims) - 1) return {{c1, c1, c1, c1}};
  const From x = (n & 1) ? c1 : c0;
  const From y = (n & 2) ? c1 : c0;
  if (dims == 2) return {{x, y, z, z}};
  return {{x, y, (n & 4) ? c1 : c0, z}};
}

// The neighbours' pixel addresses: data + the 32-bit offset (products and
// sums modulo 2^32, lane w taking no part), zero-extended.
//
// In 2D and 3D the three terms x*pitch.x, y*pitch.y and z*pitch.z of each
// corner are kept in general-purpose registers, and every neighbour's offset
// is a sum of two or three of them, formed only when the neighbour is read.
// In 1D the two neighbours are the corners, whose offsets are summed in
// vector lanes at once.
template <int D>
struct Addresses {
  const uint8_t* base;
  uint32_t t0[3], t1[3];

  TC_INLINE Addresses(int4 c0, int4 c1, __m128i pitch, const void* data)
      : base(static_cast<const uint8_t*>(data)) {
    const __m128i p0 = _mm_mullo_epi32(m128i(c0), pitch);
    const __m128i p1 = _mm_mullo_epi32(m128i(c1), pitch);
    t0[0] = (uint32_t)_mm_cvtsi128_si32(p0);
    t0[1] = (uint32_t)_mm_extract_epi32(p0, 1);
    t0[2] = (uint32_t)_mm_extract_epi32(p0, 2);
    t1[0] = (uint32_t)_mm_cvtsi128_si32(p1);
    t1[1] = (uint32_t)_mm_extract_epi32(p1, 1);
    t1[2] = (uint32_t)_mm_extract_epi32(p1, 2);
  }

  static TC_INLINE uint32_t term(From from, uint32_t first, uint32_t second) {
    return from == From::C0 ? first : from == From::C1 ? second : 0u;
  }

  template <int N>
  TC_INLINE const uint8_t* pixel() const {
    constexpr Position p = position(D, N);
    uint32_t offset = term(p.lane[0], t0[0], t1[0]) + term(p.lane[1], t0[1], t1[1]);
    if constexpr (p.lane[2] != From::Zero) offset += term(p.lane[2], t0[2], t1[2]);
    return base + offset;
  }
};

template <>
struct Addresses<1> {
  const uint8_t* base;
  uint32_t offset[2];

  TC_INLINE Addresses(int4 c0, int4 c1, __m128i pitch, const void* data)
      : base(static_cast<const uint8_t*>(data)) {
    const __m128i p0 = _mm_mullo_epi32(m128i(c0), pitch);
    const __m128i p1 = _mm_mullo_epi32(m128i(c1), pitch);
    const __m128i xy = _mm_unpacklo_epi32(p0, p1);  // (x0, x1, y0, y1)
    const __m128i zw = _mm_unpackhi_epi32(p0, p1);  // (z0, z1, w0, w1)
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(xy, _mm_unpackhi_epi64(xy, xy)), zw);
    offset[0] = (uint32_t)_mm_cvtsi128_si32(sum);
    offset[1] = (uint32_t)_mm_extract_epi32(sum, 1);
  }

  template <int N>
  TC_INLINE const uint8_t* pixel() const {
    return base + offset[N];
  }
};

// The 16-bit blend immediate selecting the lanes of a position that come
// from `from`.
constexpr int lanes_from(Position p, From from) {
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (p.lane[k] == from) mask |= 3 << (2 * k);
  return mask;
}

// The border test of one neighbour, from the inside flags of the corners'
// lanes (in0, in1) and of the value 0 in every lane (inz): the neighbour's
// lane flags are picked from them as its position picks its lanes, and the
// lanes outside are tested against checkMask.
template <int D, int N>
TC_INLINE bool neighbour_outside(__m128i in0, __m128i in1, __m128i inz, uint32_t check) {
  constexpr Position p = position(D, N);
  // The zero lanes are the same for every non-corner neighbour, so the first
  // blend is shared among them.
  __m128i flags = in0;
  if constexpr (lanes_from(p, From::Zero) != 0) flags = _mm_blend_epi16(flags, inz, lanes_from(p, From::Zero));
  flags = _mm_blend_epi16(flags, in1, lanes_from(p, From::C1));
  return outside_checked(flags, check) != 0;
}

constexpr bool single_channel(Order o) { return o == Order::INTENSITY || o == Order::LUMINANCE; }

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

// The corners' inside lanes of the border test, and checkMask.
struct Border {
  __m128i in0, in1, inz;
  uint32_t check;
};

// With the border test: an outside neighbour is the border texel, and its
// pixel is not touched (one branch per neighbour).
template <Order O, Type T, int D, int N>
TC_INLINE float4 texel(const Addresses<D>& at, const Border& b) {
  if (__builtin_expect(neighbour_outside<D, N>(b.in0, b.in1, b.inz, b.check), 0)) return border_colour<O, T>();
  return texel<O, T, D, N>(at);
}

template <Order O, Type T, int D, size_t... N>
TC_INLINE float4 read_ch1(const Addresses<D>& at, float4 frac, std::index_sequence<N...>) {
  const __m128 s = _mm_setr_ps(decode_value<O, T>(at.template pixel<N>())...);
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
  if constexpr (D == 2 && !Clamp && single_channel(O)) {
    result = read_ch1<O, T, D>(at, frac, ns);
  } else if constexpr (Clamp) {
    const __m128i extent = load_extent(image);
    const Border b{inside_lanes(m128i(c0), extent), inside_lanes(m128i(c1), extent),
                   inside_lanes(_mm_setzero_si128(), extent), check_bits(image)};
    result = read_texels<O, T, D>(at, b, frac, ns);
  } else {
    result = read_texels<O, T, D>(at, frac, ns);
  }
  if constexpr (O == Order::LUMINANCE) result = as_float4(_mm_blend_ps(m128(result), _mm_set1_ps(1.0f), 0x8));
  return result;
}

}  // namespace texelcall

#endif
