// Fills a small RGBA_UNORM_INT8 image, picks the readers as a runtime does
// (function pointers in callback slots), reads pixels inside and outside the
// image and prints them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "texelcall/texelcall.h"

namespace {

using NearestReader = float4 (*)(int4, const ImageDescriptor*, const void*);

struct ImageCallbacks {
  NearestReader read_clamp;     // border colour outside the image
  NearestReader read_no_clamp;  // caller keeps coordinates inside
  void (*unset)(void);          // a slot that was never given a function
};

}  // namespace

int main() {
  constexpr int kWidth = 4, kHeight = 3;
  alignas(16) uint8_t pixels[kHeight][kWidth][4];
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      pixels[y][x][0] = uint8_t(x * 85);  // red rises along x
      pixels[y][x][1] = uint8_t(y * 127);  // green along y
      pixels[y][x][2] = 255;
      pixels[y][x][3] = uint8_t(255 - x * 10);
    }

  // The descriptor, filled as the runtime fills it.
  ImageDescriptor image;  // 16-byte aligned by its type
  std::memset(&image, 0, sizeof image);
  image.pixels = pixels;
  image.extent = int4{kWidth, kHeight, 1, 0};
  image.lastIndex = int4{kWidth - 1, kHeight - 1, 0, 0};
  image.extentF = float4{float(kWidth), float(kHeight), 1.0f, 0.0f};
  image.pitch = uint4{4, 4 * kWidth, 0, 0};
  image.checkMask = 0x00FF;  // a 2D image: lanes x and y

  const ImageCallbacks slots = {read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8,
                                read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8, trap_function};
  (void)slots.unset;  // calling it would print its line and stop at a trap

  const int4 coords[] = {{0, 0, 0, 0}, {3, 0, 0, 0}, {1, 2, 0, 0}, {3, 2, 0, 0}, {4, 0, 0, 0}, {-1, 1, 0, 0}};
  for (const int4& c : coords) {
    const float4 v = slots.read_clamp(c, &image, pixels);
    std::printf("CLAMP    (%2d, %2d) -> (%.6f, %.6f, %.6f, %.6f)\n", c[0], c[1], v[0], v[1], v[2], v[3]);
  }
  const float4 v = slots.read_no_clamp(int4{2, 1, 0, 0}, &image, pixels);
  std::printf("NO_CLAMP ( 2,  1) -> (%.6f, %.6f, %.6f, %.6f)\n", v[0], v[1], v[2], v[3]);
  return 0;
}
