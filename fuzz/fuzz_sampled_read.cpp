// Fuzz target: sampled reads of any format, dimension, image size and
// sampler, at any coordinate bits, from an image that lies against
// inaccessible pages.
//
// Input: the image header of fuzz_image.h, a sampler byte (addressing mode
// = b % 5 in the order NONE, CLAMP_TO_EDGE, CLAMP, REPEAT, MIRRORED_REPEAT;
// normalised = bit 3; linear = bit 4), then records of 17 bytes: a mode byte
// and 16 bytes of coordinate bits. Mode bit 0 maps the lanes near the image
// (raw float bits are mostly far outside it); mode bit 1 reads the record
// as integer coordinates for a direct nearest read instead.
//
// The translator and reader are chosen as the runtime chooses them, with
// its safe pairing (a NO_CLAMP reader only behind CLAMP_TO_EDGE). Checked
// for every record:
//  - nothing faults (the guard pages and AddressSanitizer catch any access
//    outside the image);
//  - every call gives the same bits on a second call;
//  - a NO_CLAMP reader is never given a coordinate outside the image;
//  - nearest: the corner-family twin writes the same coordinates, returns
//    zeros and leaves the second corner alone; an inside coordinate reads
//    the decoder's value of the pixel at its address, an outside one the
//    border colour;
//  - linear: the reader equals the blend kernel applied to the decoded
//    neighbours (border texels for outside neighbours of a CLAMP reader);
//  - the UNDEFINED configurations read zeros.
#include "cl_formats.h"
#include "fuzz_image.h"
#include "texelcall/cxx.h"
#include "texelcall/runtime.h"

using namespace tc_fuzz;

namespace {

enum Addressing { kNone, kClampToEdge, kClamp, kRepeat, kMirroredRepeat };
const uint32_t kClAddressing[5] = {TEXELCALL_CL_ADDRESS_NONE, TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE,
                                   TEXELCALL_CL_ADDRESS_CLAMP, TEXELCALL_CL_ADDRESS_REPEAT,
                                   TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT};

using Translate = int4 (*)(float4, const ImageDescriptor*);
using TranslateCorners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

// What the runtime selects for a format, dimension and sampler, with the
// default (safe) pairing, and what that selection must be.
struct Selection {
  texelcall::Callbacks cb;
  bool undefined = false;  // served by the stubs: reads give zeros
  bool linear = false;
  bool no_clamp = false;
  Translate translate = nullptr;
  TranslateCorners corners = nullptr;
};

Selection select(const FuzzImage& img, int addressing, bool normalized, bool linear) {
  const Format& f = *img.format;
  texelcall::Sampler sampler;
  sampler.addressing = kClAddressing[addressing];
  sampler.normalized = normalized;
  sampler.filter = linear ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST;
  Selection s;
  s.cb = texelcall::select(tc_test::cl_order_value(f.order), tc_test::cl_type_value(f.type), uint32_t(img.dims), sampler);
  FUZZ_CHECK(s.cb.ok(), "%s_%s: no selection for a served configuration", f.order, f.type);
  const texelcall_callbacks& raw = s.cb.raw();
  s.linear = (raw.flags & TEXELCALL_READ_LINEAR) != 0;
  s.no_clamp = (raw.flags & TEXELCALL_READ_NO_CLAMP) != 0;
  s.undefined = (raw.flags & TEXELCALL_READ_UNDEFINED) != 0;
  s.translate = reinterpret_cast<Translate>(raw.translate);
  s.corners = reinterpret_cast<TranslateCorners>(raw.translate_corners);
  // The pairing rules: NO_CLAMP only behind CLAMP_TO_EDGE; stubs exactly for
  // REPEAT and MIRRORED_REPEAT without normalisation and for linear
  // filtering of an integer format.
  const bool want_undefined =
      ((addressing == kRepeat || addressing == kMirroredRepeat) && !normalized) || (linear && f.kind() != Kind::Float);
  FUZZ_CHECK(s.undefined == want_undefined, "%s_%s: the selection's stubs are not those of the configuration", f.order,
             f.type);
  FUZZ_CHECK(!s.no_clamp || addressing == kClampToEdge, "%s_%s: the safe pairing gave a NO_CLAMP reader to mode %d",
             f.order, f.type, addressing);
  FUZZ_CHECK(s.undefined || s.linear == linear, "%s_%s: the selected reader's filter is not the sampler's", f.order,
             f.type);
  return s;
}

float4 coords_of(const FuzzImage& img, uint8_t mode, const Bits4& raw, bool normalized) {
  float4 c;
  std::memcpy(&c, raw.v, 16);
  if (mode & 1) {
    // [-0.5, 1.5) of the image size in steps of 1/4096 of it.
    for (int k = 0; k < 3; ++k) {
      const float unit = float(int32_t(raw.v[k] % 8192u) - 2048) / 4096.0f;
      c[k] = normalized ? unit : unit * float(img.size[k]);
    }
  }
  return c;
}

Bits4 texel(const FuzzImage& img, int4 pos, bool clamp) {
  if (clamp && !img.inside(pos)) return img.format->border();
  return img.format->load(img.address(pos));
}

float4 as_f4(const Bits4& b) {
  float4 v;
  std::memcpy(&v, b.v, 16);
  return v;
}

// The blend kernel applied to the decoded neighbours, as the readers are
// defined to compute it.
Bits4 expected_linear(const FuzzImage& img, const Selection& s, int4 c0, int4 c1, float4 fr) {
  const bool clamp = !s.no_clamp;
  const char* order = img.format->order;
  const bool single = !std::strcmp(order, "INTENSITY") || !std::strcmp(order, "LUMINANCE");
  float4 r;
  if (img.dims == 1) {
    r = SampleImage1DFloat(as_f4(texel(img, c0, clamp)), as_f4(texel(img, c1, clamp)), fr);
  } else if (img.dims == 2) {
    const int4 p00 = c0, p11 = c1;
    const int4 p10{c1[0], c0[1], 0, 0}, p01{c0[0], c1[1], 0, 0};
    const Bits4 t00 = texel(img, p00, clamp), t10 = texel(img, p10, clamp), t01 = texel(img, p01, clamp),
                t11 = texel(img, p11, clamp);
    if (single && !clamp) {
      const float4 v{as_f4(t00)[0], as_f4(t10)[0], as_f4(t01)[0], as_f4(t11)[0]};
      r = SampleImage2DFloatCh1(v, fr);
    } else {
      r = SampleImage2DFloat(as_f4(t00), as_f4(t10), as_f4(t01), as_f4(t11), fr);
    }
  } else {
    float4 t[8];
    for (int n = 0; n < 8; ++n) {
      const int4 p{(n & 1) ? c1[0] : c0[0], (n & 2) ? c1[1] : c0[1], (n & 4) ? c1[2] : c0[2], 0};
      t[n] = as_f4(texel(img, p, clamp));
    }
    r = SampleImage3DFloat(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], fr);
  }
  if (!std::strcmp(order, "LUMINANCE")) r[3] = 1.0f;
  return bits4(r);
}

// Bit for bit, except that where the blend is a NaN any NaN will do: with
// NaNs both in a texel and in the fraction, which of them an operation
// passes on depends on the operand order of one multiply, which the blend
// arithmetic does not fix.
bool same_blend(const Bits4& got, const Bits4& want) {
  for (int k = 0; k < 4; ++k) {
    const bool nan_g = (got.v[k] & 0x7FFFFFFFu) > 0x7F800000u, nan_w = (want.v[k] & 0x7FFFFFFFu) > 0x7F800000u;
    if (nan_w ? !nan_g : got.v[k] != want.v[k]) return false;
  }
  return true;
}

// The selected reader called with the types its result type names.
Bits4 read_nearest(const Selection& s, int4 c, const ImageDescriptor* d, const void* data) {
  const texelcall_callbacks& raw = s.cb.raw();
  switch (raw.result_type) {
    case TEXELCALL_RESULT_INT:
      return bits4(reinterpret_cast<int4 (*)(int4, const ImageDescriptor*, const void*)>(raw.read)(c, d, data));
    case TEXELCALL_RESULT_UINT:
      return bits4(reinterpret_cast<uint4 (*)(int4, const ImageDescriptor*, const void*)>(raw.read)(c, d, data));
    default:
      return bits4(reinterpret_cast<float4 (*)(int4, const ImageDescriptor*, const void*)>(raw.read)(c, d, data));
  }
}

// The whole sampled read as the runtime's convenience wrapper does it.
Bits4 sample(const Selection& s, float4 coord, const ImageDescriptor* d, const void* data) {
  switch (s.cb.raw().result_type) {
    case TEXELCALL_RESULT_INT:
      return bits4(s.cb.sample<int4>(coord, d, data));
    case TEXELCALL_RESULT_UINT:
      return bits4(s.cb.sample<uint4>(coord, d, data));
    default:
      return bits4(s.cb.sample<float4>(coord, d, data));
  }
}

void sampled_read(const FuzzImage& img, const Selection& s, const float4 coord) {
  const Format& f = *img.format;
  const ImageDescriptor* d = &img.desc;
  const Bits4 zero{{0, 0, 0, 0}};
  const Bits4 whole = sample(s, coord, d, img.data);
  FUZZ_CHECK(whole == sample(s, coord, d, img.data), "%s_%s: a sampled read differs on a second call", f.order,
             f.type);
  if (s.undefined) {
    FUZZ_CHECK(whole == zero, "%s_%s: a read of an UNDEFINED configuration is not zero", f.order, f.type);
    if (!s.linear) {
      // The UNDEFINED translators: zeros, and neither corner is written.
      alignas(16) int4 c0{7, 7, 7, 7}, c1{7, 7, 7, 7};
      const Bits4 sevens = bits4(c0);
      FUZZ_CHECK(bits4(s.translate(coord, d)) == zero && bits4(s.corners(coord, d, &c0, &c1)) == zero &&
                     bits4(c0) == sevens && bits4(c1) == sevens,
                 "an UNDEFINED translator wrote a corner or returned non-zero");
    }
    return;
  }
  if (!s.linear) {
    const int4 c = s.translate(coord, d);
    FUZZ_CHECK(bits4(c) == bits4(s.translate(coord, d)), "a translator differs on a second call");
    alignas(16) int4 c0{};
    alignas(16) int4 c1{0x5EED, -1, 0x7FFFFFFF, 42};
    const Bits4 sentinel = bits4(c1);
    const float4 z = s.corners(coord, d, &c0, &c1);
    FUZZ_CHECK(bits4(c0) == bits4(c) && bits4(z) == zero && bits4(c1) == sentinel,
               "the corner-family NEAREST twin differs from its translator");
    const bool inside = img.inside(c);
    FUZZ_CHECK(!s.no_clamp || inside, "%s_%s: a NO_CLAMP reader was selected for an outside coordinate", f.order,
               f.type);
    const Bits4 r = read_nearest(s, c, d, img.data);
    FUZZ_CHECK(r == whole, "%s_%s: the reader at the translated coordinates differs from the sampled read", f.order,
               f.type);
    if (inside) {
      FUZZ_CHECK(r == f.load(img.address(c)), "%s_%s: a nearest read is not the decoded pixel", f.order, f.type);
    } else {
      FUZZ_CHECK(r == f.border(), "%s_%s: an outside nearest read is not the border colour", f.order, f.type);
    }
    return;
  }
  alignas(16) int4 c0{}, c1{};
  const float4 fr = s.corners(coord, d, &c0, &c1);
  alignas(16) int4 e0{}, e1{};
  const float4 fr2 = s.corners(coord, d, &e0, &e1);
  FUZZ_CHECK(bits4(fr) == bits4(fr2) && bits4(c0) == bits4(e0) && bits4(c1) == bits4(e1),
             "a linear translator differs on a second call");
  if (s.no_clamp) {
    for (int k = 0; k < img.dims; ++k)
      FUZZ_CHECK(c0[k] >= 0 && c0[k] < img.size[k] && c1[k] >= 0 && c1[k] < img.size[k],
                 "%s_%s: a NO_CLAMP linear reader was selected for corners outside the image", f.order, f.type);
  }
  const Bits4 r = bits4(reinterpret_cast<LinearRead>(s.cb.raw().read)(c0, c1, fr, d, img.data));
  FUZZ_CHECK(r == whole, "%s_%s: the reader at the translated corners differs from the sampled read", f.order,
             f.type);
  const Bits4 want = expected_linear(img, s, c0, c1, fr);
  FUZZ_CHECK(same_blend(r, want),
             "%s_%s %dD %s: a linear read is not the blend of its decoded neighbours:\n"
             "  c0 %d %d %d, c1 %d %d %d, fraction %08x %08x %08x\n  got %08x %08x %08x %08x, want %08x %08x %08x %08x",
             f.order, f.type, img.dims, s.no_clamp ? "NO_CLAMP" : "CLAMP", c0[0], c0[1], c0[2], c1[0], c1[1], c1[2],
             fbits(fr[0]), fbits(fr[1]), fbits(fr[2]), r.v[0], r.v[1], r.v[2], r.v[3], want.v[0], want.v[1], want.v[2],
             want.v[3]);
}

// Maps raw lane bits to coordinates near the image (a few pixels outside
// at both ends), so that the edges are hit often.
int4 near_ints(const Bits4& raw, const FuzzImage& img) {
  int4 c;
  std::memcpy(&c, raw.v, 16);
  for (int k = 0; k < 3; ++k) {
    const uint32_t span = uint32_t(img.size[k]) + 4;
    c[k] = int32_t(raw.v[k] % span) - 2;
  }
  return c;
}

// A kernel's read at integer coordinates: the CLAMP reader at any
// coordinate, the NO_CLAMP reader at inside ones.
void integer_read(const FuzzImage& img, const int4 c) {
  const Format& f = *img.format;
  const Bits4 got = f.clamp(c, &img.desc, img.data);
  FUZZ_CHECK(got == f.clamp(c, &img.desc, img.data), "%s_%s: CLAMP read differs on a second call", f.order,
             f.type);
  if (img.inside(c)) {
    const Bits4 want = f.load(img.address(c));
    FUZZ_CHECK(got == want, "%s_%s: CLAMP read of an inside coordinate is not the decoded pixel", f.order, f.type);
    FUZZ_CHECK(f.no_clamp(c, &img.desc, img.data) == want, "%s_%s: NO_CLAMP read is not the decoded pixel",
               f.order, f.type);
  } else {
    FUZZ_CHECK(got == f.border(), "%s_%s: CLAMP read of an outside coordinate is not the border colour", f.order,
               f.type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  FuzzImage img;
  make_image(in, img);
  const uint8_t sb = in.u8();
  const int addressing = sb % 5;
  const bool normalized = (sb >> 3) & 1, linear = (sb >> 4) & 1;
  const Selection s = select(img, addressing, normalized, linear);
  for (int n = 0; n < 64 && in.left() >= 17; ++n) {
    const uint8_t mode = in.u8();
    const Bits4 raw = in.vec<Bits4>();
    if (mode & 2) {
      int4 c;
      std::memcpy(&c, raw.v, 16);
      integer_read(img, (mode & 1) ? near_ints(raw, img) : c);
    } else {
      sampled_read(img, s, coords_of(img, mode, raw, normalized));
    }
  }
  return 0;
}
