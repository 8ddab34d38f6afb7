// Fuzz target: the vectorised sampled reads (8 and 16 lanes) of any format,
// 2D image size and sampler, at any coordinate bits, from an image that lies
// against inaccessible pages, against the scalar pair the selection picks by
// default, lane by lane and bit for bit.
//
// Input: the image header of fuzz_image.h (always 2D), a sampler byte
// (addressing mode = b % 5 in the order NONE, CLAMP_TO_EDGE, CLAMP, REPEAT,
// MIRRORED_REPEAT; normalised = bit 3; linear = bit 4), then records of 129
// bytes: a mode byte and 16 x and 16 y coordinates as raw bits. Mode bit 0
// maps the lanes near the image (raw float bits are mostly far outside it);
// bit 1 calls the 8-lane function on lanes 0-7 and 8-15 instead of the
// 16-lane one.
//
// Checked for every record: nothing faults (the guard pages and
// AddressSanitizer catch any access outside the image); every lane is the
// scalar pair's result for (x, y, 0, 0); the selection refuses exactly the
// configurations without a vectorised read (REPEAT and MIRRORED_REPEAT
// unnormalised, linear filtering of an integer format).
#include "cl_formats.h"
#include "fuzz_image.h"
#include "texelcall/runtime.h"

using namespace tc_fuzz;

namespace {

const uint32_t kClAddressing[5] = {TEXELCALL_CL_ADDRESS_NONE, TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE,
                                   TEXELCALL_CL_ADDRESS_CLAMP, TEXELCALL_CL_ADDRESS_REPEAT,
                                   TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT};

using Translate = int4 (*)(float4, const ImageDescriptor*);
using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
using NearestRead = uint4 (*)(int4, const ImageDescriptor*, const void*);
using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

// The read called with the channel type of the format's result type (the
// channels land in `out` as 32-bit lanes either way).
template <class F, class V, class U>
void call_as(texelcall_fn fn, F x, F y, const ImageDescriptor* d, const void* data, U* out) {
  using Fn = void (*)(F, F, const ImageDescriptor*, const void*, V*, V*, V*, V*);
  V* const c = reinterpret_cast<V*>(out);
  reinterpret_cast<Fn>(fn)(x, y, d, data, &c[0], &c[1], &c[2], &c[3]);
}
template <class F, class FV, class IV, class UV>
void call(texelcall_fn fn, int result_type, F x, F y, const ImageDescriptor* d, const void* data, UV* out) {
  if (result_type == TEXELCALL_RESULT_FLOAT)
    call_as<F, FV>(fn, x, y, d, data, out);
  else if (result_type == TEXELCALL_RESULT_INT)
    call_as<F, IV>(fn, x, y, d, data, out);
  else
    call_as<F, UV>(fn, x, y, d, data, out);
}

float near(uint32_t bits, int size, bool normalized) {
  // [-0.5, 1.5) of the image size in steps of 1/4096 of it.
  const float unit = float(int32_t(bits % 8192u) - 2048) / 4096.0f;
  return normalized ? unit : unit * float(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  FuzzImage img;
  make_image(in, img, nullptr, 2);
  const Format& f = *img.format;
  const uint8_t sb = in.u8();
  const int addressing = sb % 5;
  const bool normalized = (sb >> 3) & 1, linear = (sb >> 4) & 1;
  const texelcall_sampler sampler{kClAddressing[addressing], normalized ? 1u : 0u,
                                  uint32_t(linear ? TEXELCALL_CL_FILTER_LINEAR : TEXELCALL_CL_FILTER_NEAREST)};
  const uint32_t order = tc_test::cl_order_value(f.order), type = tc_test::cl_type_value(f.type);
  texelcall_fn fn8 = nullptr, fn16 = nullptr;
  const texelcall_status s8 = texelcall_try_select_sample(order, type, sampler, 8, &fn8);
  const texelcall_status s16 = texelcall_try_select_sample(order, type, sampler, 16, &fn16);
  const bool unnormalised_repeat = addressing >= 3 && !normalized;
  const texelcall_status want = unnormalised_repeat            ? TEXELCALL_ERR_SAMPLER_REPEAT_UNNORMALIZED
                                : linear && f.kind() != Kind::Float ? TEXELCALL_ERR_NOT_FILTERABLE
                                                                    : TEXELCALL_OK;
  FUZZ_CHECK(s8 == want && s16 == want, "%s_%s: the vectorised selection gave %d and %d, not %d", f.order, f.type,
             int(s8), int(s16), int(want));
  if (want != TEXELCALL_OK) return 0;
  texelcall_callbacks cb;
  FUZZ_CHECK(texelcall_select(order, type, 2, sampler, 0, &cb), "%s_%s: no scalar selection", f.order, f.type);
  for (int n = 0; n < 16 && in.left() >= 129; ++n) {
    const uint8_t mode = in.u8();
    alignas(64) float x[16], y[16];
    for (int i = 0; i < 16; ++i) {
      const uint32_t bx = in.u32(), by = in.u32();
      std::memcpy(&x[i], &bx, 4);
      std::memcpy(&y[i], &by, 4);
      if (mode & 1) {
        x[i] = near(bx, img.size[0], normalized);
        y[i] = near(by, img.size[1], normalized);
      }
    }
    alignas(64) uint16 out[4];
    if (mode & 2) {
      for (int half = 0; half < 2; ++half) {
        float8 xv, yv;
        std::memcpy(&xv, x + 8 * half, 32);
        std::memcpy(&yv, y + 8 * half, 32);
        alignas(32) uint8 o[4];
        call<float8, float8, int8, uint8>(fn8, cb.result_type, xv, yv, &img.desc, img.data, o);
        for (int k = 0; k < 4; ++k)
          for (int i = 0; i < 8; ++i) out[k][8 * half + i] = o[k][i];
      }
    } else {
      float16 xv, yv;
      std::memcpy(&xv, x, 64);
      std::memcpy(&yv, y, 64);
      call<float16, float16, int16, uint16>(fn16, cb.result_type, xv, yv, &img.desc, img.data, out);
    }
    for (int i = 0; i < 16; ++i) {
      const float4 coord{x[i], y[i], 0.0f, 0.0f};
      uint4 want_bits;
      if (linear) {
        alignas(16) int4 c0, c1;
        const float4 fr = reinterpret_cast<Corners>(cb.translate_corners)(coord, &img.desc, &c0, &c1);
        const float4 r = reinterpret_cast<LinearRead>(cb.read)(c0, c1, fr, &img.desc, img.data);
        std::memcpy(&want_bits, &r, 16);
      } else {
        const int4 c = reinterpret_cast<Translate>(cb.translate)(coord, &img.desc);
        if (cb.result_type == TEXELCALL_RESULT_FLOAT) {
          const float4 r = reinterpret_cast<float4 (*)(int4, const ImageDescriptor*, const void*)>(cb.read)(c, &img.desc,
                                                                                                           img.data);
          std::memcpy(&want_bits, &r, 16);
        } else if (cb.result_type == TEXELCALL_RESULT_INT) {
          const int4 r = reinterpret_cast<int4 (*)(int4, const ImageDescriptor*, const void*)>(cb.read)(c, &img.desc,
                                                                                                       img.data);
          std::memcpy(&want_bits, &r, 16);
        } else {
          want_bits = reinterpret_cast<NearestRead>(cb.read)(c, &img.desc, img.data);
        }
      }
      for (int k = 0; k < 4; ++k)
        FUZZ_CHECK(out[k][i] == want_bits[k],
                   "%s_%s %dx%d mode %d norm %d %s, %d lanes: lane %d channel %d at (%08x, %08x): %08x, scalar pair %08x",
                   f.order, f.type, img.size[0], img.size[1], addressing, int(normalized),
                   linear ? "LINEAR" : "NEAREST", (mode & 2) ? 8 : 16, i, k, fbits(x[i]), fbits(y[i]), out[k][i],
                   want_bits[k]);
    }
  }
  return 0;
}
