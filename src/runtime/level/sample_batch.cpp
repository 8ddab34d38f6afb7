// The batch entry: n coordinates of an initialised 2D image sampled through
// the 16-lane vectorised reads, results as one 16-byte colour per coordinate.
//
// This file is compiled for the image library's level, not the baseline: a
// 16-lane vector argument travels in memory below AVX-512 but in a ZMM
// register at x86-64-v4, so the call must be made the way the leaf functions
// of its level take it.
#include <cstring>

#include "common/export.h"
#include "texelcall/image.h"
#include "texelcall/runtime.h"
#include "texelcall/types.h"

namespace {

constexpr size_t kLanes = 16;

// The 16-lane read called with the channel type of its result type; the
// channels land in `channel` either way (16 32-bit lanes each).
template <class V>
void call_as(texelcall_fn fn, texelcall_float16 x, texelcall_float16 y, const ImageDescriptor* image,
             texelcall_uint16 channel[4]) {
  using Fn = void (*)(texelcall_float16, texelcall_float16, const ImageDescriptor*, const void*, V*, V*, V*, V*);
  V* const c = reinterpret_cast<V*>(channel);
  reinterpret_cast<Fn>(fn)(x, y, image, image->pixels, &c[0], &c[1], &c[2], &c[3]);
}

}  // namespace

TC_EXPORT texelcall_status texelcall_sample_batch(const ImageDescriptor* image, texelcall_sampler sampler,
                                                  const float* x, const float* y, size_t n, void* out) {
  if (!image || (n > 0 && (!x || !y || !out))) return TEXELCALL_ERR_NULL_ARGUMENT;
  const texelcall_image_record* record = texelcall_record_of_const(image);
  if (record->image_type != TEXELCALL_CL_MEM_OBJECT_IMAGE2D) return TEXELCALL_ERR_NOT_2D_IMAGE;
  texelcall_fn fn;
  const texelcall_status status =
      texelcall_try_select_sample(record->channel_order, record->channel_type, sampler, kLanes, &fn);
  if (status != TEXELCALL_OK) return status;
  unsigned char* dst = static_cast<unsigned char*>(out);
  for (size_t i = 0; i < n; i += kLanes) {
    const size_t count = n - i < kLanes ? n - i : kLanes;
    // The lanes beyond a tail read at (0, 0): every read stays inside the
    // image, and their results are not stored.
    texelcall_float16 xs = {}, ys = {};
    std::memcpy(&xs, x + i, count * sizeof(float));
    std::memcpy(&ys, y + i, count * sizeof(float));
    texelcall_uint16 channel[4];
    if (record->result_type == TEXELCALL_RESULT_FLOAT)
      call_as<texelcall_float16>(fn, xs, ys, image, channel);
    else if (record->result_type == TEXELCALL_RESULT_INT)
      call_as<texelcall_int16>(fn, xs, ys, image, channel);
    else
      call_as<texelcall_uint16>(fn, xs, ys, image, channel);
    for (size_t lane = 0; lane < count; ++lane) {
      const uint32_t colour[4] = {channel[0][lane], channel[1][lane], channel[2][lane], channel[3][lane]};
      std::memcpy(dst + 16 * (i + lane), colour, 16);
    }
  }
  return TEXELCALL_OK;
}
