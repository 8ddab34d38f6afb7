// Instruction counts of the linear readers under callgrind: each reader is
// called kCalls times through a volatile function pointer on a small,
// cache-resident image with every neighbour inside. Instructions per call =
// the symbol's self Ir / kCalls (the ret included).
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.out build/release/bench/count_linear
//   callgrind_annotate cg.out | grep read_sample_LINEAR
#include <cstdio>
#include <cstring>

#include "texelcall/texelcall.h"

namespace {

constexpr int kCalls = 1000;

using Reader = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);

alignas(64) unsigned char pixels[4 * 4 * 4 * 16];

ImageDescriptor descriptor(int dims, unsigned pixel_bytes) {
  ImageDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.extent = int4{4, dims >= 2 ? 4 : 1, dims >= 3 ? 4 : 1, 1};
  d.lastIndex = d.extent - 1;
  d.pitch = uint4{pixel_bytes, dims >= 2 ? 4 * pixel_bytes : 0, dims >= 3 ? 16 * pixel_bytes : 0, 0};
  d.checkMask = dims == 1 ? 0x000F : dims == 2 ? 0x00FF : 0x0FFF;
  return d;
}

float sink;

void run(Reader f, int dims, unsigned pixel_bytes) {
  const ImageDescriptor d = descriptor(dims, pixel_bytes);
  Reader volatile fp = f;
  const int4 c0{1, dims >= 2 ? 1 : 0, dims >= 3 ? 1 : 0, 0};
  const int4 c1 = c0 + int4{1, dims >= 2 ? 1 : 0, dims >= 3 ? 1 : 0, 0};
  const float4 frac{0.25f, 0.5f, 0.75f, 0.0f};
  float acc = 0;
  for (int i = 0; i < kCalls; ++i) acc += fp(c0, c1, frac, &d, pixels)[0];
  sink = acc;
}

}  // namespace

int main() {
  for (unsigned i = 0; i < sizeof pixels; ++i) pixels[i] = (unsigned char)(i * 37 + 11);
#define TC_COUNT_DIM(O, T, D, BYTES)                               \
  run(read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, D, BYTES);      \
  run(read_sample_LINEAR##D##D_CLAMP_##O##_##T, D, BYTES);
#define TC_COUNT(O, T, BYTES) TC_COUNT_DIM(O, T, 1, BYTES) TC_COUNT_DIM(O, T, 2, BYTES) TC_COUNT_DIM(O, T, 3, BYTES)
  TC_COUNT(RGBA, UNORM_INT8, 4)
  TC_COUNT(RGBA, FLOAT, 16)
  TC_COUNT(sRGBA, UNORM_INT8, 4)
  TC_COUNT(R, HALF_FLOAT, 2)
  TC_COUNT(INTENSITY, UNORM_INT8, 1)
  TC_COUNT(LUMINANCE, HALF_FLOAT, 2)
  TC_COUNT(RGBA, HALF_FLOAT, 8)
  TC_COUNT(RGBA, SNORM_INT16, 8)
  std::printf("%d calls per reader\n", kCalls);
  return 0;
}
