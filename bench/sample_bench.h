// Images and coordinates shared by the benchmark and the instruction counts
// of the vectorised sampled reads: square 2D images of random bytes set up
// by the initialiser, and random normalised coordinates over them (a little
// beyond the edges, so that the edge handling takes part).
#ifndef TEXELCALL_BENCH_SAMPLE_BENCH_H
#define TEXELCALL_BENCH_SAMPLE_BENCH_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "texelcall/runtime.h"
#include "texelcall/texelcall.h"

namespace tc_bench {

struct SampleImage {
  alignas(16) ImageDescriptor desc;
  std::unique_ptr<uint8_t[]> storage;
  uint8_t* data;
  // random_floats: float texels of random bits (finite; subnormal values
  // and products included) instead of normal ones, to show that slow path.
  SampleImage(uint32_t order, uint32_t type, int size, bool random_floats = false) {
    texelcall_format_caps caps;
    texelcall_format_caps_of(order, type, &caps);
    const size_t bytes = size_t(size) * size_t(size) * caps.bytes_per_pixel;
    storage.reset(new uint8_t[bytes + 64]);
    data = storage.get() + (64 - reinterpret_cast<uintptr_t>(storage.get()) % 64) % 64;
    uint32_t s = 12345;
    for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t((s = s * 1103515245u + 12345u) >> 24);
    // Float texels positive, finite and normal, between 2^-63 and 2 (exponent
    // fields 64 to 127), as image data are: neither NaN arithmetic nor the
    // processor's slow path for subnormal products (up to a hundred cycles an
    // instruction, which a scalar read meets more often per sample than an
    // 8-lane one) is the subject.
    if (type == TEXELCALL_CL_FLOAT)
      for (size_t i = 3; i < bytes; i += 4) data[i] = random_floats ? data[i] & 0x3F : (data[i] & 0x1F) | 0x20;
    texelcall_image_desc d{};
    d.channel_order = order;
    d.channel_type = type;
    d.image_type = TEXELCALL_CL_MEM_OBJECT_IMAGE2D;
    d.width = size_t(size);
    d.height = size_t(size);
    d.data = data;
    if (texelcall_image_init(&desc, &d) != TEXELCALL_OK) std::abort();
  }
};

// kCoords normalised coordinates in [-0.02, 1.02), and the same scaled to
// pixels for unnormalised samplers.
constexpr size_t kCoords = 4096;
struct SampleCoords {
  alignas(64) float x[kCoords], y[kCoords];
  SampleCoords(bool normalized, int size) {
    uint32_t s = 777;
    const auto next = [&] { return float((s = s * 1664525u + 1013904223u) >> 8) / 16777216.0f * 1.04f - 0.02f; };
    for (size_t i = 0; i < kCoords; ++i) {
      x[i] = normalized ? next() : next() * float(size);
      y[i] = normalized ? next() : next() * float(size);
    }
  }
};

}  // namespace tc_bench

#endif
