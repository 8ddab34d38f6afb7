// read_imagef(image2d_t, sampler_t, float2) through the image built-in (its
// callback-row lookup included) next to the direct translator + reader pair
// called through function pointers, as a runtime calls them: 256 x 256
// RGBA_UNORM_INT8 and RGBA_FLOAT images, nearest and linear, the same
// coordinates. The ratio of the two is the built-in's overhead.
#include <benchmark/benchmark.h>

#include "cl_images_bench.h"

using namespace tc_bench;

namespace {

// Each benchmark pairs two runners that build the same image from an order and a type and walk the
// same coordinate table, one read per iteration. The built-in gets the image handle and a sampler
// made from the integer value. The direct path has its callbacks looked up before the timed loop,
// so its loop holds just the calls and the coordinate conversion. Both report one item per
// iteration, which makes their times directly comparable.
void builtin(benchmark::State& state, uint32_t order, uint32_t type, uint32_t sampler_value) {
  ClBenchImage image(order, type);
  const float2* coords = cl_coords();
  const ocl_sampler smp{reinterpret_cast<const void*>(uintptr_t(sampler_value))};
  uint32_t i = 0;
  for (auto _ : state) {
    float4 r = read_imagef(image.handle, smp, coords[i++ % kClCoords]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

void direct(benchmark::State& state, uint32_t order, uint32_t type, uint32_t sampler_value) {
  ClBenchImage image(order, type);
  const ClPair pair(order, type, sampler_value);
  const float2* coords = cl_coords();
  uint32_t i = 0;
  // The two filters need different function types: a linear translator also writes two corners and
  // returns the blend fractions, a nearest one returns a single pixel position. Casting a callback
  // to the other branch's type would call it with the wrong arguments.
  if (sampler_value & TEXELCALL_CLK_FILTER_LINEAR) {
    // The volatile slot is reloaded on each call, so the compiler can't turn the call into a
    // direct or inlined one.
    ClLinearTranslate volatile translate = reinterpret_cast<ClLinearTranslate>(pair.translate);
    ClLinearRead volatile read = reinterpret_cast<ClLinearRead>(pair.read);
    for (auto _ : state) {
      int4 c0, c1;
      const float4 frac = translate(cl_coord4(coords[i++ % kClCoords]), image.desc, &c0, &c1);
      float4 r = read(c0, c1, frac, image.desc, image.data);
      benchmark::DoNotOptimize(r);
    }
  } else {
    ClNearestTranslate volatile translate = reinterpret_cast<ClNearestTranslate>(pair.translate);
    ClNearestRead volatile read = reinterpret_cast<ClNearestRead>(pair.read);
    for (auto _ : state) {
      const int4 c = translate(cl_coord4(coords[i++ % kClCoords]), image.desc);
      float4 r = read(c, image.desc, image.data);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// NAME becomes part of two function names, so it must be unique in this file.
#define TC_BENCH_CL(NAME, ORDER, TYPE, SAMPLER)                                                       \
  void BM_builtin_##NAME(benchmark::State& s) { builtin(s, TEXELCALL_CL_##ORDER, TEXELCALL_CL_##TYPE, SAMPLER); } \
  void BM_direct_##NAME(benchmark::State& s) { direct(s, TEXELCALL_CL_##ORDER, TEXELCALL_CL_##TYPE, SAMPLER); }   \
  BENCHMARK(BM_direct_##NAME);                                                                        \
  BENCHMARK(BM_builtin_##NAME);

TC_BENCH_CL(nearest_RGBA_UNORM_INT8, RGBA, UNORM_INT8, kClNearest)
TC_BENCH_CL(linear_RGBA_UNORM_INT8, RGBA, UNORM_INT8, kClLinear)
TC_BENCH_CL(nearest_RGBA_FLOAT, RGBA, FLOAT, kClNearest)
TC_BENCH_CL(linear_RGBA_FLOAT, RGBA, FLOAT, kClLinear)

}  // namespace

BENCHMARK_MAIN();
