// Shared pieces of the fuzz targets: reading the input, the format table
// (tests/support/format_registry.h, stamped from the library's format list,
// with the facts about each format from tests/support/format_facts.h,
// independent of the library's own traits), bit-level lane values and the
// failure report.
#ifndef TEXELCALL_FUZZ_SUPPORT_H
#define TEXELCALL_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "float_bits.h"
#include "format_facts.h"
#include "format_registry.h"
#include "texelcall/texelcall.h"

namespace tc_fuzz {

// A failed check: prints what failed and aborts, which libFuzzer reports as
// a crash (and saves the input); the replay program dies the same way.
[[noreturn]] inline void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}
#define FUZZ_CHECK(cond, ...)                                   \
  do {                                                          \
    if (!(cond)) {                                              \
      std::fprintf(stderr, __VA_ARGS__);                        \
      std::fprintf(stderr, "\n");                               \
      ::tc_fuzz::fail(__FILE__, __LINE__, #cond);               \
    }                                                           \
  } while (0)

// Consumes the fuzz input front to back; reads past the end give zeros, so
// every input, however short, is a valid one.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool empty() const { return n_ == 0; }
  size_t left() const { return n_; }
  uint8_t u8() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
    return v;
  }
  template <class V>
  V vec() {
    uint32_t l[sizeof(V) / 4];
    for (uint32_t& x : l) x = u32();
    V v;
    std::memcpy(&v, l, sizeof v);
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

// Four 32-bit lanes as bits, whatever their type.
using Bits4 = tc_test::Px;
template <class V>
inline Bits4 bits4(V x) {
  return tc_test::to_px(x);
}
using tc_test::bitsf;
using tc_test::fbits;

// The format facts the checks need, from the order and type words alone
// (format_facts.h).
using tc_test::channel_bytes_of;
using tc_test::channels_of;
using tc_test::Kind;
using tc_test::kind_of;

// The formats and their entry points (tests/support/format_registry.h).
using tc_test::Format;
inline const std::vector<Format>& kFormats = tc_test::formats();
inline const size_t kFormatCount = kFormats.size();

}  // namespace tc_fuzz

#endif
