// Instruction counts of the vectorised reads and writes under callgrind:
// every function is called kCalls times through a volatile function pointer
// on a cache-resident image, all lanes inside, so that the self cost of its
// symbol divided by kCalls is its instructions per call (ret included).
//
//   valgrind --tool=callgrind --callgrind-out-file=soa.out build/release/bench/count_soa
//   callgrind_annotate soa.out | grep soa
#include <cstdio>
#include <cstring>

#include "texelcall/texelcall.h"

namespace {

constexpr int kCalls = 100000;
constexpr int kWidth = 64, kHeight = 64;

alignas(64) unsigned char pixels[kWidth * kHeight * 16];
alignas(64) uint16 out[4];

ImageDescriptor make_image(unsigned pixel_bytes) {
  ImageDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.pixels = pixels;
  d.extent = int4{kWidth, kHeight, 1, 1};
  d.lastIndex = int4{kWidth - 1, kHeight - 1, 0, 0};
  d.extentF = float4{float(kWidth), float(kHeight), 1.0f, 1.0f};
  d.pitch = uint4{pixel_bytes, pixel_bytes * kWidth, 0, 0};
  d.checkMask = 0x00FF;
  return d;
}

template <class I, class U>
void count_read(void (*const volatile fn)(I, I, const ImageDescriptor*, const void*, U*, U*, U*, U*),
                const ImageDescriptor* image) {
  constexpr int n = sizeof(I) / 4;
  I x, y;
  for (int i = 0; i < n; ++i) {
    x[i] = (i * 5) % kWidth;
    y[i] = (i * 3) % kHeight;
  }
  U* o = reinterpret_cast<U*>(out);
  for (int k = 0; k < kCalls; ++k) fn(x, y, image, pixels, o, o + 1, o + 2, o + 3);
}

void count_scalar(uint4 (*const volatile fn)(int4, const ImageDescriptor*, const void*),
                  const ImageDescriptor* image) {
  uint4 acc{};
  for (int k = 0; k < kCalls; ++k) acc += fn(int4{k & 63, 7, 0, 0}, image, pixels);
  std::memcpy(&out[0], &acc, sizeof acc);
}

void (*const volatile write4)(uint4, uint4, uint4, uint4, void*, void*, void*, void*) =
    soa4_write_sample_RGBA_UNSIGNED_INT8;
void (*const volatile write16)(uint16, uint16, uint16, uint16, void*, void*, void*, void*, void*, void*, void*,
                               void*, void*, void*, void*, void*, void*, void*, void*, void*) =
    soa16_write_sample_RGBA_UNSIGNED_INT8;

}  // namespace

int main() {
  const ImageDescriptor rgba8 = make_image(4);
  count_read(soa4_read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_read(soa4_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_read(soa8_read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_read(soa8_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_read(soa16_read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_read(soa16_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_scalar(read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  count_scalar(read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8, &rgba8);
  const uint16 v = {1, 2, 300, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  unsigned char* p = pixels;
  for (int k = 0; k < kCalls; ++k) {
    write4(uint4{1, 2, 3, 4}, uint4{5, 6, 7, 8}, uint4{9, 10, 11, 12}, uint4{13, 14, 15, 16}, p, p + 4, p + 8,
           p + 12);
    write16(v, v, v, v, p, p + 4, p + 8, p + 12, p + 16, p + 20, p + 24, p + 28, p + 32, p + 36, p + 40, p + 44,
            p + 48, p + 52, p + 56, p + 60);
  }
  std::printf("%d calls of each function\n", kCalls);
  return pixels[5] == 0xEE;
}
