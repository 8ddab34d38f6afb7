// The vectorised (structure-of-arrays) templates: the RGBA_UNSIGNED_INT8
// gathers, the reads and the writes over N = 4, 8 or 16 lanes (the bounds
// test and the addresses are in common/address.h). Lane i of every vector,
// pointer and output is work-item i.
#ifndef TEXELCALL_SOA_SOA_H
#define TEXELCALL_SOA_SOA_H

#include <utility>

#include "common/address.h"
#include "common/format.h"
#include "common/lanes.h"
#include "formats/encode.h"
#include "nearest/nearest.h"

namespace texelcall {

// Byte K of every 32-bit lane, zero-extended: one in-lane byte shuffle.
template <int K>
TC_INLINE __m128i byte_of_lanes(__m128i w) {
  return _mm_shuffle_epi8(w, _mm_setr_epi8(K, -1, -1, -1, K + 4, -1, -1, -1, K + 8, -1, -1, -1, K + 12, -1,
                                           -1, -1));
}
#if defined(__AVX2__)
template <int K>
TC_INLINE __m256i byte_of_lanes(__m256i w) {
  return _mm256_shuffle_epi8(w, _mm256_setr_epi8(K, -1, -1, -1, K + 4, -1, -1, -1, K + 8, -1, -1, -1, K + 12,
                                                 -1, -1, -1, K, -1, -1, -1, K + 4, -1, -1, -1, K + 8, -1, -1,
                                                 -1, K + 12, -1, -1, -1));
}
#endif
template <int C, int K>
TC_INLINE UintV<C> byte_of_lanes(UintV<C> w) {
#if defined(__AVX2__)
  if constexpr (C == 8) return (uint8)byte_of_lanes<K>((__m256i)w);
#endif
  if constexpr (C == 4) return (uint4)byte_of_lanes<K>((__m128i)w);
}

// ---- The RGBA_UNSIGNED_INT8 gathers ---------------------------------------

// The 4 bytes at each lane's pointer as one word, lane 0 first: N scalar
// loads assembled into the vector. ptr(integral_constant<int, i>) is lane i's
// pointer.
template <int N, int First = 0, class Ptr>
TC_INLINE UintV<N> gather_words(Ptr ptr) {
  if constexpr (N == 4) {
    return uint4{load_u32(ptr(std::integral_constant<int, First>{})),
                 load_u32(ptr(std::integral_constant<int, First + 1>{})),
                 load_u32(ptr(std::integral_constant<int, First + 2>{})),
                 load_u32(ptr(std::integral_constant<int, First + 3>{}))};
  } else {
    return join<N>(gather_words<N / 2, First>(ptr), gather_words<N / 2, First + N / 2>(ptr));
  }
}

// Splits C RGBA_UNSIGNED_INT8 pixels (one word per lane) into the four
// zero-extended channels and stores them as chunk K of each output.
template <int N, int C, int K>
TC_INLINE void store_channels(UintV<C> w, UintV<N>* r, UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  reinterpret_cast<UintV<C>*>(r)[K] = byte_of_lanes<C, 0>(w);
  reinterpret_cast<UintV<C>*>(g)[K] = byte_of_lanes<C, 1>(w);
  reinterpret_cast<UintV<C>*>(b)[K] = byte_of_lanes<C, 2>(w);
  reinterpret_cast<UintV<C>*>(a)[K] = byte_of_lanes<C, 3>(w);
}

template <int N>
TC_INLINE void store_zero(UintV<N>* r, UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  constexpr int C = kChunk<N>;
  for_lanes<N / C>([&](auto k) TC_LAMBDA {
    reinterpret_cast<UintV<C>*>(r)[k.value] = UintV<C>{};
    reinterpret_cast<UintV<C>*>(g)[k.value] = UintV<C>{};
    reinterpret_cast<UintV<C>*>(b)[k.value] = UintV<C>{};
    reinterpret_cast<UintV<C>*>(a)[k.value] = UintV<C>{};
  });
}

// The plain gather: every lane's pointer is read. Every chunk's loads come
// before the first chunk's stores: as far as the compiler knows the outputs
// may alias the pixels, so it keeps the order written, and chunk by chunk
// the second chunk's loads would wait behind the first chunk's stores.
template <int N, class Ptr>
TC_INLINE void gather_rgba8(Ptr ptr, UintV<N>* r, UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  constexpr int C = kChunk<N>;
  UintV<C> w[N / C];
  for_lanes<N / C>([&](auto k) TC_LAMBDA { w[k.value] = gather_words<C, C * k.value>(ptr); });
  for_lanes<N / C>([&](auto k) TC_LAMBDA { store_channels<N, C, k.value>(w[k.value], r, g, b, a); });
}

// Four lanes' pointers as 64-bit lanes.
typedef Vec<uint64_t, 4> Pointers4;

// Four 32-bit lanes widened to 64 bits, zero- or sign-extended (one
// vpmovzxdq or vpmovsxdq where the compiler's own widening takes four steps).
TC_INLINE Pointers4 widen_unsigned(uint4 v) {
#if defined(__AVX2__)
  return (Pointers4)_mm256_cvtepu32_epi64((__m128i)v);
#else
  return __builtin_convertvector(v, Pointers4);
#endif
}
TC_INLINE Pointers4 widen_signed(int4 v) {
#if defined(__AVX2__)
  return (Pointers4)_mm256_cvtepi32_epi64((__m128i)v);
#else
  return (Pointers4)__builtin_convertvector(v, Vec<int64_t, 4>);
#endif
}

// Lanes 4Q .. 4Q+3 of a chunked vector, widened to 64 bits.
template <int Q, int N>
TC_INLINE Pointers4 quad_unsigned(const Chunked<N, uint32_t>& v) {
  constexpr int C = kChunk<N>;
  return widen_unsigned(chunk<4, Q % (C / 4)>(v.part[Q / (C / 4)]));
}
template <int Q, int N>
TC_INLINE Pointers4 quad_signed(const Chunked<N, int>& v) {
  constexpr int C = kChunk<N>;
  return widen_signed(chunk<4, Q % (C / 4)>(v.part[Q / (C / 4)]));
}

// The guarded gather's fixed-shape path for a partly taken vector: the
// pointer of every lane that is not taken is replaced by the address of a
// scratch word of this frame, all N words are read, and each lane is ANDed
// with its mask lane's sign spread over the lane. ptrs(integral_constant<int,
// q>) gives the pointers of lanes 4q .. 4q+3 as 64-bit lanes. The
// replacement is a select on those lanes: branch-free, and with few integer
// registers, which the all-taken path of the same function then need not
// save either.
template <int N, class Ptrs>
TC_INLINE void gather_rgba8_partial(const Chunked<N, int>& mask, Ptrs ptrs, UintV<N>* r, UintV<N>* g,
                                    UintV<N>* b, UintV<N>* a) {
  uint32_t scratch = 0;
  const uint64_t s = reinterpret_cast<uintptr_t>(&scratch);
  const Chunked<N, int> keep = chunked<N, int>([&](auto k) TC_LAMBDA { return mask.part[k.value] >> 31; });
  constexpr int C = kChunk<N>;
  for_lanes<N / C>([&](auto k) TC_LAMBDA {
    Pointers4 vouched[C / 4];
    for_lanes<C / 4>([&](auto q) TC_LAMBDA {
      constexpr int Q = C / 4 * k.value + q.value;
      const Pointers4 taken = quad_signed<Q>(keep);
      vouched[q.value] = (ptrs(std::integral_constant<int, Q>{}) & taken) | (s & ~taken);
    });
    const auto at = [&](auto i) TC_LAMBDA {
      constexpr int j = i.value - C * k.value;
      return reinterpret_cast<const void*>(vouched[j / 4][j % 4]);
    };
    const UintV<C> w = gather_words<C, C * k.value>(at) & (UintV<C>)keep.part[k.value];
    store_channels<N, C, k.value>(w, r, g, b, a);
  });
}

// The guarded gather: a lane is taken when its mask lane is negative. All
// taken: the plain gather; none taken: zeros and no read; otherwise the
// fixed-shape path. The result is the same on every path. ptr gives one
// lane's pointer, ptrs four lanes' (see gather_rgba8_partial).
template <int N, class Ptr, class Ptrs>
TC_INLINE void gather_rgba8_guarded(IntV<N> mask, Ptr ptr, Ptrs ptrs, UintV<N>* r, UintV<N>* g, UintV<N>* b,
                                    UintV<N>* a) {
  constexpr uint32_t all = (1u << N) - 1;
  const uint32_t taken = sign_bits<N>(mask);
  if (__builtin_expect(taken == all, 1)) {
    gather_rgba8<N>(ptr, r, g, b, a);
  } else if (taken == 0) {
    store_zero<N>(r, g, b, a);
  } else {
    constexpr int C = kChunk<N>;
    const auto part = [&](auto k) TC_LAMBDA { return chunk<C, k.value>(mask); };
    gather_rgba8_partial<N>(chunked<N, int>(part), ptrs, r, g, b, a);
  }
}

// ---- Reads --------------------------------------------------------------

// RGBA_UNSIGNED_INT8 from whole vectors: the bounds test (CLAMP), then the
// addresses from `data`, then the plain or guarded gather. Outside lanes get
// the coordinates (0, 0) before their addresses are formed and are never
// read; a vector with no lane inside reads nothing. Everything is done by
// register-wide chunks.
template <int N, bool Clamp>
TC_INLINE void read_rgba8(IntV<N> x, IntV<N> y, const ImageDescriptor* image, const void* data, UintV<N>* r,
                          UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  constexpr int C = kChunk<N>;
  const uint8_t* base = static_cast<const uint8_t*>(data);
  const auto gather_at = [&](const Chunked<N, uint32_t>& off) TC_LAMBDA {
    gather_rgba8<N>([&](auto i) TC_LAMBDA { return base + offset_at<i.value>(off); }, r, g, b, a);
  };
  if constexpr (!Clamp) {
    gather_at(chunked_offsets<N>(image, x, y));
  } else {
    constexpr uint32_t all = (1u << N) - 1;
    const Chunked<N, int> outside = chunked<N, int>(
        [&](auto k) TC_LAMBDA { return outside_signs<C>(image, chunk<C, k.value>(x), chunk<C, k.value>(y)); });
    uint32_t out_bits = 0;
    for_lanes<N / C>([&](auto k) TC_LAMBDA { out_bits |= sign_bits<C>(outside.part[k.value]) << (C * k.value); });
    if (__builtin_expect(out_bits == 0, 1)) {
      // Every lane inside: the coordinates stand as they are.
      gather_at(chunked_offsets<N>(image, x, y));
    } else if (out_bits == all) {
      store_zero<N>(r, g, b, a);
    } else {
      const Chunked<N, int> mask = chunked<N, int>([&](auto k) TC_LAMBDA { return ~(outside.part[k.value] >> 31); });
      const Chunked<N, uint32_t> off = chunked<N, uint32_t>([&](auto k) TC_LAMBDA {
        const IntV<C> m = mask.part[k.value];
        return pixel_offsets<C>(image, chunk<C, k.value>(x) & m, chunk<C, k.value>(y) & m);
      });
      // The 32-bit offsets zero-extended and added to the data address.
      const auto at = [&](auto q) TC_LAMBDA { return quad_unsigned<q.value>(off) + reinterpret_cast<uintptr_t>(base); };
      gather_rgba8_partial<N>(mask, at, r, g, b, a);
    }
  }
}

// Stores the four channels of one decoded pixel into element i of the
// outputs, one 32-bit element at a time.
template <int N>
TC_INLINE void store_lane(int i, uint4 v, UintV<N>* r, UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  const uint32_t c[4] = {v[0], v[1], v[2], v[3]};
  memcpy(reinterpret_cast<uint32_t*>(r) + i, &c[0], 4);
  memcpy(reinterpret_cast<uint32_t*>(g) + i, &c[1], 4);
  memcpy(reinterpret_cast<uint32_t*>(b) + i, &c[2], 4);
  memcpy(reinterpret_cast<uint32_t*>(a) + i, &c[3], 4);
}

template <Order O, Type T, int N, bool Clamp>
TC_INLINE void soa_read(IntV<N> x, IntV<N> y, const ImageDescriptor* image, const void* data, UintV<N>* r,
                        UintV<N>* g, UintV<N>* b, UintV<N>* a) {
  static_assert(is_unsigned_int(T), "vectorised reads serve the unsigned-integer formats");
  if constexpr (O == Order::RGBA && T == Type::UNSIGNED_INT8) {
    read_rgba8<N, Clamp>(x, y, image, data, r, g, b, a);
  } else {
    // Lane by lane through the scalar nearest read at (x_i, y_i, 0, 0), with
    // the descriptor's own pixel pointer; `data` is not used.
    (void)data;
    const void* pixels = image->pixels;
    for_lanes<N>([&](auto i) TC_LAMBDA {
      const int4 c = {x[i.value], y[i.value], 0, 0};
      store_lane<N>(i, read_nearest<O, T, Clamp>(c, image, pixels), r, g, b, a);
    });
  }
}

// ---- Writes -------------------------------------------------------------

template <Order O, Type T, int N>
TC_INLINE void soa_write(UintV<N> r, UintV<N> g, UintV<N> b, UintV<N> a, void* const* p) {
  static_assert(is_unsigned_int(T), "vectorised writes serve the unsigned-integer formats");
  if constexpr (O == Order::RGBA && T == Type::UNSIGNED_INT8) {
    // Whole vectors narrowed with unsigned saturation, the bytes put
    // together into N pixels, one 32-bit store per lane in lane order.
    // (Register-wide chunks: the compiler splits a wider vector's
    // comparison into single lanes.)
    constexpr int C = kChunk<N>;
    for_lanes<N / C>([&](auto k) TC_LAMBDA {
      const UintV<C> w = narrow_unsigned_lanes<T>(chunk<C, k.value>(r)) |
                         narrow_unsigned_lanes<T>(chunk<C, k.value>(g)) << 8 |
                         narrow_unsigned_lanes<T>(chunk<C, k.value>(b)) << 16 |
                         narrow_unsigned_lanes<T>(chunk<C, k.value>(a)) << 24;
      for_lanes<C>([&](auto i) TC_LAMBDA {
        const uint32_t pixel = w[i.value];
        memcpy(p[C * k.value + i.value], &pixel, 4);
      });
    });
  } else {
    // Four lanes at a time: a 4x4 transpose gives each lane's (r, g, b, a),
    // which the scalar integer encoder narrows and stores.
    for_lanes<N / 4>([&](auto c) TC_LAMBDA {
      const __m128i rq = (__m128i)chunk<4, c.value>(r), gq = (__m128i)chunk<4, c.value>(g),
                    bq = (__m128i)chunk<4, c.value>(b), aq = (__m128i)chunk<4, c.value>(a);
      const __m128i rg_lo = _mm_unpacklo_epi32(rq, gq), rg_hi = _mm_unpackhi_epi32(rq, gq);
      const __m128i ba_lo = _mm_unpacklo_epi32(bq, aq), ba_hi = _mm_unpackhi_epi32(bq, aq);
      const __m128i px[4] = {_mm_unpacklo_epi64(rg_lo, ba_lo), _mm_unpackhi_epi64(rg_lo, ba_lo),
                             _mm_unpacklo_epi64(rg_hi, ba_hi), _mm_unpackhi_epi64(rg_hi, ba_hi)};
      for_lanes<4>([&](auto k) TC_LAMBDA { encode_integer<O, T>(as_uint4(px[k]), p[4 * c + k]); });
    });
  }
}

}  // namespace texelcall

#endif
