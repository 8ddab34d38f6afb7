// Instructions per call of every linear reader on its inside path (the first
// corner walks the image, the second is the next position in every
// dimension), and of the four blend kernels.
#include "bench_image.h"
#include "count_harness.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

namespace {

// Pixels 16 bytes apart serve every format: a reader's instructions do not
// depend on the pitch, and each reads only its own pixels' bytes. The 1D and
// 3D descriptors view the same storage.
BenchImage image(16);

ImageDescriptor view(int dims) {
  ImageDescriptor d = image.desc;
  if (dims == 1) {
    d.extent = int4{BenchImage::kSize, 1, 1, 1};
    d.pitch = uint4{16, 0, 0, 0};
    d.checkMask = 0x000F;
  } else if (dims == 3) {
    d.extent = int4{16, 16, 16, 1};
    d.pitch = uint4{16, 16 * 16, 16 * 16 * 16, 0};
    d.checkMask = 0x0FFF;
  }
  d.lastIndex = d.extent - 1;
  return d;
}
const ImageDescriptor desc1 = view(1), desc2 = view(2), desc3 = view(3);
const ImageDescriptor* const descs[4] = {nullptr, &desc1, &desc2, &desc3};

int4 corner0(int dims, uint32_t i) {
  if (dims == 3) return int4{int(i % 15), int(i / 15 % 15), int(i / 225 % 15), 0};
  const int x = int(i % (BenchImage::kSize - 1));
  return dims == 1 ? int4{x, 0, 0, 0} : int4{x, int(i / (BenchImage::kSize - 1) % (BenchImage::kSize - 1)), 0, 0};
}
int4 corner1(int dims, uint32_t i) {
  return corner0(dims, i) + int4{1, dims >= 2 ? 1 : 0, dims >= 3 ? 1 : 0, 0};
}
const float4 kFrac{0.25f, 0.5f, 0.75f, 0.0f};

#define TC_COUNT_LINEAR_DIM(O, T, D)                                                                    \
  TC_COUNT(read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, corner0(D, i), corner1(D, i), kFrac, descs[D], \
           image.data)                                                                                  \
  TC_COUNT(read_sample_LINEAR##D##D_CLAMP_##O##_##T, corner0(D, i), corner1(D, i), kFrac, descs[D], image.data)
#define TC_COUNT_LINEAR(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(LIN, TC_COUNT_LINEAR_DIM(O, T, 1) TC_COUNT_LINEAR_DIM(O, T, 2) TC_COUNT_LINEAR_DIM(O, T, 3))
TEXELCALL_FORMATS(TC_COUNT_LINEAR)

const float4 kT[8] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.9f, 1.0f, 0.1f, 0.2f},
                      {0.3f, 0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.8f},
                      {0.1f, 0.3f, 0.5f, 0.7f}, {0.9f, 0.7f, 0.5f, 0.3f}};
TC_COUNT(SampleImage1DFloat, kT[0], kT[1], kFrac)
TC_COUNT(SampleImage2DFloat, kT[0], kT[1], kT[2], kT[3], kFrac)
TC_COUNT(SampleImage2DFloatCh1, kT[0], kFrac)
TC_COUNT(SampleImage3DFloat, kT[0], kT[1], kT[2], kT[3], kT[4], kT[5], kT[6], kT[7], kFrac)

}  // namespace

TC_COUNT_MAIN()
