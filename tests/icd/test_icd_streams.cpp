// Sampled reads through the OpenCL API, the way the image streams of a
// conformance run check them: for every image type that takes samplers and
// every format the platform lists for it, the host writes random bits
// (NaN, infinities and denormals among them for float and half), a kernel
// reads with every sampler the pairing allows at chosen coordinates (edges,
// pixel boundaries, out of range, array layers under normalised
// coordinates) and the lanes are compared against a host reference written
// from OpenCL's addressing and filtering rules: nearest reads bit for bit,
// linear reads within the filtering tolerance and bit for bit against the
// library's own linear read of the layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "conform.h"
#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

using namespace tc_conform;
using tc_test::bitsf;
using tc_test::fbits;
using tc_test::Px;

namespace {

struct Sampler {
  cl_bool normalized;
  cl_addressing_mode addressing;
  cl_filter_mode filter;
  std::string name() const {
    const char* a = addressing == CL_ADDRESS_NONE            ? "NONE"
                    : addressing == CL_ADDRESS_CLAMP_TO_EDGE ? "CLAMP_TO_EDGE"
                    : addressing == CL_ADDRESS_CLAMP         ? "CLAMP"
                    : addressing == CL_ADDRESS_REPEAT        ? "REPEAT"
                                                             : "MIRRORED_REPEAT";
    return std::string(a) + (normalized ? " normalised " : " ") + (filter == CL_FILTER_LINEAR ? "linear" : "nearest");
  }
};

// Every sampler OpenCL defines reads for: REPEAT and MIRRORED_REPEAT only
// with normalised coordinates.
std::vector<Sampler> samplers() {
  std::vector<Sampler> v;
  for (cl_filter_mode f : {CL_FILTER_NEAREST, CL_FILTER_LINEAR})
    for (cl_bool n : {CL_FALSE, CL_TRUE})
      for (cl_addressing_mode a :
           {CL_ADDRESS_NONE, CL_ADDRESS_CLAMP_TO_EDGE, CL_ADDRESS_CLAMP, CL_ADDRESS_REPEAT, CL_ADDRESS_MIRRORED_REPEAT})
        if (n || (a != CL_ADDRESS_REPEAT && a != CL_ADDRESS_MIRRORED_REPEAT)) v.push_back({n, a, f});
  return v;
}

// ---- The reference: OpenCL's addressing and filtering rules -----------------

// Nearest: the pixel index along one axis of size n for coordinate s, or
// -1 / n when the address is outside (CLAMP, NONE).
long nearest_index(const Sampler& sm, float s, long n) {
  const float w = float(n);
  switch (sm.addressing) {
    case CL_ADDRESS_REPEAT: {
      const float u = (s - std::floor(s)) * w;
      long i = long(std::floor(u));
      if (i > n - 1) i -= n;
      return i;
    }
    case CL_ADDRESS_MIRRORED_REPEAT: {
      float t = 2.0f * std::rint(0.5f * s);
      t = std::fabs(s - t);
      const float u = t * w;
      return std::min(long(std::floor(u)), n - 1);
    }
    default: {
      const float u = sm.normalized ? s * w : s;
      const float f = std::floor(u);
      if (sm.addressing == CL_ADDRESS_CLAMP_TO_EDGE) return f < 0 ? 0 : f > w - 1 ? n - 1 : long(f);
      return f < 0 ? -1 : f > w - 1 ? n : long(f);
    }
  }
}

// Linear: the two indices and the weight of the second along one axis.
struct Pair {
  long i0, i1;
  float a;
};
float frac_of(float x) { return x - std::floor(x); }
Pair linear_pair(const Sampler& sm, float s, long n) {
  const float w = float(n);
  switch (sm.addressing) {
    case CL_ADDRESS_REPEAT: {
      const float u = (s - std::floor(s)) * w;
      long i0 = long(std::floor(u - 0.5f)), i1 = i0 + 1;
      if (i0 < 0) i0 += n;
      if (i1 > n - 1) i1 -= n;
      return {i0, i1, frac_of(u - 0.5f)};
    }
    case CL_ADDRESS_MIRRORED_REPEAT: {
      float t = 2.0f * std::rint(0.5f * s);
      t = std::fabs(s - t);
      const float u = t * w;
      const long i0 = std::max(long(std::floor(u - 0.5f)), 0L), i1 = std::min(long(std::floor(u - 0.5f)) + 1, n - 1);
      return {i0, i1, frac_of(u - 0.5f)};
    }
    default: {
      const float u = sm.normalized ? s * w : s;
      long i0 = long(std::floor(u - 0.5f)), i1 = i0 + 1;
      if (sm.addressing == CL_ADDRESS_CLAMP_TO_EDGE) {
        i0 = std::min(std::max(i0, 0L), n - 1);
        i1 = std::min(std::max(i1, 0L), n - 1);
      }
      return {i0, i1, frac_of(u - 0.5f)};
    }
  }
}

// The layer of an array coordinate: clamp(rint(layer), 0, layers - 1),
// never normalised.
long layer_index(float l, long layers) {
  const float r = std::rint(l);
  return r < 0 ? 0 : r > float(layers - 1) ? layers - 1 : long(r);
}

// The image as the reference sees it: decoded texels of the codec model.
struct Texels {
  const tc_test::ClFormat* f;
  const std::vector<unsigned char>* bytes;
  long w, h, d;  // spatial sizes (1 where the type lacks the axis)
  long layers;   // 1 where not an array
  bool inside(long x, long y, long z) const { return x >= 0 && x < w && y >= 0 && y < h && z >= 0 && z < d; }
  // The decoded texel, or the border colour outside.
  Px at(long x, long y, long z, long layer) const {
    if (!inside(x, y, z)) return tc_test::border_of(f->order, f->type);
    const size_t px = tc_test::pixel_bytes_of(*f);
    const size_t i = size_t(((layer * d + z) * h + y) * w + x);
    return tc_test::decode_pixel(f->order, f->type, bytes->data() + i * px);
  }
};

// A float reference of four lanes, with whether each lane can be compared.
struct Reference {
  double v[4];
  bool defined[4];
};

bool finite_lanes(const Px& p) {
  for (uint32_t x : p.v)
    if (!std::isfinite(bitsf(x))) return false;
  return true;
}

// The library's own sampled read of one layer (its functions as the
// selection pairs them, on a descriptor of the layer's pixels): what the
// platform must give bit for bit, since the platform samples through them.
class LibraryRead {
 public:
  LibraryRead(const tc_test::ClFormat& f, int dims, const Sampler& sm, long w, long h, long d,
              const unsigned char* data)
      : data_(data) {
    static const uint32_t type[] = {0, TEXELCALL_CL_MEM_OBJECT_IMAGE1D, TEXELCALL_CL_MEM_OBJECT_IMAGE2D,
                                    TEXELCALL_CL_MEM_OBJECT_IMAGE3D};
    texelcall_image_desc desc = {};
    desc.channel_order = f.cl_order;
    desc.channel_type = f.cl_type;
    desc.image_type = type[dims];
    desc.width = size_t(w);
    desc.height = size_t(h);
    desc.depth = size_t(d);
    desc.data = const_cast<unsigned char*>(data);
    ok_ = texelcall_image_init(&image_, &desc) == TEXELCALL_OK &&
          texelcall_select(f.cl_order, f.cl_type, uint32_t(dims), {sm.addressing, sm.normalized, sm.filter}, 0,
                           &callbacks_);
  }
  bool ok() const { return ok_; }
  Px linear(float x, float y, float z) const {
    using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
    using Read = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);
    int4 c0, c1;
    const float4 frac =
        reinterpret_cast<Corners>(callbacks_.translate_corners)(float4{x, y, z, 0.0f}, &image_, &c0, &c1);
    return tc_test::to_px(reinterpret_cast<Read>(callbacks_.read)(c0, c1, frac, &image_, data_));
  }

 private:
  ImageDescriptor image_ = {};
  texelcall_callbacks callbacks_ = {};
  const unsigned char* data_;
  bool ok_ = false;
};

// Lanes equal bit for bit, a NaN matching any NaN (a float's NaN payload
// is the format's, a half's is widened).
bool same_lanes(const Px& a, const Px& b, int lanes, bool integer) {
  for (int l = 0; l < lanes; ++l)
    if (a.v[l] != b.v[l] && (integer || !std::isnan(bitsf(a.v[l])) || !std::isnan(bitsf(b.v[l])))) return false;
  return true;
}

// ---- The test -------------------------------------------------------------

struct Failure {
  std::string where;
  int count = 0;
  std::string first;
};

class Streams : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.ok()); }
  Session s{tc_icd_test::texelcall_platform()};
};

// Coordinates along one axis of n pixels: pixel boundaries and centres,
// the edges and beyond, and random positions, in pixels (unnormalised).
std::vector<float> axis_points(long n, uint32_t& seed, size_t count) {
  std::vector<float> v;
  for (long i = -2; i <= n + 2; ++i) {
    v.push_back(float(i));
    v.push_back(float(i) + 0.5f);
    v.push_back(std::nextafter(float(i), -1e9f));
  }
  for (float x : {1e-7f, -1e-7f, -1e6f, 1e6f, float(n) * 3.25f, -float(n) * 2.75f}) v.push_back(x);
  while (v.size() < count) v.push_back((float(next_random(seed) >> 8) / 16777216.0f) * 3.0f * float(n) - float(n));
  return v;
}

std::vector<float> layer_points(long layers, uint32_t& seed, size_t count) {
  std::vector<float> v = {-3.0f,
                          -0.5f,
                          -0.49f,
                          0.0f,
                          0.49f,
                          0.5f,
                          0.51f,
                          1.5f,
                          2.5f,
                          float(layers) - 1.5f,
                          float(layers) - 0.5f,
                          float(layers) - 0.49f,
                          float(layers),
                          float(layers) + 7.0f};
  while (v.size() < count) v.push_back((float(next_random(seed) >> 8) / 16777216.0f) * float(layers + 2) - 1.0f);
  return v;
}

TEST_F(Streams, EverySamplerOnEveryListedFormatAndType) {
  Programs programs(s, read_kernels());
  ASSERT_TRUE(programs.ok()) << programs.log();
  const size_t n_coords = 1536;
  std::map<std::string, Failure> failures;
  size_t cases = 0;
  for (const Type& t : types()) {
    if (!t.sampled || t.from_buffer) continue;
    const std::vector<cl_image_format> formats = listed_formats(s.context, CL_MEM_READ_ONLY, t.type);
    for (const cl_image_format& cf : formats) {
      const tc_test::ClFormat f = format_of(cf);
      const size_t px = tc_test::pixel_bytes_of(f);
      const long w = long(t.w), h = t.h ? long(t.h) : 1, d = t.d ? long(t.d) : 1,
                 layers = t.layers ? long(t.layers) : 1;
      uint32_t seed = 0x9E3779B9u ^ uint32_t(f.cl_order * 31 + f.cl_type) ^ uint32_t(t.type << 4);
      const bool is_float = f.type == "FLOAT" || f.type == "HALF_FLOAT";
      // Nearest reads see random bits; linear reads see moderate values (and
      // some denormals), since a blend of random exponents says nothing.
      std::vector<unsigned char> bits(size_t(w * h * d * layers) * px), moderate;
      for (auto& b : bits) b = static_cast<unsigned char>(next_random(seed));
      moderate = bits;
      if (is_float) {
        const size_t channels = px / tc_test::channel_bytes_of(f.type);
        for (size_t i = 0; i < size_t(w * h * d * layers) * channels; ++i) {
          const uint32_t r = next_random(seed);
          float v = (float(r >> 8) / 16777216.0f) * 8.0f - 4.0f;
          if ((r & 63) == 0) v = bitsf(r & 0x807FFFFFu);  // a float denormal
          if (f.type == "FLOAT") {
            std::memcpy(moderate.data() + i * 4, &v, 4);
          } else {
            uint16_t hv = uint16_t(tc_test::encode_half(v));
            if ((r & 63) == 1) hv = uint16_t(r & 0x83FF);  // a half denormal
            std::memcpy(moderate.data() + i * 2, &hv, 2);
          }
        }
      }
      // Some exact extreme values among the random bits of float formats.
      if (f.type == "FLOAT") {
        const uint32_t extreme[] = {0x7F800000u, 0xFF800000u, 0x7FC00001u, 0x00000001u, 0x807FFFFFu, 0x80000000u};
        for (size_t i = 0; i < 6; ++i) std::memcpy(bits.data() + (i * 7 % (bits.size() / 4)) * 4, &extreme[i], 4);
      }

      // Coordinates in pixels; normalised samplers get them divided by the size.
      std::vector<float> xs = axis_points(w, seed, n_coords), ys = axis_points(h, seed, n_coords),
                         zs = axis_points(d, seed, n_coords), ls = layer_points(layers, seed, n_coords);
      std::vector<cl_float4> pix(n_coords);
      for (size_t i = 0; i < n_coords; ++i) {
        // Shuffle the axes against each other so that edges meet random positions.
        pix[i] = {{xs[i], ys[(i * 7 + 3) % n_coords], zs[(i * 13 + 5) % n_coords], ls[(i * 11 + 1) % n_coords]}};
      }
      cl_int e = CL_SUCCESS;
      Mem coords(clCreateBuffer(s.context, CL_MEM_READ_ONLY, n_coords * sizeof(cl_float4), nullptr, &e));
      Mem out(clCreateBuffer(s.context, CL_MEM_WRITE_ONLY, n_coords * 16, nullptr, &e));
      const std::string kname = kernel_name("sampled", t, f);
      cl_kernel k = programs.kernel(kname);
      ASSERT_NE(k, nullptr);
      for (const Sampler& sm : samplers()) {
        if (sm.filter == CL_FILTER_LINEAR && tc_test::is_integer_type(f.type)) continue;  // undefined
        const bool linear = sm.filter == CL_FILTER_LINEAR;
        const std::vector<unsigned char>& data = linear ? moderate : bits;
        auto image = make_image(s, t, f, CL_MEM_READ_ONLY, data, &e);
        ASSERT_EQ(e, CL_SUCCESS) << f.name() << " " << t.name;
        cl_sampler smp = clCreateSampler(s.context, sm.normalized, sm.addressing, sm.filter, &e);
        ASSERT_EQ(e, CL_SUCCESS);
        // The kernel's coordinates: spatial lanes normalised where the
        // sampler is, the layer never.
        std::vector<cl_float4> c = pix;
        const float size[3] = {float(w), float(h), float(d)};
        if (sm.normalized)
          for (auto& v : c)
            for (int a = 0; a < t.dims(); ++a) v.s[a] /= size[a];
        // The layer travels in the lane after the spatial ones.
        if (t.array())
          for (size_t i = 0; i < n_coords; ++i) c[i].s[t.dims()] = pix[i].s[3];
        clEnqueueWriteBuffer(s.queue, coords, CL_TRUE, 0, c.size() * 16, c.data(), 0, nullptr, nullptr);
        ASSERT_EQ(run(s, k, n_coords, image->image.m, smp, coords.m, out.m, kind_index(f)), CL_SUCCESS) << kname;
        std::vector<Px> got(n_coords);
        clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, n_coords * 16, got.data(), 0, nullptr, nullptr);
        clReleaseSampler(smp);
        ++cases;

        const Texels tex{&f, &data, w, h, d, layers};
        std::vector<std::unique_ptr<LibraryRead>> library;
        for (long l = 0; linear && l < layers; ++l) {
          library.push_back(
              std::make_unique<LibraryRead>(f, t.dims(), sm, w, h, d, data.data() + size_t(l * w * h * d) * px));
          ASSERT_TRUE(library.back()->ok()) << f.name();
        }
        Failure& fail = failures[std::string(t.name) + " " + f.name() + " " + sm.name()];
        for (size_t i = 0; i < n_coords; ++i) {
          const float s0 = c[i].s[0], s1 = t.dims() > 1 ? c[i].s[1] : 0.0f, s2 = t.dims() > 2 ? c[i].s[2] : 0.0f;
          const long layer = t.array() ? layer_index(c[i].s[t.dims()], layers) : 0;
          std::string why;
          if (!linear) {
            const long x = nearest_index(sm, s0, w), y = t.dims() > 1 ? nearest_index(sm, s1, h) : 0,
                       z = t.dims() > 2 ? nearest_index(sm, s2, d) : 0;
            if (sm.addressing == CL_ADDRESS_NONE && !tex.inside(x, y, z)) continue;  // undefined
            Px want = tex.at(x, y, z, layer);
            if (f.order == "DEPTH") want = tc_test::px(want.v[0], 0, 0, 0);
            if (!same_lanes(got[i], want, 4, tc_test::is_integer_type(f.type))) {
              char b[256];
              std::snprintf(
                  b, sizeof b,
                  "at (%a %a %a layer %a) texel (%ld %ld %ld %ld): got %08x %08x %08x %08x want %08x %08x %08x %08x",
                  s0, s1, s2, c[i].s[t.dims()], x, y, z, layer, got[i].v[0], got[i].v[1], got[i].v[2], got[i].v[3],
                  want.v[0], want.v[1], want.v[2], want.v[3]);
              why = b;
            }
          } else {
            const Pair px_ = linear_pair(sm, s0, w), py = t.dims() > 1 ? linear_pair(sm, s1, h) : Pair{0, 0, 0.0f},
                       pz = t.dims() > 2 ? linear_pair(sm, s2, d) : Pair{0, 0, 0.0f};
            // The weighted texels; NONE outside the image is undefined.
            double acc[4] = {0, 0, 0, 0}, scale = 0;
            bool undefined = false, finite = true;
            for (int corner = 0; corner < (1 << t.dims()); ++corner) {
              const long x = corner & 1 ? px_.i1 : px_.i0, y = corner & 2 ? py.i1 : py.i0,
                         z = corner & 4 ? pz.i1 : pz.i0;
              const double wt = (corner & 1 ? px_.a : 1.0 - px_.a) *
                                (t.dims() > 1 ? (corner & 2 ? py.a : 1.0 - py.a) : 1.0) *
                                (t.dims() > 2 ? (corner & 4 ? pz.a : 1.0 - pz.a) : 1.0);
              if (sm.addressing == CL_ADDRESS_NONE && !tex.inside(x, y, z)) undefined = true;
              const Px v = tex.at(x, y, z, layer);
              finite &= finite_lanes(v);  // a blend with infinities or NaN: no tolerance applies
              for (int l = 0; l < 4; ++l) {
                acc[l] += wt * double(bitsf(v.v[l]));
                scale = std::max(scale, std::fabs(double(bitsf(v.v[l]))));
              }
            }
            if (undefined) continue;
            const int lanes = f.order == "DEPTH" ? 1 : 4;
            const Px exact = library[size_t(layer)]->linear(s0, s1, s2);
            if (!same_lanes(got[i], exact, lanes, false)) {
              char b[256];
              std::snprintf(b, sizeof b,
                            "at (%a %a %a layer %a): got %08x %08x %08x %08x, the library %08x %08x %08x %08x", s0, s1,
                            s2, c[i].s[t.dims()], got[i].v[0], got[i].v[1], got[i].v[2], got[i].v[3], exact.v[0],
                            exact.v[1], exact.v[2], exact.v[3]);
              why = b;
            }
            if (!finite) continue;
            // The tolerance: the blend in single precision, a few roundings of
            // the largest texel (2^-20 of it), and a few units of the last
            // place where every texel is denormal. OpenCL allows more (the
            // weights may be carried with fewer bits); a blend this exact
            // says the weights and corners are OpenCL's.
            const double tol = scale * 0x1p-20 + 0x1p-146;
            for (int l = 0; l < lanes && why.empty(); ++l) {
              const double g = double(bitsf(got[i].v[l]));
              if (!(std::fabs(g - acc[l]) <= tol)) {
                char b[256];
                std::snprintf(b, sizeof b, "at (%a %a %a layer %a) lane %d: got %.9g want %.9g (tolerance %.3g)", s0,
                              s1, s2, c[i].s[t.dims()], l, g, acc[l], tol);
                why = b;
              }
            }
          }
          if (!why.empty() && fail.count++ == 0) fail.first = why;
        }
      }
    }
  }
  int failing = 0;
  for (auto& [where, fail] : failures)
    if (fail.count) {
      ++failing;
      ADD_FAILURE() << where << ": " << fail.count << " of " << n_coords << " reads wrong, first " << fail.first;
    }
  EXPECT_EQ(failing, 0) << "of " << cases << " cases";
  EXPECT_GT(cases, 1000u);
}

// Sampled reads at integer coordinates, which OpenCL defines for
// unnormalised nearest samplers with CLAMP_TO_EDGE, CLAMP or NONE: the pixel
// itself, clamped to the edge or the border colour outside (NONE outside is
// undefined), the layer clamped to the array.
TEST_F(Streams, IntegerCoordinatesWithTheSamplersThatTakeThem) {
  Programs programs(s, read_kernels());
  ASSERT_TRUE(programs.ok()) << programs.log();
  const size_t n_coords = 1024;
  int failing = 0;
  for (const Type& t : types()) {
    if (!t.sampled || t.from_buffer) continue;
    for (const cl_image_format& cf : listed_formats(s.context, CL_MEM_READ_ONLY, t.type)) {
      const tc_test::ClFormat f = format_of(cf);
      const size_t px = tc_test::pixel_bytes_of(f);
      const long w = long(t.w), h = t.h ? long(t.h) : 1, d = t.d ? long(t.d) : 1,
                 layers = t.layers ? long(t.layers) : 1;
      uint32_t seed = 0x2545F491u ^ uint32_t(f.cl_order * 37 + f.cl_type) ^ uint32_t(t.type << 6);
      std::vector<unsigned char> bits(size_t(w * h * d * layers) * px);
      for (auto& b : bits) b = static_cast<unsigned char>(next_random(seed) >> 9);
      auto around = [&](long n) { return long(next_random(seed) % uint32_t(n + 6)) - 3; };  // [-3, n + 2]
      std::vector<cl_int4> c(n_coords);
      for (auto& v : c) {
        v = {{cl_int(around(w)), cl_int(around(h)), cl_int(around(d)), 0}};
        if (t.array()) v.s[t.dims()] = cl_int(around(layers));
        for (int a = t.dims() + (t.array() ? 1 : 0); a < 4; ++a) v.s[a] = 0;
      }
      c[0] = {{INT32_MIN, INT32_MAX, INT32_MIN, 0}};
      cl_int e = CL_SUCCESS;
      auto image = make_image(s, t, f, CL_MEM_READ_ONLY, bits, &e);
      ASSERT_EQ(e, CL_SUCCESS);
      Mem coords(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, n_coords * 16, c.data(), &e));
      Mem out(clCreateBuffer(s.context, 0, n_coords * 16, nullptr, &e));
      const Texels tex{&f, &bits, w, h, d, layers};
      for (cl_addressing_mode a : {CL_ADDRESS_NONE, CL_ADDRESS_CLAMP_TO_EDGE, CL_ADDRESS_CLAMP}) {
        const Sampler sm{CL_FALSE, a, CL_FILTER_NEAREST};
        cl_sampler smp = clCreateSampler(s.context, CL_FALSE, a, CL_FILTER_NEAREST, &e);
        const std::string name = kernel_name("sampled_at", t, f);
        ASSERT_EQ(run(s, programs.kernel(name), n_coords, image->image.m, smp, coords.m, out.m, kind_index(f)),
                  CL_SUCCESS)
            << name;
        clReleaseSampler(smp);
        std::vector<Px> got(n_coords);
        clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, n_coords * 16, got.data(), 0, nullptr, nullptr);
        int wrong = 0;
        for (size_t i = 0; i < n_coords; ++i) {
          auto axis = [&](int k, long n) {
            if (k >= t.dims()) return 0L;
            const long v = c[i].s[k];
            return a == CL_ADDRESS_CLAMP_TO_EDGE ? std::min(std::max(v, 0L), n - 1) : v;
          };
          const long x = axis(0, w), y = axis(1, h), z = axis(2, d);
          if (a == CL_ADDRESS_NONE && !tex.inside(x, y, z)) continue;  // undefined
          const long layer = t.array() ? std::min(std::max(long(c[i].s[t.dims()]), 0L), layers - 1) : 0;
          Px want = tex.at(x, y, z, layer);
          if (f.order == "DEPTH") want = tc_test::px(want.v[0], 0, 0, 0);
          if (!same_lanes(got[i], want, 4, tc_test::is_integer_type(f.type)) && wrong++ == 0)
            ADD_FAILURE() << t.name << " " << f.name() << " " << sm.name() << " at " << c[i].s[0] << "," << c[i].s[1]
                          << "," << c[i].s[2] << "," << c[i].s[3] << std::hex << ": got " << got[i].v[0] << " "
                          << got[i].v[1] << " " << got[i].v[2] << " " << got[i].v[3] << " want " << want.v[0] << " "
                          << want.v[1] << " " << want.v[2] << " " << want.v[3];
        }
        failing += wrong != 0;
      }
    }
  }
  EXPECT_EQ(failing, 0);
}

}  // namespace
