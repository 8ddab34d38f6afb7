// Instructions per call of every linear reader on its inside path (the first
// corner walks the image, the second is the next position in every
// dimension), and of the four blend kernels.
#include "count_harness.h"
#include "linear_views.h"
#include "texelcall/texelcall.h"

using namespace tc_bench;

namespace {

const ImageDescriptor desc1 = linear_view(1), desc2 = linear_view(2), desc3 = linear_view(3);
const ImageDescriptor* const descs[4] = {nullptr, &desc1, &desc2, &desc3};
uint8_t* const data = linear_image().data;

const float4 kFrac{0.25f, 0.5f, 0.75f, 0.0f};

#define TC_COUNT_LINEAR_ARGS(D) linear_corner0(D, i), linear_corner1(D, i), kFrac, descs[D], data
#define TC_COUNT_LINEAR_DIM(O, T, D)                                                     \
  TC_COUNT(read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T, TC_COUNT_LINEAR_ARGS(D)) \
  TC_COUNT(read_sample_LINEAR##D##D_CLAMP_##O##_##T, TC_COUNT_LINEAR_ARGS(D))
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
