// Fuzz target: the vectorised (structure-of-arrays) functions with random
// masks, coordinates and pointers.
//
// Input: a selector byte (bits 0-1: width 4, 8 or 16; bits 2-4: what to
// run), then what that part reads:
//  - guarded gather: a buffer size byte, a seed (4), then per lane a mask
//    word and a pointer word. A taken lane (mask top bit set) points at any
//    4 bytes of a buffer that lies against inaccessible pages; a lane not
//    taken points into an inaccessible page. Taken lanes must give their
//    bytes zero-extended, the others 0 in all four channels, and nothing may
//    fault. With every pointer valid, the plain gather must give the bytes.
//  - reads: a format byte (of the nine unsigned formats), the image header
//    of fuzz_image.h (2D), then per lane x and y words; a mode byte maps them
//    near the image. CLAMP and NO_CLAMP reads (NO_CLAMP at inside
//    coordinates only) must equal the scalar nearest read of every lane;
//    the read that must not use the data argument (or the descriptor's
//    pixels field) is given an inaccessible address there.
//  - bounds and addresses: the building blocks against their formulas, for
//    every image access type.
//  - writes: per lane a slot word and four channel words; each lane writes
//    a pixel slot of an arena with guard bytes between the slots (two lanes
//    may share a slot: the higher lane's pixel must remain), and only the
//    slots' pixel bytes may change.
#include <utility>
#include <vector>

#include "codec_model.h"
#include "fuzz_image.h"
#include "texelcall/soa.h"

using namespace tc_fuzz;

namespace {

// The coordinate and channel vectors of a width (format_registry.h).
template <int N>
using IV = typename tc_test::SoaVectors<N>::I;
template <int N>
using UV = typename tc_test::SoaVectors<N>::U;

// Calls an N-pointer function with an array of pointers.
template <class Fn, class P, size_t... K, class... Tail>
void with_ptrs(Fn fn, std::index_sequence<K...>, P* const* p, Tail... tail) {
  fn(p[K]..., tail...);
}

#define TC_FUZZ_WIDTH_FNS(N, I, U, unused)                                                                      \
  void gather_oob(I mask, unsigned char* const* p, U* r, U* g, U* b, U* a) {                                   \
    with_ptrs([mask](auto... args) { soa##N##_load_pixel_RGBA_UNSIGNED_INT8_oob(mask, args...); },            \
              std::make_index_sequence<N>(), p, r, g, b, a);                                                    \
  }                                                                                                             \
  void gather(I, unsigned char* const* p, U* r, U* g, U* b, U* a) {                                            \
    with_ptrs([](auto... args) { soa##N##_load_pixel_RGBA_UNSIGNED_INT8(args...); },                          \
              std::make_index_sequence<N>(), p, r, g, b, a);                                                    \
  }                                                                                                             \
  template <class Image>                                                                                        \
  void addresses(Image image, I x, I y, unsigned char* data, unsigned char** const* p) {                       \
    with_ptrs([&](auto... args) { soa##N##_extract_pixel_pointer_quad(image, x, y, data, args...); },         \
              std::make_index_sequence<N>(), p);                                                                \
  }                                                                                                             \
  I inside(ocl_image2d_ro im, I x, I y) { return soa##N##_isInsideBoundsInt(im, x, y); }                       \
  I inside(ocl_image2d_wo im, I x, I y) { return soa##N##_isInsideBoundsInt(im, x, y); }                       \
  I inside(ocl_image2d_rw im, I x, I y) { return soa##N##_isInsideBoundsInt(im, x, y); }
TEXELCALL_SOA_WIDTHS(TC_FUZZ_WIDTH_FNS, )
#undef TC_FUZZ_WIDTH_FNS

// The vectorised reads and writes of the nine unsigned formats.
template <int N>
struct SoaFormat {
  const Format* format;
  typename tc_test::SoaFns<N>::Read clamp, no_clamp;
  typename tc_test::SoaFns<N>::Write write_fn;
  void write(UV<N> r, UV<N> g, UV<N> b, UV<N> a, void* const* p) const {
    with_ptrs([&](auto... args) { write_fn(r, g, b, a, args...); }, std::make_index_sequence<N>(), p);
  }
};

// The formats with vectorised reads and writes, at width N.
template <int N>
const std::vector<SoaFormat<N>>& soa_formats() {
  static const std::vector<SoaFormat<N>> v = [] {
    std::vector<SoaFormat<N>> out;
    for (const Format& f : kFormats)
      if (f.soa) out.push_back(SoaFormat<N>{&f, f.soa_fns<N>().clamp, f.soa_fns<N>().no_clamp, f.soa_fns<N>().write});
    return out;
  }();
  return v;
}

template <int N>
struct Channels {
  alignas(64) UV<N> c[4];
};

template <int N>
void fill_outputs(Channels<N>& out, uint32_t seed) {
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < N; ++i) out.c[k][i] = seed * 2654435761u + uint32_t(k * N + i);
}

template <int N>
void gathers(Input& in) {
  const size_t bytes = 4 + in.u8() % 252;
  const uint32_t seed = in.u32();
  tc_test::GuardedBuffer buf(bytes, (seed & 1) == 0);
  fill_bytes(buf.data(), bytes, seed);
  IV<N> mask;
  unsigned char* p[N];
  for (int i = 0; i < N; ++i) {
    mask[i] = int32_t(in.u32());
    const uint32_t w = in.u32();
    // Lanes not taken point into the inaccessible page after the buffer.
    p[i] = mask[i] < 0 ? buf.data() + w % (bytes - 3) : buf.poison() - 16 + (w % 4093);
  }
  Channels<N> out;
  fill_outputs(out, seed);
  gather_oob(mask, p, &out.c[0], &out.c[1], &out.c[2], &out.c[3]);
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 4; ++k) {
      const uint32_t want = mask[i] < 0 ? p[i][k] : 0u;
      FUZZ_CHECK(out.c[k][i] == want, "soa%d guarded gather: lane %d channel %d is %u, want %u", N, i, k,
                 out.c[k][i], want);
    }
  // The plain gather reads every pointer: give every lane a valid one.
  for (int i = 0; i < N; ++i)
    if (mask[i] >= 0) p[i] = buf.data() + (uint32_t(mask[i]) % (bytes - 3));
  fill_outputs(out, ~seed);
  gather(mask, p, &out.c[0], &out.c[1], &out.c[2], &out.c[3]);
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 4; ++k)
      FUZZ_CHECK(out.c[k][i] == p[i][k], "soa%d plain gather: lane %d channel %d is wrong", N, i, k);
}

int32_t near_coord(uint32_t raw, int size) { return int32_t(raw % uint32_t(size + 4)) - 2; }

template <int N>
void reads(Input& in) {
  const auto& formats = soa_formats<N>();
  const SoaFormat<N>& sf = formats[in.u8() % formats.size()];
  FuzzImage img;
  make_image(in, img, sf.format, 2);
  const uint8_t mode = in.u8();
  IV<N> x, y;
  for (int i = 0; i < N; ++i) {
    const uint32_t rx = in.u32(), ry = in.u32();
    x[i] = (mode & 1) ? near_coord(rx, img.size[0]) : int32_t(rx);
    y[i] = (mode & 1) ? near_coord(ry, img.size[1]) : int32_t(ry);
  }
  const bool whole_vectors = !std::strcmp(sf.format->order, "RGBA") && !std::strcmp(sf.format->type, "UNSIGNED_INT8");
  // RGBA_UNSIGNED_INT8 reads take the pixels from the data argument, the
  // other formats from the descriptor: the unused one points nowhere.
  unsigned char* nowhere = img.buffer->poison();
  const void* data = whole_vectors ? static_cast<const void*>(img.data) : nowhere;
  if (whole_vectors) img.desc.pixels = nowhere;

  Channels<N> out, again;
  fill_outputs(out, mode);
  sf.clamp(x, y, &img.desc, data, &out.c[0], &out.c[1], &out.c[2], &out.c[3]);
  fill_outputs(again, ~mode);
  sf.clamp(x, y, &img.desc, data, &again.c[0], &again.c[1], &again.c[2], &again.c[3]);
  FUZZ_CHECK(std::memcmp(&out, &again, sizeof out) == 0, "soa%d CLAMP %s_%s differs on a second call", N,
             sf.format->order, sf.format->type);
  for (int i = 0; i < N; ++i) {
    const int4 c{x[i], y[i], 0, 0};
    const Bits4 want = sf.format->clamp(c, &img.desc, img.data);
    for (int k = 0; k < 4; ++k)
      FUZZ_CHECK(out.c[k][i] == want.v[k], "soa%d CLAMP %s_%s: lane %d (%d, %d) channel %d is %u, the scalar read %u",
                 N, sf.format->order, sf.format->type, i, x[i], y[i], k, out.c[k][i], want.v[k]);
  }
  // NO_CLAMP at inside coordinates only.
  for (int i = 0; i < N; ++i) {
    x[i] = int32_t(uint32_t(x[i]) % uint32_t(img.size[0]));
    y[i] = int32_t(uint32_t(y[i]) % uint32_t(img.size[1]));
  }
  sf.no_clamp(x, y, &img.desc, data, &out.c[0], &out.c[1], &out.c[2], &out.c[3]);
  for (int i = 0; i < N; ++i) {
    const Bits4 want = sf.format->load(img.address(int4{x[i], y[i], 0, 0}));
    for (int k = 0; k < 4; ++k)
      FUZZ_CHECK(out.c[k][i] == want.v[k], "soa%d NO_CLAMP %s_%s: lane %d channel %d is not the decoded pixel", N,
                 sf.format->order, sf.format->type, i, k);
  }
}

template <int N>
void blocks(Input& in) {
  alignas(16) ImageDescriptor d;
  std::memset(&d, 0xA5, sizeof d);
  d.lastIndex = in.vec<int4>();
  d.extent = in.vec<int4>();
  d.pitch = in.vec<uint4>();
  IV<N> x, y;
  for (int i = 0; i < N; ++i) x[i] = int32_t(in.u32()), y[i] = int32_t(in.u32());
  const IV<N> m_ro = inside(ocl_image2d_ro{&d}, x, y), m_wo = inside(ocl_image2d_wo{&d}, x, y),
              m_rw = inside(ocl_image2d_rw{&d}, x, y);
  // Any address a runtime could hand over (never null, no wrap-around).
  unsigned char* data = reinterpret_cast<unsigned char*>((uintptr_t(in.u32()) << 4) + 4096);
  unsigned char* ro[N];
  unsigned char* rw[N];
  unsigned char** pro[N];
  unsigned char** prw[N];
  for (int i = 0; i < N; ++i) pro[i] = &ro[i], prw[i] = &rw[i];
  addresses(ocl_image2d_ro{&d}, x, y, data, pro);
  addresses(ocl_image2d_rw{&d}, x, y, data, prw);
  for (int i = 0; i < N; ++i) {
    const bool in_x = x[i] >= 0 && x[i] <= d.lastIndex[0], in_y = y[i] >= 0 && y[i] <= d.lastIndex[1];
    const int32_t want = in_x && in_y ? -1 : 0;
    FUZZ_CHECK(m_ro[i] == want && m_wo[i] == want && m_rw[i] == want, "soa%d isInsideBoundsInt lane %d", N, i);
    const uint32_t off = uint32_t(x[i]) * d.pitch[0] + uint32_t(y[i]) * d.pitch[1];
    FUZZ_CHECK(ro[i] == data + off && rw[i] == data + off, "soa%d extract_pixel_pointer_quad lane %d", N, i);
  }
}

template <int N>
void writes(Input& in) {
  const auto& formats = soa_formats<N>();
  const SoaFormat<N>& sf = formats[in.u8() % formats.size()];
  const Format& f = *sf.format;
  const unsigned pb = f.pixel_bytes();
  // N slots of 32 bytes, the pixel at byte 16 of its slot (16-aligned).
  constexpr size_t kSlot = 32;
  const uint32_t seed = in.u32();
  std::vector<uint8_t> storage(N * kSlot + 64);
  uint8_t* arena = storage.data() + ((64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64);
  fill_bytes(arena, N * kSlot, seed);
  std::vector<uint8_t> before(arena, arena + N * kSlot);
  void* p[N];
  int slot_of[N];
  UV<N> ch[4];
  for (int i = 0; i < N; ++i) {
    const uint32_t s = in.u32();
    slot_of[i] = (s & 0x80000000u) ? int(s % N) : i;  // sometimes two lanes share a slot
    p[i] = arena + size_t(slot_of[i]) * kSlot + 16;
    for (int k = 0; k < 4; ++k) ch[k][i] = in.u32();
  }
  sf.write(ch[0], ch[1], ch[2], ch[3], p);
  for (int s = 0; s < N; ++s) {
    int last = -1;
    for (int i = 0; i < N; ++i)
      if (slot_of[i] == s) last = i;
    const uint8_t* slot = arena + size_t(s) * kSlot;
    const uint8_t* was = before.data() + size_t(s) * kSlot;
    for (size_t b = 0; b < kSlot; ++b) {
      if (last >= 0 && b >= 16 && b < 16 + pb) continue;
      FUZZ_CHECK(slot[b] == was[b], "soa%d write %s_%s: byte %d of slot %d changed", N, f.order, f.type, int(b), s);
    }
    if (last < 0) continue;
    const std::vector<uint8_t> want =
        tc_test::encode_pixel(f.order, f.type, tc_test::px(ch[0][last], ch[1][last], ch[2][last], ch[3][last]));
    FUZZ_CHECK(want.size() == pb && std::memcmp(slot + 16, want.data(), pb) == 0, "soa%d write %s_%s: slot %d does not hold lane %d's pixel", N,
               f.order, f.type, s, last);
  }
}

template <int N>
void run(Input& in, int what) {
  switch (what) {
    case 0:
    case 1:
      gathers<N>(in);
      break;
    case 2:
    case 3:
    case 4:
      reads<N>(in);
      break;
    case 5:
      blocks<N>(in);
      break;
    default:
      writes<N>(in);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  const uint8_t sel = in.u8();
  const int what = (sel >> 2) & 7;
  switch (sel & 3) {
    case 0:
      run<4>(in, what);
      break;
    case 1:
      run<8>(in, what);
      break;
    default:
      run<16>(in, what);
      break;
  }
  return 0;
}
