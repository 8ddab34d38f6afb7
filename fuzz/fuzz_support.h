// Shared pieces of the fuzz targets: reading the input, the format table
// (built from the library's format list, with the facts about each format
// worked out here from its order and type words, independently of the
// library's own traits), bit-level lane values and the failure report.
#ifndef TEXELCALL_FUZZ_SUPPORT_H
#define TEXELCALL_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "float_bits.h"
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
struct Bits4 {
  uint32_t v[4];
  bool operator==(const Bits4& o) const { return std::memcmp(v, o.v, 16) == 0; }
  bool operator!=(const Bits4& o) const { return !(*this == o); }
};
template <class V>
inline Bits4 bits4(V x) {
  static_assert(sizeof(V) == 16, "four lanes");
  Bits4 b;
  std::memcpy(b.v, &x, 16);
  return b;
}
using tc_test::bitsf;
using tc_test::fbits;

enum class Kind { Float, Int, Uint };

// The format facts the checks need, from the order and type words alone.
inline int channels_of(const char* order) {
  if (!std::strcmp(order, "RGBA") || !std::strcmp(order, "BGRA") || !std::strcmp(order, "sRGBA") ||
      !std::strcmp(order, "sBGRA"))
    return 4;
  if (!std::strcmp(order, "RG")) return 2;
  return 1;
}
inline int channel_width_of(const char* type) {
  if (std::strstr(type, "INT8")) return 1;
  if (std::strstr(type, "INT16") || !std::strcmp(type, "HALF_FLOAT")) return 2;
  return 4;  // INT32, FLOAT
}
inline Kind kind_of(const char* type) {
  if (!std::strncmp(type, "UNSIGNED_", 9)) return Kind::Uint;
  if (!std::strncmp(type, "SIGNED_", 7)) return Kind::Int;
  return Kind::Float;
}
// R, RG and LUMINANCE border with (0, 0, 0, 1) of the result type, every
// other order with zeros.
inline Bits4 border_of(const char* order, Kind kind) {
  const bool alpha = !std::strcmp(order, "R") || !std::strcmp(order, "RG") || !std::strcmp(order, "LUMINANCE");
  Bits4 b{{0, 0, 0, 0}};
  if (alpha) b.v[3] = kind == Kind::Float ? 0x3F800000u : 1u;
  return b;
}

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

  int channels() const { return channels_of(order); }
  unsigned pixel_bytes() const { return unsigned(channels_of(order) * channel_width_of(type)); }
  Kind kind() const { return kind_of(type); }
  Bits4 border() const { return border_of(order, kind()); }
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
