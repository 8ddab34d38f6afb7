// The atomic functions through clang-compiled OpenCL C 2.0 (atomics.cl):
// every built-in on edge values of its type against a model of OpenCL C's
// definitions (the returned value and the object afterwards), a table of
// pinned cases, and histograms counted by every thread at once through the
// launcher. The kernels are found by name in this program (it exports its
// symbols).
#include <gtest/gtest.h>

#include "cl_test_support.h"
#include "texelcall/launch.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using uint = unsigned int;
using ulong = unsigned long;
using cl_test::show;

using cl_test::kernel;
using cl_test::type_name;

template <class T>
using bits_of = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
template <class T>
bits_of<T> bits(T v) {
  return cl_test::as<bits_of<T>>(v);
}

// Edge values of each type: zeros, ones, limits, a sign flip; floats with
// -0, NaNs of two payloads and infinities.
template <class T>
std::vector<T> edges() {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    return {T(0), T(1), T(-1), T(2), L::min(), L::max(), T(L::min() + 1), T(L::max() - 1), T(0x5A5A5A5A), T(-7)};
  } else {
    T nan2;
    bits_of<T> b = bits(L::quiet_NaN()) | 1;
    std::memcpy(&nan2, &b, sizeof b);
    return {T(0),     T(-0.0),       T(1),           T(-1.5),        L::denorm_min(),
            L::max(), L::infinity(), -L::infinity(), L::quiet_NaN(), nan2};
  }
}

// OpenCL C's definition of each read-modify-write: the new value of an
// object holding `old` (integer arithmetic wraps).
template <class T>
T apply(const std::string& op, T old, T v, T cmp) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_integral_v<T>, T, int>>;
  if constexpr (std::is_integral_v<T>) {
    if (op == "add") return T(U(old) + U(v));
    if (op == "sub") return T(U(old) - U(v));
    if (op == "inc") return T(U(old) + 1);
    if (op == "dec") return T(U(old) - 1);
    if (op == "min") return v < old ? v : old;
    if (op == "max") return v > old ? v : old;
    if (op == "and") return old & v;
    if (op == "or") return old | v;
    if (op == "xor") return old ^ v;
  }
  if (op == "xchg" || op == "exchange" || op == "store") return v;
  if (op == "cmpxchg") return bits(old) == bits(cmp) ? v : old;
  if (op == "load") return old;
  ADD_FAILURE() << "no model for " << op;
  return old;
}

template <class T>
void expect_same(T got, T want, const std::string& what) {
  EXPECT_EQ(bits(got), bits(want)) << what << ": got " << show(got) << ", want " << show(want);
}

// OpenCL C 1.x: atomic_<op> of int and uint (xchg also float), atom_<op>
// of int, uint, long and ulong, through __global and __local pointers.
template <class T>
void check_1x(const std::string& prefix, const std::string& op) {
  using Fn = T (*)(void*, T, T);
  for (const char* space : {"", "_l"}) {
    const std::string name = "t_" + prefix + op + "_" + type_name<T>() + space;
    Fn f = kernel<Fn>(name);
    if (!f) continue;
    for (T old : edges<T>())
      for (T v : edges<T>())
        for (T cmp : {old, v}) {
          alignas(8) T object = old;
          T got = f(&object, v, cmp);
          const std::string what = name + "(" + show(old) + ", " + show(v) + ", " + show(cmp) + ")";
          expect_same(got, old, what + " returns the old value");
          expect_same(object, apply(op, old, v, cmp), what + " leaves");
        }
  }
}

TEST(ClAtomics, OpenCL1EveryOperationTypeAndSpace) {
  for (const char* op : {"add", "sub", "min", "max", "and", "or", "xor", "xchg", "inc", "dec", "cmpxchg"}) {
    for (const char* prefix : {"atomic_", "atom_"}) {
      check_1x<int>(prefix, op);
      check_1x<uint>(prefix, op);
    }
    check_1x<long>("atom_", op);
    check_1x<ulong>("atom_", op);
  }
  check_1x<float>("atomic_", "xchg");
}

constexpr int kOrders[] = {__ATOMIC_RELAXED, __ATOMIC_ACQUIRE, __ATOMIC_RELEASE, __ATOMIC_ACQ_REL, __ATOMIC_SEQ_CST};

// OpenCL C 2.0: each form (plain, _explicit with an order, with an order and
// a scope) of load, store, exchange and fetch_<op>, at every memory order.
template <class T>
void check_2x(const std::string& op) {
  using Fn = T (*)(void*, T, T, T*, int, int);
  const std::string base =
      op == "load" || op == "store" || op == "exchange" ? "t_atomic_" + op : "t_atomic_fetch_" + op;
  for (const char* form : {"", "_o", "_os"}) {
    const std::string name = base + "_" + type_name<T>() + form;
    Fn f = kernel<Fn>(name);
    if (!f) continue;
    for (int order : kOrders)
      for (T old : edges<T>())
        for (T v : edges<T>()) {
          alignas(8) T object = old;
          T got = f(&object, v, T(0), nullptr, order, order);
          const std::string what = name + "(" + show(old) + ", " + show(v) + ") order " + std::to_string(order);
          if (op != "store") expect_same(got, old, what + " returns the old value");
          expect_same(object, apply(op, old, v, T(0)), what + " leaves");
        }
  }
}

// compare_exchange_strong/weak: true and v stored where the object held the
// bits of *expected, else false and *expected receives the object's value.
template <class T>
void check_compare_exchange() {
  using Fn = T (*)(void*, T, T, T*, int, int);
  using Init = T (*)(void*, T);
  for (const char* kind : {"strong", "weak"})
    for (const char* form : {"", "_o", "_os"}) {
      const std::string name = std::string("t_atomic_compare_exchange_") + kind + "_" + type_name<T>() + form;
      Fn f = kernel<Fn>(name);
      if (!f) continue;
      for (T old : edges<T>())
        for (T e : edges<T>()) {
          alignas(8) T object = old;
          alignas(8) T expected = e;
          const T v = T(42);
          const bool equal = bits(old) == bits(e);
          T ok = f(&object, v, T(0), &expected, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
          const std::string what = name + "(" + show(old) + ", expected " + show(e) + ")";
          EXPECT_EQ(ok, T(equal)) << what;
          expect_same(object, equal ? v : old, what + " leaves");
          expect_same(expected, equal ? e : old, what + " expected");
        }
    }
  Init init = kernel<Init>(std::string("t_atomic_init_") + type_name<T>());
  if (!init) return;
  for (T v : edges<T>()) {
    alignas(8) T object = T(3);
    init(&object, v);
    expect_same(object, v, "atomic_init");
  }
}

template <class T>
void check_2x_all() {
  for (const char* op : {"load", "store", "exchange"}) check_2x<T>(op);
  check_compare_exchange<T>();
  if constexpr (std::is_integral_v<T>)
    for (const char* op : {"add", "sub", "or", "xor", "and", "min", "max"}) check_2x<T>(op);
}

TEST(ClAtomics, OpenCL2EveryFunctionFormTypeAndOrder) {
  check_2x_all<int>();
  check_2x_all<uint>();
  check_2x_all<long>();
  check_2x_all<ulong>();
  check_2x_all<float>();
  check_2x_all<double>();
}

// Cases pinned by hand: signedness of min and max, wrapping, the bit
// comparison of compare_exchange, NaN payloads through exchange, uintptr_t
// with a negative ptrdiff_t, atomic_flag.
extern "C" int t_atomic_min_int(void*, int, int);
extern "C" uint t_atomic_min_uint(void*, uint, uint);
extern "C" long t_atom_max_long_l(void*, long, long);
extern "C" ulong t_atom_max_ulong(void*, ulong, ulong);
extern "C" int t_atomic_add_int(void*, int, int);
extern "C" uint t_atomic_dec_uint_l(void*, uint, uint);
extern "C" int t_atomic_cmpxchg_int(void*, int, int);
extern "C" float t_atomic_xchg_float_l(void*, float, float);

TEST(ClAtomics, PinnedCases) {
  int i = -1;
  EXPECT_EQ(t_atomic_min_int(&i, 1, 0), -1);
  EXPECT_EQ(i, -1);
  uint u = 0xFFFFFFFFu;
  EXPECT_EQ(t_atomic_min_uint(&u, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(u, 1u);
  long l = -5;
  EXPECT_EQ(t_atom_max_long_l(&l, -6, 0), -5);
  EXPECT_EQ(l, -5);
  ulong m = 5;
  EXPECT_EQ(t_atom_max_ulong(&m, ~0ul, 0), 5ul);
  EXPECT_EQ(m, ~0ul);
  i = 0x7FFFFFFF;
  EXPECT_EQ(t_atomic_add_int(&i, 1, 0), 0x7FFFFFFF);
  EXPECT_EQ(i, int(0x80000000u));
  u = 0;
  EXPECT_EQ(t_atomic_dec_uint_l(&u, 0, 0), 0u);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  i = 7;
  EXPECT_EQ(t_atomic_cmpxchg_int(&i, 9, 8), 7);  // 8 != 7: unchanged
  EXPECT_EQ(i, 7);
  EXPECT_EQ(t_atomic_cmpxchg_int(&i, 9, 7), 7);
  EXPECT_EQ(i, 9);
  // A signalling NaN's payload goes in and comes out untouched.
  float snan, f = 2.0f;
  uint32_t sb = 0x7F800001u;
  std::memcpy(&snan, &sb, 4);
  EXPECT_EQ(bits(t_atomic_xchg_float_l(&f, snan, 0)), bits(2.0f));
  EXPECT_EQ(bits(f), 0x7F800001u);

  using Fn = float (*)(void*, float, float, float*, int, int);
  Fn cas = kernel<Fn>("t_atomic_compare_exchange_strong_float");
  ASSERT_TRUE(cas);
  float object = -0.0f, expected = 0.0f;
  EXPECT_EQ(cas(&object, 5.0f, 0, &expected, 5, 5), 0.0f);  // +0 is not -0
  EXPECT_EQ(bits(expected), 0x80000000u);
  EXPECT_EQ(cas(&object, 5.0f, 0, &expected, 5, 5), 1.0f);
  EXPECT_EQ(object, 5.0f);

  using Uintptr = ulong (*)(void*, long);
  using UintptrO = ulong (*)(void*, long, int);
  Uintptr add = kernel<Uintptr>("t_uintptr_add");
  UintptrO sub = kernel<UintptrO>("t_uintptr_sub_os");
  ASSERT_TRUE(add && sub);
  ulong p = 16;
  EXPECT_EQ(add(&p, -32), 16ul);
  EXPECT_EQ(p, ulong(-16));
  EXPECT_EQ(sub(&p, -16, __ATOMIC_RELAXED), ulong(-16));
  EXPECT_EQ(p, 0ul);

  using Set = int (*)(void*, int, int);
  using Clear = void (*)(void*, int, int);
  Set set = kernel<Set>("t_flag_test_and_set");
  Clear clear = kernel<Clear>("t_flag_clear");
  ASSERT_TRUE(set && clear);
  for (int form = 0; form < 3; ++form) {
    int flag = 0;
    EXPECT_EQ(set(&flag, form, __ATOMIC_ACQUIRE), 0) << "form " << form;
    EXPECT_NE(flag, 0);
    EXPECT_EQ(set(&flag, form, __ATOMIC_SEQ_CST), 1) << "form " << form;
    clear(&flag, form, __ATOMIC_RELEASE);
    EXPECT_EQ(flag, 0) << "form " << form;
  }
}

// Histograms of one byte per work-item on every hardware thread and on
// one: every form gives the exact counts.
extern "C" void histogram_atomic_inc(const unsigned char*, uint*);
extern "C" void histogram_atom_add(const unsigned char*, ulong*);
extern "C" void histogram_fetch_add(const unsigned char*, uint*);
extern "C" void histogram_float_cas(const unsigned char*, float*);
extern "C" void flag_lock(const unsigned char*, int*, uint*, int*, long*);

TEST(ClAtomics, HistogramsOnEveryThreadAreExact) {
  // Skewed bytes: half of them in one bin, so that many threads contend.
  constexpr size_t n = 1 << 18;
  std::vector<unsigned char> data(n);
  std::mt19937 rng(7);
  for (auto& b : data) b = rng() & 1 ? 200 : static_cast<unsigned char>(rng());
  std::vector<ulong> want(256, 0);
  ulong sum = 0;
  int smallest = 255, largest = 0;
  for (unsigned char b : data) {
    ++want[b];
    sum += b;
    smallest = std::min(smallest, int(b));
    largest = std::max(largest, int(b));
  }
  const unsigned all = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned threads : {1u, all}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<uint> b32(256, 0), b32c11(256, 0);
    std::vector<ulong> b64(256, 0);
    std::vector<float> bf(256, 0.0f);
    int lock = 0, lo = 1000;
    long hi = -1000;
    uint plain[2] = {0, 0};
    const unsigned char* d = data.data();
    auto run = [&](auto body) {
      ASSERT_EQ(texelcall::launch(texelcall::ndrange(n), body, threads), TEXELCALL_LAUNCH_OK);
    };
    run([&] { histogram_atomic_inc(d, b32.data()); });
    run([&] { histogram_atom_add(d, b64.data()); });
    run([&] { histogram_fetch_add(d, b32c11.data()); });
    run([&] { histogram_float_cas(d, bf.data()); });
    run([&] { flag_lock(d, &lock, plain, &lo, &hi); });
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(b32[i], want[i]) << "atomic_inc bin " << i;
      EXPECT_EQ(b64[i], want[i]) << "atom_add bin " << i;
      EXPECT_EQ(b32c11[i], want[i]) << "atomic_fetch_add_explicit bin " << i;
      EXPECT_EQ(bf[i], float(want[i])) << "compare_exchange bin " << i;
    }
    EXPECT_EQ(plain[0], uint(sum)) << "updates under the atomic_flag lock";
    EXPECT_EQ(plain[1], uint(n));
    EXPECT_EQ(lock, 0);
    EXPECT_EQ(lo, smallest - 128) << "atomic_fetch_min";
    EXPECT_EQ(hi, largest - 128) << "atom_max";
  }
}

}  // namespace
