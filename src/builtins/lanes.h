// Element-type and element-count views of the built-ins' vector types.
//
// A built-in's argument is either a plain scalar (one element) or a
// vector-extension type; these traits name the same shape with another
// element type, so a template can read the bits of an argument as unsigned,
// widen it or narrow it without naming each type.
#ifndef TEXELCALL_BUILTINS_LANES_H
#define TEXELCALL_BUILTINS_LANES_H

#include <stdint.h>

#include <type_traits>
#include <utility>

#include "common/simd.h"

namespace texelcall {

// Bytes of the widest vector register of the target.
#ifdef __AVX2__
constexpr int kVectorBytes = 32;
#else
constexpr int kVectorBytes = 16;
#endif

template <class E, int N>
struct VectorOf {
  typedef E type __attribute__((vector_size(sizeof(E) * N)));
};
template <class E>
struct VectorOf<E, 1> {
  typedef E type;
};

// Shape<V>: element type and stored element count (a 3-element vector is
// stored, and so counted here, as four).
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
using Rebind = typename VectorOf<E, Shape<V>::lanes>::type;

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

}  // namespace texelcall

#endif
