// Instructions per call of read_imagef(image2d_t, sampler_t, float2) itself,
// the leaf translator and reader it calls not included (callgrind's self
// cost): nearest and linear RGBA_UNORM_INT8 and RGBA_FLOAT, on the
// benchmark's images and coordinates. The built-in is an overload, so its
// drivers are named by the demangled signature callgrind reports.
#include "cl_images_bench.h"
#include "count_harness.h"

using namespace tc_bench;

namespace {

using ReadImagef = float4 (*)(ocl_image2d_ro, ocl_sampler, float2);

template <uint32_t Order, uint32_t Type, uint32_t Sampler>
__attribute__((noinline)) void drive() {
  static ClBenchImage image(Order, Type);
  const float2* coords = cl_coords();
  const ocl_sampler smp{reinterpret_cast<const void*>(uintptr_t(Sampler))};
  ReadImagef volatile slot = &read_imagef;
  for (uint32_t i = 0; i < ::tc_count::kCalls; ++i) ::tc_count::consume(slot(image.handle, smp, coords[i % kClCoords]));
}

// Every driver calls the same function: the count is the mean over the four.
const char kName[] = "read_imagef(ocl_image2d_ro, ocl_sampler, float __vector(2))";
::tc_count::Register r1(kName, drive<TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, kClNearest>);
::tc_count::Register r2(kName, drive<TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, kClLinear>);
::tc_count::Register r3(kName, drive<TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT, kClNearest>);
::tc_count::Register r4(kName, drive<TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT, kClLinear>);

}  // namespace

TC_COUNT_MAIN()
