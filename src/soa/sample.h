// The vectorised sampled reads of 2D images: float coordinates of N
// work-items in (one x and one y vector), the translator's and the reader's
// work fused, four channel vectors out. Every lane gives the bits of the
// scalar pair the default selection picks for the sampler: the translator
// of the addressing mode, then the reader with the border test, except after
// CLAMP_TO_EDGE, whose translator keeps every coordinate inside.
//
// The work is done in register-wide chunks (8 lanes with AVX2, else 4), each
// with the library's one arithmetic: the translator templates with the
// descriptor lanes of one dimension broadcast, the border test and the pixel
// offsets of the vectorised family, the decode's channel rules and the blend
// templates with one weight per lane (or, for some RGBA formats, one weight
// per lane spread over its pixel's channels).
//
// Memory: a pixel of 4, 8 or 16 bytes is read as its own 32-bit words, or
// with its neighbour in the row where both are corners of a linear read. A
// pixel of 1 or 2 bytes is read through the aligned 32-bit words that hold
// its bytes: an aligned word never crosses a page, so no read reaches a page
// that holds no byte of a pixel read. A lane that the border test puts
// outside reads nothing, or, where its load is not masked, the image's
// first pixel.
#ifndef TEXELCALL_SOA_SAMPLE_H
#define TEXELCALL_SOA_SAMPLE_H

#include "coords/translate.h"
#include "linear/blend.h"
#include "linear/linear.h"
#include "nearest/nearest.h"
#include "soa/soa.h"

namespace texelcall {

// The descriptor lanes of dimension K (0 for x, 1 for y) in every lane, for
// the translator templates.
template <int C, int K>
struct DimensionLanes {
  using F = RegF<C>;
  using I = RegI<C>;
  const ImageDescriptor* image;
  TC_INLINE F W() const { return Reg<C>::bcastf(reinterpret_cast<const float*>(&image->extentF) + K); }
  TC_INLINE I L() const { return Reg<C>::bcast(reinterpret_cast<const int*>(&image->lastIndex) + K); }
  TC_INLINE I E() const { return Reg<C>::bcast(reinterpret_cast<const int*>(&image->extent) + K); }
  static TC_INLINE F minus_half() { return Reg<C>::set1f(-0.5f); }
  static TC_INLINE I increment() { return Reg<C>::set1(1); }
};

// ---- The border test ---------------------------------------------------------

// All ones (top bit set) in the lanes whose pixel (x, y) lies inside the
// image: the vectorised family's border test.
template <int C>
TC_INLINE RegI<C> inside_lanes_of(const ImageDescriptor* image, RegI<C> x, RegI<C> y) {
  return (RegI<C>)~outside_signs<C>(image, (IntV<C>)x, (IntV<C>)y);
}

// ---- Pixel offsets and reads ------------------------------------------------

// x*pitch.x + y*pitch.y per lane, modulo 2^32: the vectorised address rule.
template <int C>
TC_INLINE RegI<C> offsets_of(const ImageDescriptor* image, RegI<C> x, RegI<C> y) {
  return (RegI<C>)pixel_offsets<C>(image, (IntV<C>)x, (IntV<C>)y);
}

// The 32-bit words at data + offset + Disp of the lanes whose mask lane is
// negative (every lane when Masked is false); 0 in the others, which read
// nothing. The offset is zero-extended: the gather's index is signed, so it
// is taken relative to data + 2^31.
template <int C, int Disp, bool Masked>
TC_INLINE RegI<C> gather_words_at(const uint8_t* data, RegI<C> off, RegI<C> mask) {
#if defined(__AVX2__)
  const int* base = reinterpret_cast<const int*>(reinterpret_cast<uintptr_t>(data) + 0x80000000u + Disp);
  const RegI<C> index = xor_i(off, Reg<C>::set1(INT32_MIN));
  if constexpr (C == 8) {
    if constexpr (Masked) return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, mask, 1);
    else return _mm256_i32gather_epi32(base, index, 1);
  } else {
    if constexpr (Masked) return _mm_mask_i32gather_epi32(_mm_setzero_si128(), base, index, mask, 1);
    else return _mm_i32gather_epi32(base, index, 1);
  }
#else
  const Vec<uint32_t, C> o = (Vec<uint32_t, C>)off;
  const Vec<int, C> m = (Vec<int, C>)mask;
  Vec<uint32_t, C> w{};
  for_lanes<C>([&](auto i) TC_LAMBDA {
    if (!Masked || m[i.value] < 0) w[i.value] = load_u32(data + o[i.value] + Disp);
  });
  return (RegI<C>)w;
#endif
}

// The Bytes (1 or 2) bytes of each lane's pixel, zero-extended.
template <int C, int Bytes, bool Masked>
TC_INLINE RegI<C> gather_narrow(const uint8_t* data, RegI<C> off, RegI<C> mask) {
#if defined(__AVX2__)
  // Byte k of the pixel is byte (a + k) & 3 of the aligned word at
  // (a + k) & ~3, a = data + offset: taken through data's own aligned word
  // (data - low) and the offsets counted from it (offset + low).
  using I = RegI<C>;
  const uint32_t low = (uint32_t)reinterpret_cast<uintptr_t>(data) & 3u;
  const uint8_t* aligned = data - low;
  I value{};
  for_lanes<Bytes>([&](auto k) TC_LAMBDA {
    const I at = add_i(off, Reg<C>::set1((int)(low + k.value)));
    const I word = gather_words_at<C, 0, Masked>(aligned, and_i(at, Reg<C>::set1(~3)), mask);
    const I byte = and_i(shr_i(word, shl_c<3>(and_i(at, Reg<C>::set1(3)))), Reg<C>::set1(0xFF));
    value = k.value == 0 ? byte : or_i(value, shl_c<8>(byte));
  });
  return value;
#else
  const Vec<uint32_t, C> o = (Vec<uint32_t, C>)off;
  const Vec<int, C> m = (Vec<int, C>)mask;
  Vec<uint32_t, C> w{};
  for_lanes<C>([&](auto i) TC_LAMBDA {
    if (!Masked || m[i.value] < 0) {
      const uint8_t* p = data + o[i.value];
      w[i.value] = Bytes == 1 ? load_u8(p) : load_u16(p);
    }
  });
  return (RegI<C>)w;
#endif
}

// Eight 16-byte pixels as their four 32-bit words, one register per word:
// each pixel one 16-byte load, then a 4 x 4 transpose in each half. Four
// gathers of 8 lanes cost more than this on processors whose gathers are
// slow. Lanes that the mask leaves out read pixel (0, 0) instead, which lies
// inside every image; their texels are replaced by the border colour.
#if defined(__AVX2__)
// data + offset of each of 8 lanes. The offsets are taken out two at a time
// as 64-bit lanes and split in general registers: half as many moves out of
// the vector registers as one per lane (about 7 % of the linear RGBA_FLOAT
// read's time; no gain measured for the 8-byte loads of paired_pixels, which
// keep the one move per lane and fewer instructions).
struct LaneAddresses {
  const uint8_t* data;
  Vec<uint64_t, 4> pairs;
  TC_INLINE const uint8_t* operator()(int i) const { return data + uint32_t(pairs[i / 2] >> (32 * (i % 2))); }
};

// Four registers of two 16-byte pixels each, lanes k and k + 4 in register
// k, as the pixels' four 32-bit words, one register per word: a 4 x 4
// transpose in each half.
TC_INLINE void transpose_lane_pairs(__m256 p0, __m256 p1, __m256 p2, __m256 p3, RegI<8> words[4]) {
  const __m256 t0 = _mm256_unpacklo_ps(p0, p1), t1 = _mm256_unpackhi_ps(p0, p1);
  const __m256 t2 = _mm256_unpacklo_ps(p2, p3), t3 = _mm256_unpackhi_ps(p2, p3);
  words[0] = as_i(_mm256_shuffle_ps(t0, t2, 0x44));
  words[1] = as_i(_mm256_shuffle_ps(t0, t2, 0xEE));
  words[2] = as_i(_mm256_shuffle_ps(t1, t3, 0x44));
  words[3] = as_i(_mm256_shuffle_ps(t1, t3, 0xEE));
}

// Pixels i and i + 4 of the lanes' addresses, in the low and high half.
template <int I>
TC_INLINE __m256 lane_pair(const LaneAddresses& at) {
  const __m128 lo = _mm_loadu_ps(reinterpret_cast<const float*>(at(I)));
  const __m128 hi = _mm_loadu_ps(reinterpret_cast<const float*>(at(I + 4)));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

template <bool Masked>
TC_INLINE void transposed_pixels(const uint8_t* data, RegI<8> off, RegI<8> mask, RegI<8> words[4]) {
  if constexpr (Masked) off = and_i(off, sar_c<31>(mask));
  const LaneAddresses at{data, (Vec<uint64_t, 4>)off};
  const auto pair = [&](auto i) TC_LAMBDA { return lane_pair<i.value>(at); };
  transpose_lane_pairs(pair(std::integral_constant<int, 0>{}), pair(std::integral_constant<int, 1>{}),
                       pair(std::integral_constant<int, 2>{}), pair(std::integral_constant<int, 3>{}), words);
}

// Eight 8-byte pixels as their two 32-bit words, the same way: each pixel
// one 8-byte load, pairs of pixels in one register, then one shuffle per
// word.
template <bool Masked>
TC_INLINE void paired_pixels(const uint8_t* data, RegI<8> off, RegI<8> mask, RegI<8> words[2]) {
  if constexpr (Masked) off = and_i(off, sar_c<31>(mask));
  const Vec<uint32_t, 8> o = (Vec<uint32_t, 8>)off;
  const auto two = [&](int a, int b) TC_LAMBDA {
    const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(data + o[a])));
    return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(data + o[b]));
  };
  const __m256 p01 = _mm256_insertf128_ps(_mm256_castps128_ps256(two(0, 1)), two(4, 5), 1);
  const __m256 p23 = _mm256_insertf128_ps(_mm256_castps128_ps256(two(2, 3)), two(6, 7), 1);
  words[0] = as_i(_mm256_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
  words[1] = as_i(_mm256_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif


// The stored channel codes of C pixels, one register per stored channel,
// sign-extended for the signed types, zero-extended otherwise.
template <Order O, Type T, int C>
struct Codes {
  RegI<C> c[4];
};

// The channel codes of pixels held as their 32-bit words.
template <Order O, Type T, int C>
TC_INLINE Codes<O, T, C> codes_of_words(const RegI<C> words[4]) {
  constexpr int n = channel_count(O);
  constexpr int B = channel_bytes(T) * 8;
  constexpr bool sign = has_signed_codes(T);
  Codes<O, T, C> codes{};
  for_lanes<n>([&](auto j) TC_LAMBDA {
    constexpr int bit = j.value * B;
    const RegI<C> w = words[bit / 32];
    constexpr int shift = bit % 32;
    if constexpr (B == 32) {
      codes.c[j.value] = w;
    } else if constexpr (sign) {
      codes.c[j.value] = sar_c<32 - B>(shl_c<32 - B - shift>(w));
    } else if constexpr (shift + B == 32) {
      codes.c[j.value] = shr_c<shift>(w);
    } else if constexpr (B == 8 && shift != 0) {
      // Byte j of every word moved to byte 0, the others cleared: one
      // shuffle instead of a shift and a mask.
      constexpr char z = char(0x80), b = char(j.value), c = b + 4, d = b + 8, e = b + 12;
      if constexpr (C == 4) {
        codes.c[j.value] = _mm_shuffle_epi8(w, _mm_setr_epi8(b, z, z, z, c, z, z, z, d, z, z, z, e, z, z, z));
#if defined(__AVX2__)
      } else {
        codes.c[j.value] = _mm256_shuffle_epi8(w, _mm256_setr_epi8(b, z, z, z, c, z, z, z, d, z, z, z, e, z, z, z, b, z,
                                                                   z, z, c, z, z, z, d, z, z, z, e, z, z, z));
#endif
      }
    } else {
      codes.c[j.value] = and_i(shr_c<shift>(w), Reg<C>::set1((1 << B) - 1));
    }
  });
  return codes;
}

template <Order O, Type T, int C, bool Masked>
TC_INLINE Codes<O, T, C> gather_codes(const uint8_t* data, RegI<C> off, RegI<C> mask) {
  constexpr int bytes = pixel_bytes(O, T);
  RegI<C> words[4]{};
  if constexpr (bytes < 4) {
    words[0] = gather_narrow<C, bytes, Masked>(data, off, mask);
#if defined(__AVX2__)
  } else if constexpr (bytes == 16 && C == 8) {
    transposed_pixels<Masked>(data, off, mask, words);
  } else if constexpr (bytes == 8 && C == 8) {
    paired_pixels<Masked>(data, off, mask, words);
#endif
  } else {
    for_lanes<bytes / 4>([&](auto k) TC_LAMBDA {
      words[k.value] = gather_words_at<C, 4 * k.value, Masked>(data, off, mask);
    });
  }
  return codes_of_words<O, T, C>(words);
}

// Half-precision codes (zero-extended in 32-bit lanes) to floats.
TC_INLINE __m128 halves_to_float(__m128i h) { return half_to_float(_mm_packus_epi32(h, h)); }
#if defined(__AVX2__)
TC_INLINE __m256 halves_to_float(__m256i h) {
  const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
  return _mm256_cvtph_ps(packed);
}
#endif

// One stored channel decoded by the rule of T (the sRGB colour channels
// through the table, their alpha divided by 255.0).
template <Order O, Type T, int C>
TC_INLINE auto decode_channel(RegI<C> code, bool srgb_colour) {
  if constexpr (is_integer(T)) {
    return code;
  } else if constexpr (T == Type::FLOAT) {
    return as_f(code);
  } else if constexpr (T == Type::HALF_FLOAT) {
    return halves_to_float(code);
  } else if constexpr (is_srgb(O)) {
    if (srgb_colour) {
#if defined(__AVX2__)
      if constexpr (C == 8) return _mm256_i32gather_ps(kSrgbTable, code, 4);
      else return _mm_i32gather_ps(kSrgbTable, code, 4);
#else
      const Vec<uint32_t, C> i = (Vec<uint32_t, C>)code;
      return RegF<C>{kSrgbTable[i[0]], kSrgbTable[i[1]], kSrgbTable[i[2]], kSrgbTable[i[3]]};
#endif
    }
    return to_float(code) / Reg<C>::set1f(255.0f);
  } else {
    return channel_rule<O, T>(code);
  }
}

// Lane type of the four results of one chunk: float or 32-bit integer.
template <bool Integer, int C>
struct ResultRegOf {
  using type = RegF<C>;
};
template <int C>
struct ResultRegOf<true, C> {
  using type = RegI<C>;
};
template <Type T, int C>
using ResultReg = typename ResultRegOf<is_integer(T), C>::type;

template <Type T, int C>
TC_INLINE ResultReg<T, C> constant_lane(int value) {
  if constexpr (is_integer(T)) return Reg<C>::set1(value);
  else return Reg<C>::set1f((float)value);
}

// The decoded pixels of C lanes as four result registers, placed by the
// order's placement (stored channel or constant 0 or 1 per result lane).
template <Order O, Type T, int C>
struct Texels {
  ResultReg<T, C> lane[4];
};

template <Order O, Type T, int C>
TC_INLINE Texels<O, T, C> decode_codes(const Codes<O, T, C>& codes) {
  constexpr Placement pl = placement(O);
  Texels<O, T, C> t;
  for_lanes<4>([&](auto k) TC_LAMBDA {
    constexpr int src = pl.src[k.value];
    if constexpr (src >= 0) {
      // The first lane that takes a stored channel decodes it; replicated
      // lanes copy it.
      constexpr int first = src == pl.src[0] ? 0 : k.value;
      if constexpr (first < k.value) {
        t.lane[k.value] = t.lane[first];
      } else {
        t.lane[k.value] = decode_channel<O, T, C>(codes.c[src], k.value < 3);
      }
    } else {
      t.lane[k.value] = constant_lane<T, C>(pl.one[k.value] ? 1 : 0);
    }
  });
  return t;
}

// The border colour in the lanes whose mask lane is 0 (all ones inside).
template <Order O, Type T, int C>
TC_INLINE Texels<O, T, C> with_border(const Texels<O, T, C>& t, RegI<C> inside) {
  const Result<T> border = border_colour<O, T>();
  Texels<O, T, C> r;
  for_lanes<4>([&](auto k) TC_LAMBDA {
    const ResultReg<T, C> b = constant_lane<T, C>((int)border[k.value]);
    if constexpr (is_integer(T)) {
      r.lane[k.value] = select_i(b, t.lane[k.value], inside);
    } else {
      r.lane[k.value] = as_f(select_i(as_i(b), as_i(t.lane[k.value]), inside));
    }
  });
  return r;
}

// One texel per lane at the offsets: decoded, and with Clamp the border
// colour where the lane is not inside (its pixel is not read).
template <Order O, Type T, int C, bool Clamp>
TC_INLINE Texels<O, T, C> texels_at(const uint8_t* data, RegI<C> off, RegI<C> inside) {
  if constexpr (Clamp) {
    return with_border<O, T, C>(decode_codes<O, T, C>(gather_codes<O, T, C, true>(data, off, inside)), inside);
  } else {
    return decode_codes<O, T, C>(gather_codes<O, T, C, false>(data, off, inside));
  }
}

// ---- The fused reads --------------------------------------------------------

// Nearest: the translator per dimension, then the read.
template <Order O, Type T, Addressing A, bool Normalized, bool Clamp, int C>
TC_INLINE Texels<O, T, C> sample_nearest(RegF<C> x, RegF<C> y, const ImageDescriptor* image,
                                         const uint8_t* data) {
  const RegI<C> ix = nearest_coords<A, Normalized>(x, DimensionLanes<C, 0>{image});
  const RegI<C> iy = nearest_coords<A, Normalized>(y, DimensionLanes<C, 1>{image});
  RegI<C> inside{};
  if constexpr (Clamp) inside = inside_lanes_of<C>(image, ix, iy);
  return texels_at<O, T, C, Clamp>(data, offsets_of<C>(image, ix, iy), inside);
}

// The 2D blend of the four neighbours per result lane (the single-channel
// blend for INTENSITY and LUMINANCE without the border).
template <Order O, bool Clamp, class Tx, class W>
TC_INLINE Tx blend_texels(const Tx& t00, const Tx& t10, const Tx& t01, const Tx& t11, const W& w) {
  Tx r;
  if constexpr (replicated(O)) {
    // Every lane but LUMINANCE's alpha holds the one value in each texel
    // (border texels included), so one blend serves them all; the alpha is
    // 1.0 after the blend.
    const auto v = Clamp ? blend_2d(t00.lane[0], t10.lane[0], t01.lane[0], t11.lane[0], w)
                         : blend_2d_ch1(t00.lane[0], t10.lane[0], t01.lane[0], t11.lane[0], w);
    r = Tx{{v, v, v, one_lanes(O) != 0 ? splat(v, 1.0f) : v}};
  } else {
    for_lanes<4>([&](auto k) TC_LAMBDA {
      constexpr int i = k.value;
      r.lane[i] = blend_2d(t00.lane[i], t10.lane[i], t01.lane[i], t11.lane[i], w);
    });
  }
  return r;
}

// Linear reads of 4- and 8-byte pixels under CLAMP_TO_EDGE, in 8 lanes, on
// images at least two pixels wide: both corners are clamped from i0 and
// i0 + 1, so the second is the first or the pixel after it, and both lie in
// pixels s = min(i0, W - 2) and s + 1. One load of the two pixels per lane
// and row, inside the row, replaces a load per corner and halves the offsets
// taken out of the vector registers; selects pick the corners at the edges.
// (For 16-byte pixels the selects and the registers that two rows of pixel
// pairs hold cost more than the offsets save.) The reads are split in two
// steps, the loads and the rest, so that a call of several chunks issues
// every chunk's loads first. (Chunks of 8 lanes exist with AVX2 only.)
template <Order O, Type T, Addressing A, int C>
constexpr bool kPairedRows = A == Addressing::CLAMP_TO_EDGE && C == 8 &&
                             (pixel_bytes(O, T) == 4 || pixel_bytes(O, T) == 8);

// A paired-row pixel's 32-bit words.
template <Order O, Type T>
constexpr int kWords = pixel_bytes(O, T) / 4;

// The words of the four neighbours, Words (1 or 2) each.
template <int C, int Words>
struct PairedRows {
  RegI<C> t00[Words], t10[Words], t01[Words], t11[Words];
  RegF<C> fx, fy;  // the fractions
};

#if defined(__AVX2__)
// The 2 * Words words of pixels s and s + 1 of each lane, s's first: 8 or 16
// bytes per lane, read as one pixel of that size.
template <int Words>
TC_INLINE void pixel_pairs(const uint8_t* data, RegI<8> off, RegI<8> words[2 * Words]) {
  if constexpr (Words == 1) paired_pixels<false>(data, off, RegI<8>{}, words);
  else transposed_pixels<false>(data, off, RegI<8>{}, words);
}
#endif

// The paired-row loads from the corners. Adjacent: every lane's second x
// corner is its first plus one (the border-tested reads, after their check),
// so s is the first corner and no select is needed.
template <bool Adjacent, int C, int Words, class Cx, class Cy>
TC_INLINE PairedRows<C, Words> paired_rows_at(const Cx& cx, const Cy& cy, const ImageDescriptor* image,
                                              const uint8_t* data) {
  using I = RegI<C>;
  const I s = Adjacent ? cx.first : min_i(cx.first, sub_i(DimensionLanes<C, 0>{image}.L(), Reg<C>::set1(1)));
  I row0[2 * Words]{}, row1[2 * Words]{};
#if defined(__AVX2__)
  pixel_pairs<Words>(data, offsets_of<C>(image, s, cy.first), row0);
  pixel_pairs<Words>(data, offsets_of<C>(image, s, cy.second), row1);
#else
  (void)data;
#endif
  PairedRows<C, Words> p;
  if constexpr (Adjacent) {
    for_lanes<Words>([&](auto k) TC_LAMBDA {
      constexpr int i = k.value;
      p.t00[i] = row0[i];
      p.t10[i] = row0[Words + i];
      p.t01[i] = row1[i];
      p.t11[i] = row1[Words + i];
    });
  } else {
    const I first_at_s = equal_i(cx.first, s), second_at_s = equal_i(cx.second, s);
    for_lanes<Words>([&](auto k) TC_LAMBDA {
      constexpr int i = k.value;
      p.t00[i] = select_i(row0[Words + i], row0[i], first_at_s);
      p.t10[i] = select_i(row0[Words + i], row0[i], second_at_s);
      p.t01[i] = select_i(row1[Words + i], row1[i], first_at_s);
      p.t11[i] = select_i(row1[Words + i], row1[i], second_at_s);
    });
  }
  p.fx = cx.frac;
  p.fy = cy.frac;
  return p;
}

template <Addressing A, bool Normalized, int C, int Words>
TC_INLINE PairedRows<C, Words> load_paired_rows(RegF<C> x, RegF<C> y, const ImageDescriptor* image,
                                                const uint8_t* data) {
  return paired_rows_at<false, C, Words>(linear_corners<A, Normalized>(x, DimensionLanes<C, 0>{image}),
                                         linear_corners<A, Normalized>(y, DimensionLanes<C, 1>{image}), image, data);
}

// The border-tested reads (every mode but CLAMP_TO_EDGE) of the same pixels
// take the paired rows for a chunk in which every lane's four neighbours lie
// inside the image and its second x corner is the first plus one (no lane
// on REPEAT's wrap seam or MIRRORED_REPEAT's turn): the border test then
// keeps every texel, and the blend is the same. Any other chunk reads as
// before.
template <Order O, Type T, Addressing A, int C>
constexpr bool kInsidePairs = A != Addressing::CLAMP_TO_EDGE&& C == 8 &&
                              (pixel_bytes(O, T) == 4 || pixel_bytes(O, T) == 8);

template <int C, class Cx, class Cy>
TC_INLINE bool pairs_inside(const Cx& cx, const Cy& cy, const ImageDescriptor* image) {
  const RegI<C> outside = or_i((RegI<C>)outside_signs<C>(image, (IntV<C>)cx.first, (IntV<C>)cy.first),
                               (RegI<C>)outside_signs<C>(image, (IntV<C>)cx.second, (IntV<C>)cy.second));
  const RegI<C> adjacent = equal_i(cx.second, add_i(cx.first, Reg<C>::set1(1)));
  return sign_bits<C>((IntV<C>)and_not_i(outside, adjacent)) == (1u << C) - 1;
}

template <Order O, Type T, bool Clamp, int C, int Words>
TC_INLINE Texels<O, T, C> blend_paired_rows(const PairedRows<C, Words>& p) {
  const auto texel = [&](const RegI<C>* w) TC_LAMBDA {
    RegI<C> word[4]{};
    for_lanes<Words>([&](auto k) TC_LAMBDA { word[k.value] = w[k.value]; });
    return decode_codes<O, T, C>(codes_of_words<O, T, C>(word));
  };
  return blend_texels<O, Clamp>(texel(p.t00), texel(p.t10), texel(p.t01), texel(p.t11), plane_weights(p.fx, p.fy));
}

#if defined(__AVX2__) && defined(__FMA__)
// Linear reads in 8 lanes of the RGBA formats whose pixel decodes in place
// (float, half-float and 16-bit normalised channels): the four neighbours
// blended as they are loaded, two lanes' pixels to a register (lanes k and
// k + 4), each lane's weights spread over its pixel's channels, then one
// transpose of the results instead of one per neighbour. The weights are
// spread before the pixels arrive, so that fewer operations wait on the
// loads: the read is bound by the latency from coordinates to loaded
// pixels, and a short tail lets the next call's work start sooner
// (RGBA_FLOAT: a quarter less time than four transposes, no stack). With
// the border test, a neighbour outside loads the first pixel instead and
// its lanes become the border colour, RGBA's (0, 0, 0, 0), before the
// blend, as texels_at gives it. Each channel goes through the decode and
// the blend's operations in their order, as in every other read.
template <Order O, Type T, int C>
constexpr bool kBlendPixels = O == Order::RGBA && C == 8 &&
                              (T == Type::FLOAT || T == Type::HALF_FLOAT || T == Type::UNORM_INT16 ||
                               T == Type::SNORM_INT16);

// The decoded pixels of lanes I and I + 4, four channels each.
template <Order O, Type T, int I>
TC_INLINE __m256 decoded_lane_pair(const LaneAddresses& at) {
  if constexpr (T == Type::FLOAT) {
    return lane_pair<I>(at);
  } else {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(I)));
    const __m128i codes =
        _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(lo), reinterpret_cast<const __m64*>(at(I + 4))));
    if constexpr (T == Type::HALF_FLOAT) return _mm256_cvtph_ps(codes);
    else if constexpr (T == Type::UNORM_INT16) return channel_rule<O, T>(_mm256_cvtepu16_epi32(codes));
    else return channel_rule<O, T>(_mm256_cvtepi16_epi32(codes));
  }
}

// One neighbour's pixel addresses and, with Clamp, its lanes inside.
struct Neighbour {
  LaneAddresses at;
  __m256 inside;
};

template <Order O, Type T, Addressing A, bool Normalized, bool Clamp>
TC_INLINE Texels<O, T, 8> blend_pixels(RegF<8> x, RegF<8> y, const ImageDescriptor* image, const uint8_t* data) {
  static_assert(!Clamp || !border_has_alpha(O), "the border colour is (0, 0, 0, 0)");
  const auto cx = linear_corners<A, Normalized>(x, DimensionLanes<8, 0>{image});
  const auto cy = linear_corners<A, Normalized>(y, DimensionLanes<8, 1>{image});
  const auto w = plane_weights(cx.frac, cy.frac);
  const auto neighbour = [&](RegI<8> i, RegI<8> j) TC_LAMBDA {
    RegI<8> off = offsets_of<8>(image, i, j), inside{};
    if constexpr (Clamp) {
      inside = sar_c<31>(inside_lanes_of<8>(image, i, j));  // the top bit to the whole lane
      off = and_i(off, inside);
    }
    return Neighbour{LaneAddresses{data, (Vec<uint64_t, 4>)off}, as_f(inside)};
  };
  const Neighbour n00 = neighbour(cx.first, cy.first), n10 = neighbour(cx.second, cy.first);
  const Neighbour n01 = neighbour(cx.first, cy.second), n11 = neighbour(cx.second, cy.second);
  __m256 r[4];
  for_lanes<4>([&](auto k) TC_LAMBDA {
    constexpr int i = k.value;
    const auto spread = [](__m256 v) TC_LAMBDA { return _mm256_permute_ps(v, i * 0x55); };
    const auto pixels = [&](const Neighbour& n) TC_LAMBDA {
      const __m256 p = decoded_lane_pair<O, T, i>(n.at);
      if constexpr (Clamp) return _mm256_and_ps(p, spread(n.inside));
      else return p;
    };
    __m256 acc = scale(spread(w.w10), pixels(n10));
    acc = fused(spread(w.w00), pixels(n00), acc);
    acc = fused(spread(w.w01), pixels(n01), acc);
    r[i] = fused(spread(w.w11), pixels(n11), acc);
  });
  RegI<8> words[4];
  transpose_lane_pairs(r[0], r[1], r[2], r[3], words);
  return Texels<O, T, 8>{{as_f(words[0]), as_f(words[1]), as_f(words[2]), as_f(words[3])}};
}
#endif

// Linear: the corners and fractions per dimension, the four neighbours
// T00 = (i0, j0), T10 = (i1, j0), T01 = (i0, j1), T11 = (i1, j1), each
// tested on its own with Clamp, and the blend. Paired rows where they
// apply, unless the caller has tried them (Paired false).
// The four neighbours T00 = (i0, j0), T10 = (i1, j0), T01 = (i0, j1),
// T11 = (i1, j1) of the corners, each tested on its own with Clamp, and the
// blend.
template <Order O, Type T, bool Clamp, int C, class Cx, class Cy>
TC_INLINE Texels<O, T, C> linear_at(const Cx& cx, const Cy& cy, const ImageDescriptor* image, const uint8_t* data) {
  using I = RegI<C>;
  const auto neighbour = [&](I i, I j) TC_LAMBDA {
    I inside{};
    if constexpr (Clamp) inside = inside_lanes_of<C>(image, i, j);
    return texels_at<O, T, C, Clamp>(data, offsets_of<C>(image, i, j), inside);
  };
  const auto w = plane_weights(cx.frac, cy.frac);
  // The neighbours are read in the blend's order (T10 first), each right
  // before its step, so that few texels are live at once.
  const Texels<O, T, C> t10 = neighbour(cx.second, cy.first);
  const Texels<O, T, C> t00 = neighbour(cx.first, cy.first);
  const Texels<O, T, C> t01 = neighbour(cx.first, cy.second);
  const Texels<O, T, C> t11 = neighbour(cx.second, cy.second);
  return blend_texels<O, Clamp>(t00, t10, t01, t11, w);
}

// linear_at, or the paired rows where the corners pass the check.
template <Order O, Type T, Addressing A, bool Clamp, int C, class Cx, class Cy>
TC_INLINE Texels<O, T, C> linear_checked_at(const Cx& cx, const Cy& cy, const ImageDescriptor* image,
                                            const uint8_t* data) {
  if constexpr (kInsidePairs<O, T, A, C>) {
    if (pairs_inside<C>(cx, cy, image))
      return blend_paired_rows<O, T, Clamp>(paired_rows_at<true, C, kWords<O, T>>(cx, cy, image, data));
  }
  return linear_at<O, T, Clamp, C>(cx, cy, image, data);
}

// Linear: the corners and fractions per dimension, then the neighbours and
// the blend. Paired rows where they apply, unless the caller has tried them
// (Paired false).
template <Order O, Type T, Addressing A, bool Normalized, bool Clamp, int C, bool Paired = true>
TC_INLINE Texels<O, T, C> sample_linear(RegF<C> x, RegF<C> y, const ImageDescriptor* image, const uint8_t* data) {
#if defined(__AVX2__) && defined(__FMA__)
  if constexpr (kBlendPixels<O, T, C>) return blend_pixels<O, T, A, Normalized, Clamp>(x, y, image, data);
#endif
  if constexpr (Paired && kPairedRows<O, T, A, C>) {
    if (image->extent[0] >= 2) {
      return blend_paired_rows<O, T, Clamp>(load_paired_rows<A, Normalized, C, kWords<O, T>>(x, y, image, data));
    }
  }
  const auto cx = linear_corners<A, Normalized>(x, DimensionLanes<C, 0>{image});
  const auto cy = linear_corners<A, Normalized>(y, DimensionLanes<C, 1>{image});
  return linear_checked_at<O, T, A, Clamp, C>(cx, cy, image, data);
}

// The N-lane vector types of the outputs and inputs.
template <int N>
using FloatV = Vec<float, N>;
template <Type T, int N>
using ResultV = std::conditional_t<is_unsigned_int(T), UintV<N>, std::conditional_t<is_signed_int(T), IntV<N>, FloatV<N>>>;

// Without AVX2 and FMA (the x86-64-v2 archive) there is no gather and no
// fused multiply-add in vector lanes: each lane runs the scalar pair's own
// templates, in a loop kept rolled so that the functions stay small.
template <Order O, Type T, Addressing A, bool Normalized, bool Linear, bool Clamp, int N>
TC_INLINE void sample_lanes(const FloatV<N>& x, const FloatV<N>& y, const ImageDescriptor* image,
                            const void* data, ResultV<T, N>* r, ResultV<T, N>* g, ResultV<T, N>* b,
                            ResultV<T, N>* a) {
  using E = Elem<ResultV<T, N>>;
  E* const out[4] = {reinterpret_cast<E*>(r), reinterpret_cast<E*>(g), reinterpret_cast<E*>(b),
                     reinterpret_cast<E*>(a)};
#pragma GCC unroll 1
  for (int i = 0; i < N; ++i) {
    const __m128 coord = _mm_setr_ps(x[i], y[i], 0.0f, 0.0f);
    Result<T> v;
    if constexpr (Linear) {
      alignas(16) int4 c0, c1;
      const __m128 f = linear_corners<A, Normalized>(coord, image, &c0, &c1);
      v = read_linear<O, T, 2, Clamp>(c0, c1, as_float4(f), image, data);
    } else {
      v = read_nearest<O, T, Clamp>(as_int4(nearest_coords<A, Normalized>(coord, image)), image, data);
    }
    for (int k = 0; k < 4; ++k) out[k][i] = v[k];
  }
}

// The exported reads: chunk after chunk of the N lanes.
template <Order O, Type T, Addressing A, bool Normalized, bool Linear, int N>
TC_INLINE void soa_sample(const FloatV<N>& x, const FloatV<N>& y, const ImageDescriptor* image, const void* data,
                          ResultV<T, N>* r, ResultV<T, N>* g, ResultV<T, N>* b, ResultV<T, N>* a) {
  // The default pairing: the reader with the border test, except after
  // CLAMP_TO_EDGE.
  constexpr bool Clamp = A != Addressing::CLAMP_TO_EDGE;
#if !defined(__AVX2__) || !defined(__FMA__)
  sample_lanes<O, T, A, Normalized, Linear, Clamp, N>(x, y, image, data, r, g, b, a);
#else
  constexpr int C = kChunk<N>;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  ResultV<T, N>* const out[4] = {r, g, b, a};
  const auto xs = [&](int k) TC_LAMBDA { return Reg<C>::loadf(reinterpret_cast<const float*>(&x) + C * k); };
  const auto ys = [&](int k) TC_LAMBDA { return Reg<C>::loadf(reinterpret_cast<const float*>(&y) + C * k); };
  const auto store = [&](int k, const Texels<O, T, C>& t) TC_LAMBDA {
    for_lanes<4>([&](auto c) TC_LAMBDA { reinterpret_cast<ResultReg<T, C>*>(out[c.value])[k] = t.lane[c.value]; });
  };
  if constexpr (Linear && N / C == 2 && kPairedRows<O, T, A, C> && !kBlendPixels<O, T, C>) {
    if (image->extent[0] >= 2) {
      const auto p0 = load_paired_rows<A, Normalized, C, kWords<O, T>>(xs(0), ys(0), image, bytes);
      const auto p1 = load_paired_rows<A, Normalized, C, kWords<O, T>>(xs(1), ys(1), image, bytes);
      store(0, blend_paired_rows<O, T, Clamp>(p0));
      store(1, blend_paired_rows<O, T, Clamp>(p1));
      return;
    }
  }
  if constexpr (Linear && N / C == 2 && kInsidePairs<O, T, A, C> && !kBlendPixels<O, T, C>) {
    // Both chunks' corners and checks first; where both pass, both chunks'
    // loads before the first blend, as above.
    const auto cx0 = linear_corners<A, Normalized>(xs(0), DimensionLanes<C, 0>{image});
    const auto cy0 = linear_corners<A, Normalized>(ys(0), DimensionLanes<C, 1>{image});
    const auto cx1 = linear_corners<A, Normalized>(xs(1), DimensionLanes<C, 0>{image});
    const auto cy1 = linear_corners<A, Normalized>(ys(1), DimensionLanes<C, 1>{image});
    if (pairs_inside<C>(cx0, cy0, image) && pairs_inside<C>(cx1, cy1, image)) {
      const auto p0 = paired_rows_at<true, C, kWords<O, T>>(cx0, cy0, image, bytes);
      const auto p1 = paired_rows_at<true, C, kWords<O, T>>(cx1, cy1, image, bytes);
      store(0, blend_paired_rows<O, T, Clamp>(p0));
      store(1, blend_paired_rows<O, T, Clamp>(p1));
    } else {
      store(0, linear_checked_at<O, T, A, Clamp, C>(cx0, cy0, image, bytes));
      store(1, linear_checked_at<O, T, A, Clamp, C>(cx1, cy1, image, bytes));
    }
    return;
  }
  for_lanes<N / C>([&](auto k) TC_LAMBDA {
    if constexpr (Linear) {
      store(k.value, sample_linear<O, T, A, Normalized, Clamp, C, (N / C < 2)>(xs(k.value), ys(k.value), image, bytes));
    } else {
      store(k.value, sample_nearest<O, T, A, Normalized, Clamp, C>(xs(k.value), ys(k.value), image, bytes));
    }
  });
#endif
}

}  // namespace texelcall

#endif
