// A cache-resident test image shared by the benchmarks and the instruction
// counts: 256 x 256 pixels of any format (up to 16 bytes a pixel), 16-byte
// aligned, filled with fixed pseudo-random bytes, and a descriptor for it.
#ifndef TEXELCALL_BENCH_IMAGE_H
#define TEXELCALL_BENCH_IMAGE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "texelcall/descriptor.h"

namespace tc_bench {

struct BenchImage {
  static constexpr int kSize = 256;
  ImageDescriptor desc;
  std::vector<uint8_t> storage;
  uint8_t* data;

  // A 2D image whose pixels are pixel_bytes wide.
  explicit BenchImage(unsigned pixel_bytes) : storage(kSize * kSize * pixel_bytes + 64) {
    std::memset(&desc, 0, sizeof desc);
    desc.extent = int4{kSize, kSize, 1, 1};
    desc.lastIndex = int4{kSize - 1, kSize - 1, 0, 0};
    desc.extentF = float4{float(kSize), float(kSize), 1.0f, 1.0f};
    desc.pitch = uint4{pixel_bytes, pixel_bytes * kSize, 0, 0};
    desc.checkMask = 0x00FF;
    data = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    uint32_t s = 12345;
    for (auto& b : storage) b = uint8_t((s = s * 1103515245u + 12345u) >> 24);
    desc.pixels = data;
  }

  // The i-th inside coordinate of a walk along the rows.
  static int4 coord(uint32_t i) { return int4{int(i % kSize), int((i / kSize) % kSize), 0, 0}; }
};

}  // namespace tc_bench

#endif
