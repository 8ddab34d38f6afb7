// The 256 x 256 images and coordinates of the image built-in benchmark and
// instruction count: images made by texelcall_image_init, normalised float2
// coordinates that walk the image, and the direct translator + reader pair
// a runtime would call instead of the built-in.
#ifndef TEXELCALL_BENCH_CL_IMAGES_BENCH_H
#define TEXELCALL_BENCH_CL_IMAGES_BENCH_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "texelcall/cl_images.h"
#include "texelcall/runtime.h"

namespace tc_bench {

constexpr uint32_t kClSize = 256;
constexpr uint32_t kClCoords = 4096;

// OpenCL C sampler values: normalised, CLAMP_TO_EDGE, nearest / linear.
constexpr uint32_t kClNearest = TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE |
                                TEXELCALL_CLK_FILTER_NEAREST;
constexpr uint32_t kClLinear = TEXELCALL_CLK_NORMALIZED_COORDS_TRUE | TEXELCALL_CLK_ADDRESS_CLAMP_TO_EDGE |
                               TEXELCALL_CLK_FILTER_LINEAR;

struct ClBenchImage {
  ImageDescriptor* desc;
  std::vector<uint8_t> storage;
  uint8_t* data;
  ocl_image2d_ro handle;

  ClBenchImage(uint32_t order, uint32_t type) {
    texelcall_format_caps caps;
    texelcall_format_caps_of(order, type, &caps);
    storage.resize(size_t(kClSize) * kClSize * caps.bytes_per_pixel + 16);
    data = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    uint32_t s = 12345;
    for (auto& b : storage) b = uint8_t((s = s * 1103515245u + 12345u) >> 24);
    desc = static_cast<ImageDescriptor*>(std::aligned_alloc(16, sizeof(ImageDescriptor)));
    std::memset(desc, 0, sizeof *desc);
    texelcall_image_desc d{};
    d.channel_order = order;
    d.channel_type = type;
    d.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
    d.width = kClSize;
    d.height = kClSize;
    d.data = data;
    if (texelcall_image_init(desc, &d) != TEXELCALL_OK) std::abort();
    handle = ocl_image2d_ro{desc};
  }
  ~ClBenchImage() { std::free(desc); }
  ClBenchImage(const ClBenchImage&) = delete;
  ClBenchImage& operator=(const ClBenchImage&) = delete;
};

// Normalised coordinates of a walk along the rows, off the pixel centres.
inline const float2* cl_coords() {
  static const std::vector<float2> c = [] {
    std::vector<float2> v(kClCoords);
    for (uint32_t i = 0; i < kClCoords; ++i)
      v[i] = float2{(float((i * 37) % kClSize) + 0.3f) / float(kClSize), (float(i / 16 % kClSize) + 0.6f) / float(kClSize)};
    return v;
  }();
  return c.data();
}

// The float4 coordinate of a direct translator call.
inline float4 cl_coord4(float2 c) { return float4{c[0], c[1], 0.0f, 0.0f}; }

using ClNearestTranslate = int4 (*)(float4, const ImageDescriptor*);
using ClLinearTranslate = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
using ClNearestRead = float4 (*)(int4, const ImageDescriptor*, const void*);
using ClLinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

// The selected pair of one image and sampler value.
struct ClPair {
  texelcall_fn translate, read;
  ClPair(uint32_t order, uint32_t type, uint32_t sampler_value) {
    texelcall_sampler s;
    texelcall_callbacks cb;
    if (texelcall_decode_sampler(sampler_value, &s) != TEXELCALL_OK || !texelcall_select(order, type, 2, s, 0, &cb))
      std::abort();
    translate = (sampler_value & TEXELCALL_CLK_FILTER_LINEAR) ? cb.translate_corners : cb.translate;
    read = cb.read;
  }
};

}  // namespace tc_bench

#endif
