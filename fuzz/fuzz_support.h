// Shared pieces of the fuzz targets: reading the input, the format table
// (built from the library's format list, with the facts about each format
// from tests/support/format_facts.h, independent of the library's own
// traits), bit-level lane values and the failure report.
#ifndef TEXELCALL_FUZZ_SUPPORT_H
#define TEXELCALL_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "float_bits.h"
#include "format_facts.h"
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

template <auto F>
Bits4 erased_load(const void* p) {
  return bits4(F(p));
}
template <auto F>
Bits4 erased_nearest(int4 c, const ImageDescriptor* image, const void* data) {
  return bits4(F(c, image, data));
}

struct Format {
  const char* order;
  const char* type;
  bool linear;  // has linear readers
  bool soa;     // has vectorised reads and writes
  Bits4 (*load)(const void*);
  Bits4 (*read_clamp)(int4, const ImageDescriptor*, const void*);
  Bits4 (*read_no_clamp)(int4, const ImageDescriptor*, const void*);

  int channels() const { return int(channels_of(order)); }
  unsigned pixel_bytes() const { return tc_test::pixel_bytes_of(order, type); }
  Kind kind() const { return kind_of(type); }
  Bits4 border() const { return tc_test::border_of(order, type); }
};

#define TC_FUZZ_FORMAT(O, T, RET, LIN, SOA)                                                   \
  Format{#O, #T, LIN != 0, SOA != 0, &erased_load<load_pixel_##O##_##T>,                       \
         &erased_nearest<read_sample_NEAREST_CLAMP_##O##_##T>,                                \
         &erased_nearest<read_sample_NEAREST_NO_CLAMP_##O##_##T>},
inline const Format kFormats[] = {TEXELCALL_FORMATS(TC_FUZZ_FORMAT)};
#undef TC_FUZZ_FORMAT
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

}  // namespace tc_fuzz

#endif
