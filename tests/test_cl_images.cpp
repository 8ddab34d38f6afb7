// The OpenCL C image built-ins, driven by kernels compiled by clang-14
// (tests/kernels/images.cl for OpenCL C 1.2, images_rw.cl for 2.0) and run
// through the launcher: every read equals the same translator and reader
// calls made directly, every write the same writer call, bit for bit; reads
// and writes at NaN, infinite and huge coordinates, layers outside the array
// and writes outside the image touch nothing outside the image, on images
// that start right after or end right before inaccessible pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "cl_image.h"
#include "texelcall/launch.h"
#include "texelcall/runtime.h"

// The kernels: every argument is a pointer (an image is its descriptor's
// address, a sampler its value in a pointer-sized argument).
#define TC_READ_KERNEL(T, S) \
  extern "C" void read_##T##_##S(const void*, const void*, const void*, const void*, void*, void*, void*);
#define TC_PIXEL_KERNEL(P, T, S) extern "C" void P##read_##T##_##S(const void*, const void*, void*);
#define TC_WRITE_KERNEL(P, T, S) extern "C" void P##write_##T##_##S(const void*, const void*, const void*);
#define TC_QUERY_KERNEL(T, A) extern "C" void query_##T##_##A(const void*, int*);
#define TC_RESULTS(X, ...) X(__VA_ARGS__, f) X(__VA_ARGS__, i) X(__VA_ARGS__, ui)
TC_RESULTS(TC_READ_KERNEL, image1d)
TC_RESULTS(TC_READ_KERNEL, image1d_array)
TC_RESULTS(TC_READ_KERNEL, image2d)
TC_RESULTS(TC_READ_KERNEL, image2d_array)
TC_RESULTS(TC_READ_KERNEL, image3d)
TC_READ_KERNEL(image2d_depth, f)
TC_READ_KERNEL(image2d_array_depth, f)
TC_RESULTS(TC_PIXEL_KERNEL, , image1d_buffer)
#define TC_ALL_TYPES(X, P)                                                                              \
  TC_RESULTS(X, P, image1d) TC_RESULTS(X, P, image1d_buffer) TC_RESULTS(X, P, image1d_array)            \
  TC_RESULTS(X, P, image2d) TC_RESULTS(X, P, image2d_array) TC_RESULTS(X, P, image3d)                  \
  X(P, image2d_depth, f) X(P, image2d_array_depth, f)
TC_ALL_TYPES(TC_WRITE_KERNEL, )
TC_ALL_TYPES(TC_WRITE_KERNEL, rw)
TC_ALL_TYPES(TC_PIXEL_KERNEL, rw)
TC_RESULTS(TC_WRITE_KERNEL, wo, image3d)
#define TC_QUERY_TYPES(X, A)                                                                  \
  X(image1d, A) X(image1d_buffer, A) X(image1d_array, A) X(image2d, A) X(image2d_array, A) \
  X(image3d, A) X(image2d_depth, A) X(image2d_array_depth, A)
TC_QUERY_TYPES(TC_QUERY_KERNEL, read_only)
TC_QUERY_TYPES(TC_QUERY_KERNEL, write_only)
TC_QUERY_TYPES(TC_QUERY_KERNEL, read_write)
extern "C" void scale(const void* src, const void* dst);

namespace {

using tc_test::ClImage;
using tc_test::ClType;
using tc_test::Fence;

using ReadKernel = void (*)(const void*, const void*, const void*, const void*, void*, void*, void*);
using PixelKernel = void (*)(const void*, const void*, void*);
using WriteKernel = void (*)(const void*, const void*, const void*);
using QueryKernel = void (*)(const void*, int*);

// One image type of the kernel language: its kernels (by result form f, i,
// ui; depth types only f), shape and sizes.
struct TypeCase {
  const char* name;
  ClType kind;
  bool depth;
  int dims;        // spatial coordinate lanes
  int layer_lane;  // lane of the array layer, -1 if none
  ReadKernel read[3];
  PixelKernel pixel[3];  // the 1D buffer's sampler-less reads (it has no sampled reads)
  WriteKernel write[3], rw_write[3];
  PixelKernel rw_read[3];
  QueryKernel query[3];  // read_only, write_only, read_write
};

#define TC_K3(P, T, Q) {P##T##_f##Q, P##T##_i##Q, P##T##_ui##Q}
#define TC_K1(P, T) {P##T##_f, nullptr, nullptr}
#define TC_Q(T) {query_##T##_read_only, query_##T##_write_only, query_##T##_read_write}
const TypeCase kTypes[] = {
    {"image1d", ClType::k1d, false, 1, -1, TC_K3(read_, image1d, ), {}, TC_K3(write_, image1d, ),
     TC_K3(rwwrite_, image1d, ), TC_K3(rwread_, image1d, ), TC_Q(image1d)},
    {"image1d_buffer", ClType::k1d_buffer, false, 1, -1, {}, TC_K3(read_, image1d_buffer, ),
     TC_K3(write_, image1d_buffer, ), TC_K3(rwwrite_, image1d_buffer, ), TC_K3(rwread_, image1d_buffer, ),
     TC_Q(image1d_buffer)},
    {"image1d_array", ClType::k1d_array, false, 1, 1, TC_K3(read_, image1d_array, ), {},
     TC_K3(write_, image1d_array, ), TC_K3(rwwrite_, image1d_array, ), TC_K3(rwread_, image1d_array, ),
     TC_Q(image1d_array)},
    {"image2d", ClType::k2d, false, 2, -1, TC_K3(read_, image2d, ), {}, TC_K3(write_, image2d, ),
     TC_K3(rwwrite_, image2d, ), TC_K3(rwread_, image2d, ), TC_Q(image2d)},
    {"image2d_array", ClType::k2d_array, false, 2, 2, TC_K3(read_, image2d_array, ), {},
     TC_K3(write_, image2d_array, ), TC_K3(rwwrite_, image2d_array, ), TC_K3(rwread_, image2d_array, ),
     TC_Q(image2d_array)},
    {"image3d", ClType::k3d, false, 3, -1, TC_K3(read_, image3d, ), {}, TC_K3(write_, image3d, ),
     TC_K3(rwwrite_, image3d, ), TC_K3(rwread_, image3d, ), TC_Q(image3d)},
    {"image2d_depth", ClType::k2d, true, 2, -1, TC_K1(read_, image2d_depth), {}, TC_K1(write_, image2d_depth),
     TC_K1(rwwrite_, image2d_depth), TC_K1(rwread_, image2d_depth), TC_Q(image2d_depth)},
    {"image2d_array_depth", ClType::k2d_array, true, 2, 2, TC_K1(read_, image2d_array_depth), {},
     TC_K1(write_, image2d_array_depth), TC_K1(rwwrite_, image2d_array_depth), TC_K1(rwread_, image2d_array_depth),
     TC_Q(image2d_array_depth)},
};

constexpr uint32_t kWidth = 7, kHeight = 5, kDepth = 3, kLayers = 4;

using Bits = std::array<uint32_t, 4>;

template <class V>
Bits bits_of(V v) {
  Bits b{};
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

struct Format {
  uint32_t order, type;
  texelcall_format_caps caps;
};

std::vector<Format> formats(bool depth) {
  std::vector<Format> out;
  for (size_t i = 0; i < texelcall_format_count(); ++i) {
    Format f;
    texelcall_format_at(i, &f.order, &f.type);
    texelcall_format_caps_of(f.order, f.type, &f.caps);
    if ((f.order == TEXELCALL_CL_DEPTH) == depth) out.push_back(f);
  }
  return out;
}

// The result form of a format's colours: 0 (f), 1 (i), 2 (ui).
int form_of(const Format& f) {
  return f.caps.result_type == TEXELCALL_RESULT_FLOAT ? 0 : f.caps.result_type == TEXELCALL_RESULT_INT ? 1 : 2;
}

ClImage make_image(const TypeCase& t, const Format& f, Fence fence) {
  return ClImage(f.order, f.type, t.kind, kWidth, kHeight, kDepth, kLayers, fence);
}

// Coordinates: in range, on the edges, just outside, far outside, and the
// values no image holds (NaN, infinities, huge, the int32 extremes); layers
// on the halves (ties to even), below 0, beyond the last, NaN.
std::vector<std::array<float, 4>> float_coords(uint32_t seed) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::array<float, 4>> c = {
      {0.0f, 0.0f, 0.0f, 0.0f},     {0.5f, 0.5f, 0.5f, 0.0f},    {1.0f, 1.0f, 1.0f, 1.0f},
      {0.999f, 0.999f, 0.999f, 3.0f}, {7.0f, 5.0f, 3.0f, 3.5f},  {6.5f, 4.5f, 2.5f, 2.5f},
      {-0.25f, -0.5f, -1.0f, -0.5f}, {-3.0f, 9.0f, 1.5f, 1.5f},  {nan, 0.5f, 0.5f, nan},
      {0.5f, nan, nan, 0.5f},        {inf, -inf, inf, inf},      {-inf, inf, -inf, -inf},
      {1e30f, -1e30f, 3e9f, 1e30f},  {-2147483648.0f, 2147483648.0f, 16777216.0f, 4294967296.0f},
      {-0.0f, -0.0f, -0.0f, -0.0f},  {0.5f, 0.25f, 0.75f, 4.5f}, {1.5f, 2.5f, -2.5f, 5.5f},
  };
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(-0.6f, 1.6f), texel(-3.0f, 10.0f), layer(-1.5f, 5.5f);
  for (int i = 0; i < 48; ++i) {
    const bool normalised = i % 2 == 0;
    auto u = [&] { return normalised ? unit(rng) : texel(rng); };
    const float x = u(), y = u(), z = u(), l = layer(rng);
    c.push_back({x, y, z, l});
  }
  return c;
}

std::vector<std::array<int, 4>> int_coords(uint32_t seed) {
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  std::vector<std::array<int, 4>> c = {
      {0, 0, 0, 0},   {6, 4, 2, 3},  {7, 5, 3, 4},    {-1, -1, -1, -1}, {3, 2, 1, 1},
      {lo, 0, 0, 0},  {0, lo, 0, lo}, {hi, hi, hi, hi}, {0, 0, hi, 2},   {100000, 3, 1, 0},
      {2, 100000, 2, 100000},
  };
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-3, 9);
  for (int i = 0; i < 40; ++i) c.push_back({d(rng), d(rng), d(rng), d(rng)});
  return c;
}

// ---- The direct leaf calls -----------------------------------------------------------------

using NearestTranslate = int4 (*)(float4, const ImageDescriptor*);
using LinearTranslate = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
template <class L>
using NearestRead = L (*)(int4, const ImageDescriptor*, const void*);
using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);
template <class L>
using Writer = void (*)(L, void*);

// The OpenCL C sampler value as the selection's sampler; false for values
// that are no sampler.
bool sampler_of(uint32_t v, texelcall_sampler* s) { return texelcall_decode_sampler(v, s) == TEXELCALL_OK; }

uint32_t dimension(const TypeCase& t) { return uint32_t(t.dims); }

// The data address of a float / int layer coordinate.
const void* layer_data(const ClImage& im, const TypeCase& t, float l) {
  if (t.layer_lane < 0) return im.pixels();
  return texelcall_array_layer_data(im.pixels(), l, kLayers, size_t(im.layer_pitch()));
}
const void* layer_data(const ClImage& im, const TypeCase& t, int l) {
  if (t.layer_lane < 0) return im.pixels();
  const int c = l < 0 ? 0 : l > int(kLayers) - 1 ? int(kLayers) - 1 : l;
  return im.pixels() + size_t(c) * im.layer_pitch();
}

template <class L>
Bits call_read(texelcall_fn read, int4 c, const ImageDescriptor* d, const void* data) {
  return bits_of(reinterpret_cast<NearestRead<L>>(read)(c, d, data));
}
Bits nearest_read(int form, texelcall_fn read, int4 c, const ImageDescriptor* d, const void* data) {
  return form == 0 ? call_read<float4>(read, c, d, data)
                   : form == 1 ? call_read<int4>(read, c, d, data) : call_read<uint4>(read, c, d, data);
}

// The selected callbacks of a sampler value; false for a value that is no
// sampler.
bool select_for(const TypeCase& t, const Format& f, uint32_t v, texelcall_callbacks* cb) {
  texelcall_sampler s;
  if (!sampler_of(v, &s)) return false;
  EXPECT_EQ(texelcall_select(f.order, f.type, dimension(t), s, 0, cb), 1);
  return true;
}
texelcall_callbacks clamp_callbacks(const TypeCase& t, const Format& f) {
  texelcall_callbacks cb;
  EXPECT_EQ(texelcall_select(f.order, f.type, dimension(t),
                             texelcall_sampler{TEXELCALL_CL_ADDRESS_CLAMP, 0, TEXELCALL_CL_FILTER_NEAREST}, 0, &cb),
            1);
  return cb;
}

// A sampled read at float coordinates: the selected translator and reader
// (no callbacks: the value is no sampler, and the stubs' zeros are read).
Bits direct_sampled(const ClImage& im, const TypeCase& t, const Format& f, uint32_t v,
                    const texelcall_callbacks* sel, std::array<float, 4> c) {
  if (!sel) return Bits{};
  const texelcall_callbacks& cb = *sel;
  const bool linear = (v & TEXELCALL_CLK_FILTER_LINEAR) != 0;
  const float4 coord{c[0], t.dims > 1 ? c[1] : 0.0f, t.dims > 2 ? c[2] : 0.0f, 0.0f};
  const void* data = layer_data(im, t, t.layer_lane < 0 ? 0.0f : c[size_t(t.layer_lane)]);
  const ImageDescriptor* d = im.descriptor();
  if (linear) {
    int4 c0, c1;
    const float4 frac = reinterpret_cast<LinearTranslate>(cb.translate_corners)(coord, d, &c0, &c1);
    return bits_of(reinterpret_cast<LinearRead>(cb.read)(c0, c1, frac, d, data));
  }
  const int4 ic = reinterpret_cast<NearestTranslate>(cb.translate)(coord, d);
  return nearest_read(form_of(f), cb.read, ic, d, data);
}

// A read at integer coordinates: the CLAMP reader (border colour outside),
// after clamping to the edge when `edge` is set.
Bits direct_at(const ClImage& im, const TypeCase& t, const Format& f, const texelcall_callbacks& cb,
               std::array<int, 4> c, bool edge) {
  const int last[3] = {int(kWidth) - 1, t.dims > 1 ? int(kHeight) - 1 : 0, t.dims > 2 ? int(kDepth) - 1 : 0};
  int4 ic{c[0], t.dims > 1 ? c[1] : 0, t.dims > 2 ? c[2] : 0, 0};
  if (edge)
    for (int k = 0; k < 3; ++k) ic[k] = ic[k] < 0 ? 0 : ic[k] > last[k] ? last[k] : ic[k];
  const void* data = layer_data(im, t, t.layer_lane < 0 ? 0 : c[size_t(t.layer_lane)]);
  return nearest_read(form_of(f), cb.read, ic, im.descriptor(), data);
}

// Result bytes of one read: 16, or 4 for depth images.
size_t result_bytes(const TypeCase& t) { return t.depth ? 4 : 16; }

Bits result_at(const std::vector<uint32_t>& buf, const TypeCase& t, size_t i) {
  Bits b{};
  std::memcpy(b.data(), buf.data() + i * (result_bytes(t) / 4), result_bytes(t));
  return b;
}
Bits depth_lane(const TypeCase& t, Bits b) { return t.depth ? Bits{b[0], 0, 0, 0} : b; }

std::string hex(const Bits& b) {
  char s[48];
  std::snprintf(s, sizeof s, "%08x %08x %08x %08x", b[0], b[1], b[2], b[3]);
  return s;
}

std::string format_name(const Format& f) {
  char s[32];
  std::snprintf(s, sizeof s, "%04x/%04x", f.order, f.type);
  return s;
}

// ---- Sampled reads, integer coordinates, sampler-less reads --------------------------------

// Every sampler value (the invalid bit patterns too) and every format of
// every sampled type: read_image{f,i,ui}(img, smp, float coords), the same
// with int coords, and the sampler-less read, each against the direct calls.
TEST(ClImages, ReadsMatchTheLeafCalls) {
  const auto fc = float_coords(11);
  const auto ic = int_coords(12);
  ASSERT_EQ(fc.size(), 65u);
  ASSERT_EQ(ic.size(), 51u);
  const size_t n = fc.size();
  std::vector<std::array<int, 4>> icn(n);
  for (size_t i = 0; i < n; ++i) icn[i] = ic[i % ic.size()];
  int checked = 0;
  for (const TypeCase& t : kTypes) {
    if (!t.read[0]) continue;
    const auto fmts = formats(t.depth);
    for (size_t fi = 0; fi < fmts.size(); ++fi) {
      const Format& f = fmts[fi];
      const int form = form_of(f);
      const ReadKernel kernel = t.read[t.depth ? 0 : form];
      ClImage im = make_image(t, f, fi % 2 ? Fence::kBefore : Fence::kAfter);
      ASSERT_EQ(im.status(), TEXELCALL_OK);
      im.randomise(uint32_t(fi * 31 + 7));
      std::vector<uint8_t> before(im.pixels(), im.pixels() + im.bytes());
      const texelcall_callbacks clamp = clamp_callbacks(t, f);
      for (uint32_t v = 0; v < TEXELCALL_SAMPLER_ROWS; ++v) {
        texelcall_callbacks sel;
        const bool valid = select_for(t, f, v, &sel);
        SCOPED_TRACE(testing::Message() << t.name << " format " << format_name(f) << " sampler 0x" << std::hex << v);
        std::vector<uint32_t> sampled(n * 4, 0xEEEEEEEEu), at(n * 4, 0xEEEEEEEEu), pixel(n * 4, 0xEEEEEEEEu);
        const void* smp = reinterpret_cast<const void*>(uintptr_t(v));
        const int rc = texelcall::launch(
            texelcall::ndrange(n),
            [&] { kernel(im.descriptor(), smp, fc.data(), icn.data(), sampled.data(), at.data(), pixel.data()); }, 3);
        ASSERT_EQ(rc, TEXELCALL_LAUNCH_OK);
        const bool edge = (v & 0x0E) == 0x02;
        for (size_t i = 0; i < n; ++i) {
          const Bits want_s = depth_lane(t, direct_sampled(im, t, f, v, valid ? &sel : nullptr, fc[i]));
          const Bits want_a = depth_lane(t, direct_at(im, t, f, clamp, icn[i], edge));
          const Bits want_p = depth_lane(t, direct_at(im, t, f, clamp, icn[i], false));
          ASSERT_EQ(hex(result_at(sampled, t, i)), hex(want_s))
              << "float coords (" << fc[i][0] << ", " << fc[i][1] << ", " << fc[i][2] << ", " << fc[i][3] << ")";
          ASSERT_EQ(hex(result_at(at, t, i)), hex(want_a))
              << "int coords (" << icn[i][0] << ", " << icn[i][1] << ", " << icn[i][2] << ", " << icn[i][3] << ")";
          ASSERT_EQ(hex(result_at(pixel, t, i)), hex(want_p))
              << "sampler-less, int coords (" << icn[i][0] << ", " << icn[i][1] << ", " << icn[i][2] << ", "
              << icn[i][3] << ")";
          ++checked;
        }
      }
      ASSERT_TRUE(im.guard_intact());
      ASSERT_EQ(std::memcmp(before.data(), im.pixels(), im.bytes()), 0) << "a read changed the image";
    }
  }
  EXPECT_GT(checked, 100000);
}

// Sampler-less reads of the 1D buffer (read_only) and of every type
// (read_write, OpenCL C 2.0): the CLAMP reader, the border colour outside.
TEST(ClImages, SamplerlessReadsMatchTheClampReader) {
  const auto ic = int_coords(21);
  const size_t n = ic.size();
  for (const TypeCase& t : kTypes) {
    const auto fmts = formats(t.depth);
    for (size_t fi = 0; fi < fmts.size(); ++fi) {
      const Format& f = fmts[fi];
      const int form = t.depth ? 0 : form_of(f);
      ClImage im = make_image(t, f, fi % 2 ? Fence::kAfter : Fence::kBefore);
      ASSERT_EQ(im.status(), TEXELCALL_OK);
      im.randomise(uint32_t(fi * 17 + 3));
      const texelcall_callbacks clamp = clamp_callbacks(t, f);
      for (const PixelKernel kernel : {t.pixel[form], t.rw_read[form]}) {
        if (!kernel) continue;
        SCOPED_TRACE(testing::Message() << t.name << " format " << format_name(f)
                                        << (kernel == t.rw_read[form] ? " read_write" : " read_only"));
        std::vector<uint32_t> out(n * 4, 0xEEEEEEEEu);
        ASSERT_EQ(texelcall::launch(texelcall::ndrange(n), [&] { kernel(im.descriptor(), ic.data(), out.data()); }, 2),
                  TEXELCALL_LAUNCH_OK);
        for (size_t i = 0; i < n; ++i)
          ASSERT_EQ(hex(result_at(out, t, i)), hex(depth_lane(t, direct_at(im, t, f, clamp, ic[i], false))))
              << "int coords (" << ic[i][0] << ", " << ic[i][1] << ", " << ic[i][2] << ", " << ic[i][3] << ")";
      }
      ASSERT_TRUE(im.guard_intact());
    }
  }
}

// ---- Writes ---------------------------------------------------------------------------------

// Colours that cover the encoders' edges: NaN, infinities, out of range,
// halves, negative zero; integers of every magnitude.
std::vector<Bits> colours(int form, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.5f, 255.5f, 65504.0f, 1e30f, -1e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1e-40f, 0.21586f, 0.7354f};
  std::uniform_real_distribution<float> u(-0.25f, 1.25f);
  std::vector<Bits> out(n);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      if (form == 0) {
        const float x = rng() % 3 == 0 ? specials[rng() % (sizeof specials / sizeof specials[0])] : u(rng);
        std::memcpy(&out[i][size_t(k)], &x, 4);
      } else {
        out[i][size_t(k)] = uint32_t(rng()) >> (rng() % 32);
        if (rng() % 2) out[i][size_t(k)] = ~out[i][size_t(k)];
      }
    }
  return out;
}

// Write coordinates: every pixel of the image once, in a shuffled order, and
// among them coordinates outside the image and the layer range.
std::vector<std::array<int, 4>> write_coords(const TypeCase& t, uint32_t seed) {
  std::vector<std::array<int, 4>> c;
  const int h = t.dims > 1 ? int(kHeight) : 1, dz = t.dims > 2 ? int(kDepth) : 1;
  const int layers = t.layer_lane < 0 ? 1 : int(kLayers);
  for (int l = 0; l < layers; ++l)
    for (int z = 0; z < dz; ++z)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < int(kWidth); ++x) {
          std::array<int, 4> p{x, y, z, 0};
          if (t.layer_lane >= 0) p[size_t(t.layer_lane)] = l;
          c.push_back(p);
        }
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const std::array<int, 4> outside[] = {
      {-1, 0, 0, 0}, {int(kWidth), 0, 0, 0}, {0, -1, 0, -1}, {0, int(kHeight), 0, int(kLayers)},
      {0, 0, -1, 0}, {0, 0, int(kDepth), 0}, {0, 0, int(kLayers), 0}, {0, int(kLayers), 0, 0},
      {lo, lo, lo, lo}, {hi, hi, hi, hi}, {0, 0, 0, lo}, {0, 0, lo, 0}, {0, lo, 0, 0}, {1 << 20, 1, 1, 1},
  };
  for (const auto& o : outside) {
    // Keep only coordinates that really lie outside for this type.
    const bool in = uint32_t(o[0]) < kWidth && (t.dims < 2 || uint32_t(o[1]) < kHeight) &&
                    (t.dims < 3 || uint32_t(o[2]) < kDepth) &&
                    (t.layer_lane < 0 || uint32_t(o[size_t(t.layer_lane)]) < kLayers);
    if (!in) c.push_back(o);
  }
  std::mt19937 rng(seed);
  std::shuffle(c.begin(), c.end(), rng);
  return c;
}

template <class L>
void call_write(texelcall_fn w, const Bits& colour, void* dst) {
  L v;
  std::memcpy(&v, colour.data(), 16);
  reinterpret_cast<Writer<L>>(w)(v, dst);
}

// What a float colour of a normalised format stores: OpenCL C converts as
// convert_uchar_sat_rte and the like do, which give NaN lanes 0; the leaf
// writer saturates NaN to the largest code, so the built-in zeroes them
// first. Other formats store the colour as given.
bool normalised(const Format& f) {
  return f.type == TEXELCALL_CL_UNORM_INT8 || f.type == TEXELCALL_CL_UNORM_INT16 || f.type == TEXELCALL_CL_SNORM_INT8 ||
         f.type == TEXELCALL_CL_SNORM_INT16;
}
Bits written_colour(const Format& f, int form, Bits c) {
  if (form != 0 || !normalised(f)) return c;
  for (uint32_t& lane : c)
    if ((lane & 0x7F800000u) == 0x7F800000u && (lane & 0x007FFFFFu)) lane = 0;
  return c;
}

// Every writable format of every type, through write_only (1.2; 3D writes
// also 2.0's) and read_write (2.0) images: the image equals the one written
// pixel by pixel through the format's writer; writes outside are dropped.
TEST(ClImages, WritesMatchTheWriters) {
  int checked = 0;
  for (const TypeCase& t : kTypes) {
    const auto fmts = formats(t.depth);
    const auto coords = write_coords(t, 5);
    for (size_t fi = 0; fi < fmts.size(); ++fi) {
      const Format& f = fmts[fi];
      if (!f.caps.writable) continue;
      const int form = t.depth ? 0 : form_of(f);
      std::vector<Bits> cs = colours(t.depth ? 0 : form, coords.size(), uint32_t(fi + 100));
      std::vector<uint32_t> packed(coords.size() * result_bytes(t) / 4);
      for (size_t i = 0; i < coords.size(); ++i)
        std::memcpy(packed.data() + i * result_bytes(t) / 4, cs[i].data(), result_bytes(t));
      texelcall_callbacks cb;
      ASSERT_EQ(texelcall_select(f.order, f.type, dimension(t),
                                 texelcall_sampler{TEXELCALL_CL_ADDRESS_NONE, 0, TEXELCALL_CL_FILTER_NEAREST}, 0, &cb),
                1);
      std::vector<WriteKernel> kernels = {t.write[form], t.rw_write[form]};
      if (t.kind == ClType::k3d) kernels.push_back(form == 0 ? wowrite_image3d_f : form == 1 ? wowrite_image3d_i
                                                                                             : wowrite_image3d_ui);
      for (size_t ki = 0; ki < kernels.size(); ++ki) {
        SCOPED_TRACE(testing::Message() << t.name << " format " << format_name(f) << " kernel " << ki);
        ClImage im = make_image(t, f, (fi + ki) % 2 ? Fence::kBefore : Fence::kAfter);
        ASSERT_EQ(im.status(), TEXELCALL_OK);
        ClImage ref = make_image(t, f, Fence::kAfter);
        ASSERT_EQ(ref.status(), TEXELCALL_OK);
        im.randomise(uint32_t(fi));
        ref.randomise(uint32_t(fi));
        ASSERT_EQ(texelcall::launch(texelcall::ndrange(coords.size()),
                                    [&] { kernels[ki](im.descriptor(), coords.data(), packed.data()); }, 4),
                  TEXELCALL_LAUNCH_OK);
        for (size_t i = 0; i < coords.size(); ++i) {
          const auto& c = coords[i];
          const int y = t.dims > 1 ? c[1] : 0, z = t.dims > 2 ? c[2] : 0;
          const int l = t.layer_lane < 0 ? 0 : c[size_t(t.layer_lane)];
          if (uint32_t(c[0]) >= kWidth || (t.dims > 1 && uint32_t(y) >= kHeight) ||
              (t.dims > 2 && uint32_t(z) >= kDepth) || (t.layer_lane >= 0 && uint32_t(l) >= kLayers))
            continue;
          const ImageDescriptor* d = ref.descriptor();
          uint8_t* dst = ref.pixels() + size_t(l) * ref.layer_pitch() + size_t(c[0]) * d->pitch[0] +
                         size_t(y) * d->pitch[1] + size_t(z) * d->pitch[2];
          const Bits colour = written_colour(f, form, t.depth ? Bits{cs[i][0], 0, 0, 0} : cs[i]);
          if (form == 0) call_write<float4>(cb.write, colour, dst);
          else if (form == 1) call_write<int4>(cb.write, colour, dst);
          else call_write<uint4>(cb.write, colour, dst);
        }
        ASSERT_TRUE(im.guard_intact()) << "a write outside the image";
        for (size_t b = 0; b < im.bytes(); ++b)
          ASSERT_EQ(im.pixels()[b], ref.pixels()[b]) << "byte " << b;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 150);
}

// write_imagef of NaN into every normalised format, through every image type
// and both write accesses: quiet, signalling and negative NaN lanes store 0,
// beside ordinary lanes that store what the writer makes of them. The writer
// alone stores another code for NaN, so the built-in's rule shows.
TEST(ClImages, WriteOfNanIntoANormalisedFormatStoresZero) {
  const uint32_t nans[] = {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FFFFFFFu, 0xFFBFFFFFu};
  const float ordinary[] = {0.25f, -0.5f, 1.0f, 0.75f};
  int checked = 0;
  for (const TypeCase& t : kTypes)
    for (const Format& f : formats(t.depth)) {
      if (!normalised(f)) continue;
      // Lane k of colour i is NaN when bit k of i is set: every mix of NaN and
      // ordinary lanes, each NaN payload in turn.
      std::vector<Bits> cs;
      for (uint32_t i = 1; i < 16; ++i) {
        Bits c;
        for (int k = 0; k < 4; ++k) {
          std::memcpy(&c[size_t(k)], &ordinary[k], 4);
          if (i >> k & 1) c[size_t(k)] = nans[(i + uint32_t(k)) % 5];
        }
        cs.push_back(t.depth ? Bits{c[0], 0, 0, 0} : c);
      }
      texelcall_callbacks cb;
      ASSERT_EQ(texelcall_select(f.order, f.type, dimension(t),
                                 texelcall_sampler{TEXELCALL_CL_ADDRESS_NONE, 0, TEXELCALL_CL_FILTER_NEAREST}, 0, &cb),
                1);
      const std::array<int, 4> origin{0, 0, 0, 0};
      for (WriteKernel kernel : {t.write[0], t.rw_write[0]}) {
        SCOPED_TRACE(testing::Message() << t.name << " format " << format_name(f));
        ClImage im = make_image(t, f, Fence::kAfter);
        ASSERT_EQ(im.status(), TEXELCALL_OK);
        const size_t px = im.descriptor()->pitch[0];
        int differs = 0;
        for (size_t i = 0; i < cs.size(); ++i) {
          // Outside a launch the kernel is work-item 0: it writes colour i at the origin.
          kernel(im.descriptor(), origin.data(), cs[i].data());
          alignas(16) uint8_t want[16] = {}, raw[16] = {};
          call_write<float4>(cb.write, written_colour(f, 0, cs[i]), want);
          call_write<float4>(cb.write, cs[i], raw);
          EXPECT_EQ(std::memcmp(im.pixels(), want, px), 0) << "colour " << i;
          differs += std::memcmp(raw, want, px) != 0;
        }
        if (!t.depth && (f.type == TEXELCALL_CL_UNORM_INT8 || f.type == TEXELCALL_CL_UNORM_INT16)) {
          EXPECT_GT(differs, 0) << "the writer alone stores what the built-in stores for every NaN";
        }
        ++checked;
      }
    }
  EXPECT_EQ(checked, 2 * (6 * 21 + 2 * 1));  // 21 normalised colour formats, DEPTH_UNORM_INT16
}

// ---- Semantics the comparisons alone do not show ---------------------------------------------

// The layer of a float coordinate is rounded to nearest even and clamped:
// each layer of a 2D array and a 1D array holds its own index.
TEST(ClImages, ArrayLayersRoundToNearestEvenAndClamp) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> cases[] = {
      {0.0f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {2.4999998f, 2}, {2.5000002f, 3}, {3.5f, 3}, {-0.5f, 0},
      {-0.7f, 0}, {-1e30f, 0}, {7.0f, 3}, {1e30f, 3}, {inf, 3}, {-inf, 0}, {nan, 0}, {-0.0f, 0}, {0.50000006f, 1},
  };
  const Format f{TEXELCALL_CL_R, TEXELCALL_CL_FLOAT, {}};
  for (const TypeCase* t : {&kTypes[2], &kTypes[4]}) {
    ClImage im = make_image(*t, f, Fence::kAfter);
    ASSERT_EQ(im.status(), TEXELCALL_OK);
    for (size_t b = 0; b < im.bytes(); b += 4) {
      const float v = float(b / im.layer_pitch());
      std::memcpy(im.pixels() + b, &v, 4);
    }
    const size_t n = sizeof cases / sizeof cases[0];
    std::vector<std::array<float, 4>> fc(n);
    std::vector<std::array<int, 4>> ic(n);
    for (size_t i = 0; i < n; ++i) {
      fc[i] = {0.5f, 0.5f, 0.5f, 0.5f};
      fc[i][size_t(t->layer_lane)] = cases[i].first;
      ic[i] = {0, 0, 0, 0};
    }
    std::vector<float> sampled(n * 4), at(n * 4), pixel(n * 4);
    const void* smp = reinterpret_cast<const void*>(uintptr_t(0x12));  // unnormalised, CLAMP_TO_EDGE, nearest
    texelcall::launch(texelcall::ndrange(n), [&] {
      t->read[0](im.descriptor(), smp, fc.data(), ic.data(), sampled.data(), at.data(), pixel.data());
    }, 2);
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(sampled[i * 4], cases[i].second) << t->name << " layer coordinate " << cases[i].first;
  }
}

// sRGB images decode on reads and encode on writes: sRGB byte 0x80 is the
// linear 0.21586, and writing that value stores 0x80 again.
TEST(ClImages, SrgbDecodesOnReadsAndEncodesOnWrites) {
  const Format f{TEXELCALL_CL_sRGBA, TEXELCALL_CL_UNORM_INT8, {}};
  const TypeCase& t = kTypes[3];  // image2d
  ClImage im = make_image(t, f, Fence::kAfter);
  ASSERT_EQ(im.status(), TEXELCALL_OK);
  std::memset(im.pixels(), 0x80, im.bytes());
  const std::array<int, 4> at0{2, 3, 0, 0};
  std::vector<float> out(4);
  texelcall::launch(texelcall::ndrange(1), [&] { t.rw_read[0](im.descriptor(), &at0, out.data()); }, 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[size_t(k)], 0.21586f, 1e-4f) << k;
  EXPECT_EQ(out[3], 128.0f / 255.0f);  // alpha is linear
  const float colour[4] = {0.21586f, 0.21586f, 0.21586f, 128.0f / 255.0f};
  std::memset(im.pixels(), 0, im.bytes());
  texelcall::launch(texelcall::ndrange(1), [&] { t.write[0](im.descriptor(), &at0, colour); }, 1);
  const uint8_t* p = im.pixels() + 3 * im.descriptor()->pitch[1] + 2 * 4;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], 0x80) << k;
}

// The queries of every type and access qualifier: sizes, and the channel
// data type and order as OpenCL C's CLK_* values.
TEST(ClImages, QueriesReturnSizesAndClkValues) {
  const std::pair<uint32_t, uint32_t> colour[] = {{TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8},
                                                  {TEXELCALL_CL_sBGRA, TEXELCALL_CL_UNORM_INT8},
                                                  {TEXELCALL_CL_LUMINANCE, TEXELCALL_CL_HALF_FLOAT},
                                                  {TEXELCALL_CL_RG, TEXELCALL_CL_SIGNED_INT32}};
  const std::pair<uint32_t, uint32_t> depth[] = {{TEXELCALL_CL_DEPTH, TEXELCALL_CL_FLOAT},
                                                 {TEXELCALL_CL_DEPTH, TEXELCALL_CL_UNORM_INT16}};
  for (const TypeCase& t : kTypes) {
    const bool has_h = t.dims > 1, has_d = t.dims > 2, array = t.layer_lane >= 0;
    for (const auto& [order, type] : t.depth ? std::vector<std::pair<uint32_t, uint32_t>>(std::begin(depth), std::end(depth))
                                             : std::vector<std::pair<uint32_t, uint32_t>>(std::begin(colour), std::end(colour))) {
      const Format f{order, type, {}};
      ClImage im = make_image(t, f, Fence::kAfter);
      ASSERT_EQ(im.status(), TEXELCALL_OK);
      for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(testing::Message() << t.name << " format " << format_name(f) << " access " << a);
        int out[10];
        std::memset(out, 0x55, sizeof out);
        texelcall::launch(texelcall::ndrange(1), [&] { t.query[a](im.descriptor(), out); }, 1);
        const int want[10] = {int(kWidth),
                              has_h ? int(kHeight) : -1,
                              has_d ? int(kDepth) : -1,
                              has_h ? int(kWidth) : -1,
                              has_h ? int(kHeight) : -1,
                              has_d ? int(kDepth) : -1,
                              has_d ? 0 : -1,
                              array ? int(kLayers) : -1,
                              int(type),
                              int(order)};
        for (int k = 0; k < 10; ++k) EXPECT_EQ(out[k], want[k]) << "query " << k;
      }
    }
  }
  // The CLK_* spelling of a few of them, as opencl-c.h defines them.
  EXPECT_EQ(TEXELCALL_CL_UNORM_INT8, 0x10D2);
  EXPECT_EQ(TEXELCALL_CL_sBGRA, 0x10C2);
  EXPECT_EQ(TEXELCALL_CL_DEPTH, 0x10BD);
}

// ---- The README's worked example, and the same kernel on 8 threads -----------------------------

struct ScaleArgs {
  const ImageDescriptor* src;
  const ImageDescriptor* dst;
};
void scale_item(void* ctx) {
  const ScaleArgs* a = static_cast<const ScaleArgs*>(ctx);
  scale(a->src, a->dst);
}

// The example kernel scales a 256 x 256 RGBA_UNORM_INT8 image to 300 x 200
// by linear filtering; its result equals the direct translator, reader and
// writer calls, pixel by pixel, on 8 threads (also under ThreadSanitizer).
TEST(Concurrency, ExampleKernelOnEightThreads) {
  const Format f{TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, {}};
  ClImage src(f.order, f.type, ClType::k2d, 256, 256);
  ASSERT_EQ(src.status(), TEXELCALL_OK);
  ClImage dst(f.order, f.type, ClType::k2d, 300, 200);
  ASSERT_EQ(dst.status(), TEXELCALL_OK);
  src.randomise(99);
  std::memset(dst.pixels(), 0, dst.bytes());
  ScaleArgs args{src.descriptor(), dst.descriptor()};
  texelcall_ndrange range = texelcall::ndrange(300, 200);
  range.local_size[0] = 16;
  range.local_size[1] = 8;
  ASSERT_EQ(texelcall_launch(&range, scale_item, &args, 8), TEXELCALL_LAUNCH_OK);

  texelcall_callbacks cb;
  ASSERT_EQ(texelcall_select(f.order, f.type, 2,
                             texelcall_sampler{TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR}, 0, &cb),
            1);
  std::vector<uint8_t> want(dst.bytes(), 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const float4 c{(float(x) + 0.5f) / 300.0f, (float(y) + 0.5f) / 200.0f, 0.0f, 0.0f};
      int4 c0, c1;
      const float4 frac = reinterpret_cast<LinearTranslate>(cb.translate_corners)(c, src.descriptor(), &c0, &c1);
      const float4 p = reinterpret_cast<LinearRead>(cb.read)(c0, c1, frac, src.descriptor(), src.pixels());
      reinterpret_cast<Writer<float4>>(cb.write)(p, want.data() + size_t(y) * dst.descriptor()->pitch[1] + size_t(x) * 4);
    }
  ASSERT_EQ(std::memcmp(want.data(), dst.pixels(), dst.bytes()), 0);
  EXPECT_TRUE(dst.guard_intact());
}


// README's worked example is the kernel this test compiles: the code block
// after "### A worked example" equals tests/kernels/example.cl but for the
// file's opening comment.
TEST(ClImages, ReadmeExampleIsTheTestedKernel) {
  const std::string here = __FILE__;
  const std::string root = here.substr(0, here.rfind("/tests/"));
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string readme = read(root + "/README.md"), kernel = read(root + "/tests/kernels/example.cl");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(kernel.empty());
  const size_t section = readme.find("### A worked example");
  ASSERT_NE(section, std::string::npos);
  const size_t open = readme.find("```c\n", section);
  ASSERT_NE(open, std::string::npos);
  const size_t close = readme.find("```", open + 5);
  ASSERT_NE(close, std::string::npos);
  const std::string block = readme.substr(open + 5, close - open - 5);
  std::string code;  // the kernel file without its leading // lines
  std::istringstream lines(kernel);
  std::string line;
  bool leading = true;
  while (std::getline(lines, line)) {
    if (leading && line.rfind("//", 0) == 0) continue;
    leading = false;
    code += line + "\n";
  }
  EXPECT_EQ(block, code);
}

}  // namespace
