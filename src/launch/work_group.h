// The OpenCL C 2.0 work-group functions: work_group_all/any/broadcast and
// the reductions and scans (add, min, max) of int, uint, long, ulong, float
// and double. Each is a barrier that hands the work-items' values over
// (exchange); the last work-item to arrive combines them once, in local
// linear id order, so a float sum is the same at every thread count.
#ifndef TEXELCALL_LAUNCH_WORK_GROUP_H
#define TEXELCALL_LAUNCH_WORK_GROUP_H

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/export.h"
#include "launch/kernel_symbols.h"
#include "launch/work_item.h"

namespace {

using tc_launch::Combine;
using tc_launch::kExchangeParam;
using tc_launch::kExchangeResult;

template <class T>
uint64_t bits(T v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}
template <class T>
T value(uint64_t b) {
  T v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Integers wrap; floats round as their own operations do; min and max of
// floats are fmin and fmax (a NaN loses to a number).
struct Add {
  template <class T>
  static T apply(T a, T b) {
    if constexpr (std::is_integral<T>::value) {
      using U = typename std::make_unsigned<T>::type;
      return T(U(a) + U(b));
    } else {
      return a + b;
    }
  }
  template <class T>
  static T identity() {
    return T(0);
  }
};
struct Min {
  template <class T>
  static T apply(T a, T b) {
    if constexpr (std::is_integral<T>::value) {
      return b < a ? b : a;
    } else {
      return std::fmin(a, b);
    }
  }
  template <class T>
  static T identity() {
    return std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
  }
};
struct Max {
  template <class T>
  static T apply(T a, T b) {
    if constexpr (std::is_integral<T>::value) {
      return a < b ? b : a;
    } else {
      return std::fmax(a, b);
    }
  }
  template <class T>
  static T identity() {
    return std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                                : std::numeric_limits<T>::lowest();
  }
};

template <class T, class Op>
const char* reduce(uint64_t* x, size_t n) {
  T acc = value<T>(x[0]);
  for (size_t i = 1; i < n; ++i) acc = Op::apply(acc, value<T>(x[i]));
  x[kExchangeResult] = bits(acc);
  return nullptr;
}
template <class T, class Op>
const char* scan_inclusive(uint64_t* x, size_t n) {
  T acc = value<T>(x[0]);
  for (size_t i = 1; i < n; ++i) x[i] = bits(acc = Op::apply(acc, value<T>(x[i])));
  return nullptr;
}
// The first work-item gets the identity, work-item i the inclusive result
// of i - 1.
template <class T, class Op>
const char* scan_exclusive(uint64_t* x, size_t n) {
  T acc = value<T>(x[0]);
  x[0] = bits(Op::template identity<T>());
  for (size_t i = 1; i < n; ++i) {
    const T v = value<T>(x[i]);
    x[i] = bits(acc);
    acc = Op::apply(acc, v);
  }
  return nullptr;
}

const char* all(uint64_t* x, size_t n) {
  uint64_t r = 1;
  for (size_t i = 0; i < n; ++i) r &= x[i] != 0;
  x[kExchangeResult] = r;
  return nullptr;
}
const char* any(uint64_t* x, size_t n) {
  uint64_t r = 0;
  for (size_t i = 0; i < n; ++i) r |= x[i] != 0;
  x[kExchangeResult] = r;
  return nullptr;
}
const char* broadcast(uint64_t* x, size_t n) {
  const uint64_t from = x[kExchangeParam];
  if (from >= n) return "work_group_broadcast from a local id outside the work-group";
  x[kExchangeResult] = x[from];
  return nullptr;
}

// In a work-group function the result is read after the barrier
// (texelcall_work_group_result), not here.
template <class T>
T collective(const char* name, const void* site, T v, Combine combine, bool result, uint64_t param = 0) {
  size_t lid;
  const uint64_t* x = tc_launch::exchange(name, site, bits(v), param, combine, result, &lid);
  return x ? value<T>(x[result ? kExchangeResult : lid]) : T();
}

// The local linear id of a broadcast's source; an id outside the
// work-group gives one no work-item has.
uint64_t source(size_t x, size_t y, size_t z) {
  const tc_launch::WorkItem& w = tc_launch::current;
  if (x >= w.local_size[0] || y >= w.local_size[1] || z >= w.local_size[2]) return ~uint64_t(0);
  return (z * w.local_size[1] + y) * w.local_size[0] + x;
}

}  // namespace

#define TC_SITE __builtin_return_address(0)

// The work-group functions, X(RESULT, NAME, MANGLED, PARAMS, CALL) as
// launch/kernel_symbols.h reads them: work_group_all/any, then every function
// for one type T (M: clang-14's mangling of T). clang-14's opencl-c.h
// declares them for these six types (half too, with cl_khr_fp16).
#define TC_WORK_GROUP_PREDICATES(X)                                  \
  X(int, work_group_all, "_Z14work_group_alli", (int p),             \
    collective<int>("work_group_all()", TC_SITE, p != 0, all, true)) \
  X(int, work_group_any, "_Z14work_group_anyi", (int p),             \
    collective<int>("work_group_any()", TC_SITE, p != 0, any, true))
#define TC_WORK_GROUP_FUNCTIONS(X, T, M)                                                              \
  X(T, work_group_broadcast, "_Z20work_group_broadcast" M "m", (T v, size_t x),                       \
    collective<T>("work_group_broadcast()", TC_SITE, v, broadcast, true, source(x, 0, 0)))            \
  X(T, work_group_broadcast, "_Z20work_group_broadcast" M "mm", (T v, size_t x, size_t y),            \
    collective<T>("work_group_broadcast()", TC_SITE, v, broadcast, true, source(x, y, 0)))            \
  X(T, work_group_broadcast, "_Z20work_group_broadcast" M "mmm", (T v, size_t x, size_t y, size_t z), \
    collective<T>("work_group_broadcast()", TC_SITE, v, broadcast, true, source(x, y, z)))            \
  X(T, work_group_reduce_add, "_Z21work_group_reduce_add" M, (T v),                                   \
    collective<T>("work_group_reduce_add()", TC_SITE, v, reduce<T, Add>, true))                       \
  X(T, work_group_reduce_min, "_Z21work_group_reduce_min" M, (T v),                                   \
    collective<T>("work_group_reduce_min()", TC_SITE, v, reduce<T, Min>, true))                       \
  X(T, work_group_reduce_max, "_Z21work_group_reduce_max" M, (T v),                                   \
    collective<T>("work_group_reduce_max()", TC_SITE, v, reduce<T, Max>, true))                       \
  X(T, work_group_scan_inclusive_add, "_Z29work_group_scan_inclusive_add" M, (T v),                   \
    collective<T>("work_group_scan_inclusive_add()", TC_SITE, v, scan_inclusive<T, Add>, false))      \
  X(T, work_group_scan_inclusive_min, "_Z29work_group_scan_inclusive_min" M, (T v),                   \
    collective<T>("work_group_scan_inclusive_min()", TC_SITE, v, scan_inclusive<T, Min>, false))      \
  X(T, work_group_scan_inclusive_max, "_Z29work_group_scan_inclusive_max" M, (T v),                   \
    collective<T>("work_group_scan_inclusive_max()", TC_SITE, v, scan_inclusive<T, Max>, false))      \
  X(T, work_group_scan_exclusive_add, "_Z29work_group_scan_exclusive_add" M, (T v),                   \
    collective<T>("work_group_scan_exclusive_add()", TC_SITE, v, scan_exclusive<T, Add>, false))      \
  X(T, work_group_scan_exclusive_min, "_Z29work_group_scan_exclusive_min" M, (T v),                   \
    collective<T>("work_group_scan_exclusive_min()", TC_SITE, v, scan_exclusive<T, Min>, false))      \
  X(T, work_group_scan_exclusive_max, "_Z29work_group_scan_exclusive_max" M, (T v),                   \
    collective<T>("work_group_scan_exclusive_max()", TC_SITE, v, scan_exclusive<T, Max>, false))
// Y(X, T, M) for each type.
#define TC_WORK_GROUP_TYPES(Y, X) \
  Y(X, int, "i") Y(X, unsigned, "j") Y(X, long, "l") Y(X, unsigned long, "m") Y(X, float, "f") Y(X, double, "d")
// Every work-group function.
#define TC_WORK_GROUP_ALL(X) TC_WORK_GROUP_PREDICATES(X) TC_WORK_GROUP_TYPES(TC_WORK_GROUP_FUNCTIONS, X)

TC_WORK_GROUP_ALL(TC_KERNEL_DEFINE)

#endif
