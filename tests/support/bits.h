// Bit-for-bit comparison of vector lanes: NaN payloads, -0.0 and the last ulp
// all count.
#ifndef TEXELCALL_TESTS_BITS_H
#define TEXELCALL_TESTS_BITS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "float_bits.h"
#include "texelcall/types.h"

namespace tc_test {

// The lane bits of any 16-byte vector.
template <class V>
struct Lanes {
  uint32_t v[4];
  explicit Lanes(V x) {
    static_assert(sizeof(V) == 16, "four 32-bit lanes");
    // Copying the object representation avoids any float conversion, so a NaN payload reaches the
    // lanes unchanged.
    std::memcpy(v, &x, 16);
  }
  // Comparing bytes makes two NaNs with the same payload equal and keeps 0.0 (00000000) apart from
  // -0.0 (80000000), the opposite of float ==.
  bool operator==(const Lanes& o) const { return std::memcmp(v, o.v, 16) == 0; }
};

template <class V>
std::string lane_text(V x) {
  Lanes<V> l(x);
  char buf[80];
  std::snprintf(buf, sizeof buf, "(%08x %08x %08x %08x)", l.v[0], l.v[1], l.v[2], l.v[3]);
  return buf;
}

// A predicate-formatter for the macros below: gtest passes the source text of both arguments as ea
// and eb. A and B may differ in type, such as a float and a uint32_t, but must have the same size.
template <class A, class B>
::testing::AssertionResult SameBits(const char* ea, const char* eb, A a, B b) {
  static_assert(sizeof(A) == sizeof(B), "same size");
  if (std::memcmp(&a, &b, sizeof(A)) == 0) return ::testing::AssertionSuccess();
  std::string ta, tb;
  // Text is built only after a mismatch; sizes other than 16 and 4 bytes get no hex dump.
  if constexpr (sizeof(A) == 16) {
    ta = lane_text(a);
    tb = lane_text(b);
  } else if constexpr (sizeof(A) == 4) {
    uint32_t ua, ub;
    std::memcpy(&ua, &a, 4);
    std::memcpy(&ub, &b, 4);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x", ua);
    ta = buf;
    std::snprintf(buf, sizeof buf, "%08x", ub);
    tb = buf;
  } else {
    ta = tb = "(bits differ)";
  }
  return ::testing::AssertionFailure() << ea << " = " << ta << " but " << eb << " = " << tb;
}

}  // namespace tc_test

// EXPECT_BITS(a, b): a and b hold the same bits.
#define EXPECT_BITS(a, b) EXPECT_PRED_FORMAT2(::tc_test::SameBits, a, b)
#define ASSERT_BITS(a, b) ASSERT_PRED_FORMAT2(::tc_test::SameBits, a, b)

#endif
