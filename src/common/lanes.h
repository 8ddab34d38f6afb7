// The lane and vector vocabulary of the internals: one register width, one
// way to name "N elements of E" as a vector, the element-type views of a
// vector, and the lane plumbing (halves, chunks, broadcasts, per-lane
// loops) that the templates wider than a register are built from.
//
// Everything is force-inlined and internal.
#ifndef TEXELCALL_COMMON_LANES_H
#define TEXELCALL_COMMON_LANES_H

#include <stdint.h>
#include <string.h>

#include <type_traits>
#include <utility>

#include "common/intrin.h"
#include "common/simd.h"

namespace texelcall {

// ---- Register width -------------------------------------------------------

// Bytes of the widest vector register of the target (32 with AVX2, else
// 16), and the 32-bit lanes it holds. Vectors wider than this are handled in
// register-wide pieces, so that no whole-vector step is split into single
// lanes by the compiler.
#if defined(__AVX2__)
constexpr int kRegisterBytes = 32;
#else
constexpr int kRegisterBytes = 16;
#endif
constexpr int kRegisterLanes = kRegisterBytes / 4;

// ---- Vector types ---------------------------------------------------------

// N elements of E as a vector-extension type; one element is the plain
// scalar. Vector types of the same element type and size are one type, so
// Vec<int, 4> is int4, Vec<unsigned, 16> is uint16 and so on. Other counts
// than powers of two name no type (a substitution failure, not an error).
template <class E, int N, class = void>
struct VectorOf {};
template <class E, int N>
struct VectorOf<E, N, std::enable_if_t<(N > 1 && (N & (N - 1)) == 0)>> {
  typedef E type __attribute__((vector_size(sizeof(E) * N)));
};
template <class E>
struct VectorOf<E, 1> {
  typedef E type;
};
template <class E, int N>
using Vec = typename VectorOf<E, N>::type;

// N 32-bit lanes, signed and unsigned: the coordinate and channel vectors
// of the vectorised functions (int4, int8, int16; uint4, uint8, uint16).
template <int N>
using IntV = Vec<int, N>;
template <int N>
using UintV = Vec<unsigned, N>;

// Shape<V>: element type and stored element count (a 3-element vector is
// stored, and so counted here, as four); a plain scalar is one element.
template <class V, class = void>
struct Shape {
  using elem = V;
  static constexpr int lanes = 1;
};
template <class V>
struct Shape<V, std::void_t<decltype(std::declval<V&>()[0])>> {
  using elem = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<V&>()[0])>>;
  static constexpr int lanes = sizeof(V) / sizeof(elem);
};

template <class V>
using Elem = typename Shape<V>::elem;
template <class V>
constexpr bool is_scalar_v = Shape<V>::lanes == 1;
template <class V>
constexpr int elem_bits = 8 * sizeof(Elem<V>);

// The vector of V's shape with elements of type E.
template <class V, class E>
using Rebind = Vec<E, Shape<V>::lanes>;

// The same bits read with elements of type E (same width).
template <class E, class V>
TC_INLINE Rebind<V, E> view_as(V x) {
  static_assert(sizeof(E) == sizeof(Elem<V>), "a view keeps the element width");
  return (Rebind<V, E>)x;
}

// Element-wise value conversion to To (a vector or scalar of V's shape).
template <class To, class V>
TC_INLINE To convert_lanes(V x) {
  static_assert(Shape<To>::lanes == Shape<V>::lanes, "a conversion keeps the element count");
  if constexpr (is_scalar_v<V>)
    return static_cast<To>(x);
  else
    return __builtin_convertvector(x, To);
}

// ---- Lane plumbing --------------------------------------------------------

// Lanes of an N-lane vector's register-wide chunks.
template <int N>
constexpr int kChunk = N < kRegisterLanes ? N : kRegisterLanes;

// A vector from two halves, and a part of a vector (chunk). A vector that
// fits a register is split and joined by lane shuffles (vextracti128,
// vinserti128); a wider one through memory form, which the compiler turns
// into plain loads and stores where a shuffle of a 16-lane vector would
// become single lanes.
template <int N, class H>
TC_INLINE auto join(H lo, H hi) {
  typedef __typeof__(lo[0]) E;
  if constexpr (N == 8 && kRegisterLanes >= 8) {
#if defined(__AVX2__)
    // (The generic shuffle of two 128-bit halves costs an extra register
    // move before the insert.)
    return (Vec<E, 32 / sizeof(E)>)_mm256_inserti128_si256(_mm256_castsi128_si256((__m128i)lo), (__m128i)hi, 1);
#endif
  } else {
    Vec<E, 2 * Shape<H>::lanes> w;
    memcpy(&w, &lo, sizeof lo);
    memcpy(reinterpret_cast<char*>(&w) + sizeof lo, &hi, sizeof hi);
    return w;
  }
}

// Lanes C*K .. C*K+C-1 of a vector, as a C-lane vector (4-byte lanes).
template <int C, int K, class V>
TC_INLINE auto chunk(V v) {
  if constexpr (sizeof(V) == C * 4) {
    return v;
  } else if constexpr (sizeof(V) == 32 && kRegisterLanes >= 8) {
    return __builtin_shufflevector(v, v, 4 * K, 4 * K + 1, 4 * K + 2, 4 * K + 3);
#if defined(__AVX512F__)
  } else if constexpr (sizeof(V) == 64 && C == 8) {
    // A 16-lane vector arrives in a ZMM register: its halves by one
    // vextracti64x4 each, not through a stack copy.
    return __builtin_shufflevector(v, v, 8 * K, 8 * K + 1, 8 * K + 2, 8 * K + 3, 8 * K + 4, 8 * K + 5, 8 * K + 6,
                                   8 * K + 7);
#endif
  } else {
    typedef __typeof__(v[0]) E;
    Vec<E, C * 4 / sizeof(E)> part;
    memcpy(&part, reinterpret_cast<const char*>(&v) + K * sizeof part, sizeof part);
    return part;
  }
}

// The top bit of each lane, lane i at bit i.
template <int N>
TC_INLINE uint32_t sign_bits(IntV<N> v) {
  if constexpr (N == 4) {
    return (uint32_t)_mm_movemask_ps(_mm_castsi128_ps((__m128i)v));
#if defined(__AVX__)
  } else if constexpr (N == 8) {
    return (uint32_t)_mm256_movemask_ps(_mm256_castsi256_ps((__m256i)v));
#endif
  } else {
    return sign_bits<N / 2>(chunk<N / 2, 0>(v)) | sign_bits<N / 2>(chunk<N / 2, 1>(v)) << (N / 2);
  }
}

template <int... I, class F>
TC_INLINE void each_index(F f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>{}), ...);
}
// f(integral_constant<int, i>) for i = 0, 1, ..., N-1, in that order.
template <int N, class F>
TC_INLINE void for_lanes(F f) {
  each_index(f, std::make_integer_sequence<int, N>{});
}

// Lane K of a 16-byte-aligned descriptor vector, in every lane: one
// broadcast from memory.
template <int N, int K, class V4>
TC_INLINE IntV<N> broadcast(const V4& v) {
  if constexpr (N == 4) {
#if defined(__AVX__)
    return (int4)_mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(&v) + K));
#else
    return (int4)_mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(&v)), K * 0x55);
#endif
  } else {
    return IntV<N>{} + (int)v[K];
  }
}

// a | b. Written on 64-bit lanes so that the compiler keeps it one OR and
// does not turn "comparison | vector" into a blend with an all-ones vector.
template <int N>
TC_INLINE IntV<N> bit_or(IntV<N> a, IntV<N> b) {
  using Wide = Vec<long long, N / 2>;
  return (IntV<N>)((Wide)a | (Wide)b);
}

// An N-lane vector held as register-wide chunks of kChunk<N> lanes. The
// steps that move lanes between vector and integer registers work on these:
// the compiler passes a vector wider than a register through memory there.
template <int N, class E>
struct Chunked {
  static constexpr int C = kChunk<N>;
  Vec<E, 4 * C / sizeof(E)> part[N / C];
};

// Chunk k of the result is f(integral_constant<int, k>).
template <int N, class E, class F>
TC_INLINE Chunked<N, E> chunked(F f) {
  Chunked<N, E> v;
  for_lanes<N / kChunk<N>>([&](auto k) TC_LAMBDA { v.part[k.value] = f(k); });
  return v;
}

}  // namespace texelcall

#endif
