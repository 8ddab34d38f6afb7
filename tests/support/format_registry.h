// Every format's entry points, stamped once from the library's format list,
// for the tests and the fuzz targets (no test framework). Whatever a check
// expects of a format comes from format_facts.h and the codec model, never
// from the list's columns; the columns only say which entry points exist.
//
// The per-format scalar functions are held with their lanes erased to Px (a
// decoded pixel, a writer colour), so that one table serves the uint4, int4
// and float4 formats; the linear readers and the vectorised functions have
// one type each and are held as they are.
#ifndef TEXELCALL_TESTS_FORMAT_REGISTRY_H
#define TEXELCALL_TESTS_FORMAT_REGISTRY_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "format_facts.h"
#include "texelcall/texelcall.h"

namespace tc_test {

using LoadFn = Px (*)(const void*);
using NearestFn = Px (*)(int4, const ImageDescriptor*, const void*);
using WriteFn = void (*)(Px, void*);
using LinearFn = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

// The coordinate and channel vector types of a vectorised width, and its
// writers' type (four channel vectors, N pixel pointers).
template <int N>
struct SoaVectors;
#define TC_TEST_VOID_PTRS_4 void*, void*, void*, void*
#define TC_TEST_VOID_PTRS_8 TC_TEST_VOID_PTRS_4, TC_TEST_VOID_PTRS_4
#define TC_TEST_VOID_PTRS_16 TC_TEST_VOID_PTRS_8, TC_TEST_VOID_PTRS_8
#define TC_TEST_SOA_VECTORS(N, I_, U_, unused)                \
  template <>                                                 \
  struct SoaVectors<N> {                                      \
    using I = I_;                                             \
    using U = U_;                                             \
    using Write = void (*)(U, U, U, U, TC_TEST_VOID_PTRS_##N); \
  };
TEXELCALL_SOA_WIDTHS(TC_TEST_SOA_VECTORS, )
#undef TC_TEST_SOA_VECTORS
#undef TC_TEST_VOID_PTRS_16
#undef TC_TEST_VOID_PTRS_8
#undef TC_TEST_VOID_PTRS_4

// The vectorised read (CLAMP and NO_CLAMP) and write of one width.
template <int N>
struct SoaFns {
  using I = typename SoaVectors<N>::I;
  using U = typename SoaVectors<N>::U;
  using Read = void (*)(I, I, const ImageDescriptor*, const void*, U*, U*, U*, U*);
  using Write = typename SoaVectors<N>::Write;
  Read clamp, no_clamp;
  Write write;
};

template <auto F>
Px erased_load(const void* p) {
  return to_px(F(p));
}
template <auto F>
Px erased_nearest(int4 c, const ImageDescriptor* image, const void* data) {
  return to_px(F(c, image, data));
}
template <class V, void (*F)(V, void*)>
void erased_write(Px colour, void* dst) {
  V v;
  std::memcpy(&v, colour.v, 16);
  F(v, dst);
}

struct Format {
  const char* order;
  const char* type;
  bool linear;  // the list has linear readers for it
  bool soa;     // the list has vectorised reads and writes for it
  LoadFn load;  // load_pixel_<format>
  NearestFn clamp, no_clamp;  // read_sample_NEAREST_<CLAMP|NO_CLAMP>_<format>
  WriteFn write;              // write_sample_<format>
  LinearFn linear_read[3][2];  // [dims - 1][0: NO_CLAMP, 1: CLAMP]; null without linear readers
  SoaFns<4> soa4;              // null without vectorised access
  SoaFns<8> soa8;
  SoaFns<16> soa16;

  std::string name() const { return std::string(order) + "_" + type; }
  template <int N>
  const SoaFns<N>& soa_fns() const {
    if constexpr (N == 4) return soa4;
    else if constexpr (N == 8) return soa8;
    else return soa16;
  }
  // The facts (format_facts.h).
  int channels() const { return int(channels_of(order)); }
  int channel_bytes() const { return int(channel_bytes_of(type)); }
  unsigned pixel_bytes() const { return pixel_bytes_of(order, type); }
  Kind kind() const { return kind_of(type); }
  uint32_t one() const { return one_of(kind()); }
  Px border() const { return border_of(order, type); }
};

#define TC_TEST_LINEAR_DIM(O, T, D) {read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, read_sample_LINEAR##D##D_CLAMP_##O##_##T}
#define TC_TEST_LINEAR_1(O, T) {TC_TEST_LINEAR_DIM(O, T, 1), TC_TEST_LINEAR_DIM(O, T, 2), TC_TEST_LINEAR_DIM(O, T, 3)}
#define TC_TEST_LINEAR_0(O, T) {}
#define TC_TEST_SOA_WIDTH(N, I, U, O, T) \
  {soa##N##_read_sample_NEAREST_CLAMP_##O##_##T, soa##N##_read_sample_NEAREST_NO_CLAMP_##O##_##T, soa##N##_write_sample_##O##_##T},
#define TC_TEST_SOA_1(O, T) TEXELCALL_SOA_WIDTHS(TC_TEST_SOA_WIDTH, O, T)
#define TC_TEST_SOA_0(O, T) {}, {}, {},
#define TC_TEST_FORMAT(O, T, RET, LIN, SOA)                                                                  \
  Format{#O, #T, LIN != 0, SOA != 0, &erased_load<load_pixel_##O##_##T>,                                     \
         &erased_nearest<read_sample_NEAREST_CLAMP_##O##_##T>, &erased_nearest<read_sample_NEAREST_NO_CLAMP_##O##_##T>, \
         &erased_write<RET, write_sample_##O##_##T>, TC_TEST_LINEAR_##LIN(O, T), TC_TEST_SOA_##SOA(O, T)},

// The formats, in the list's order.
inline const std::vector<Format>& formats() {
  static const std::vector<Format> all = {TEXELCALL_FORMATS(TC_TEST_FORMAT)};
  return all;
}
#undef TC_TEST_FORMAT
#undef TC_TEST_SOA_0
#undef TC_TEST_SOA_1
#undef TC_TEST_SOA_WIDTH
#undef TC_TEST_LINEAR_0
#undef TC_TEST_LINEAR_1
#undef TC_TEST_LINEAR_DIM

// The format of a name such as "RGBA_UNORM_INT8", or null.
inline const Format* find_format(std::string_view name) {
  for (const Format& f : formats())
    if (f.name() == name) return &f;
  return nullptr;
}
// The format of a name that must exist (aborts otherwise).
inline const Format& format_of(std::string_view name) {
  if (const Format* f = find_format(name)) return *f;
  std::abort();
}

// The single-channel decoders load_value_<order>_<type>: the value lane.
struct ValueFormat {
  const char* order;
  const char* type;
  float (*load)(const void*);
  std::string name() const { return std::string(order) + "_" + type; }
};
#define TC_TEST_VALUE_FORMAT(O, T) ValueFormat{#O, #T, load_value_##O##_##T},
inline const std::vector<ValueFormat>& value_formats() {
  static const std::vector<ValueFormat> all = {TEXELCALL_VALUE_FORMATS(TC_TEST_VALUE_FORMAT)};
  return all;
}
#undef TC_TEST_VALUE_FORMAT

}  // namespace tc_test

#endif
