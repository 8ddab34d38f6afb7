// Linear reads on a cache-resident image, called through function pointers
// as a runtime calls them, next to empty functions called the same way: one
// empty reader, and an empty translator followed by an empty reader (the
// baseline of a whole sampled read).
#include <benchmark/benchmark.h>

#include "linear_views.h"
#include "texelcall/texelcall.h"

using namespace tc_bench;

namespace {

using Reader = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);
using Translator = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);

extern "C" __attribute__((noinline)) float4 empty_linear_reader(int4, int4, float4, const ImageDescriptor*,
                                                                const void*) {
  return float4{};
}
extern "C" __attribute__((noinline)) float4 empty_translator(float4, const ImageDescriptor*, int4*, int4*) {
  return float4{};
}

void run_reads(benchmark::State& state, Reader fn, int dims) {
  const ImageDescriptor d = linear_view(dims);
  Reader volatile slot = fn;
  const float4 frac{0.25f, 0.5f, 0.75f, 0.0f};
  uint32_t i = 0;
  for (auto _ : state) {
    float4 r = slot(linear_corner0(dims, i), linear_corner1(dims, i), frac, &d, linear_image().data);
    ++i;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// The baseline of a sampled read: two empty calls through pointers, the
// translator's corners passing through memory as in a real read.
void BM_two_empty_calls(benchmark::State& state) {
  const ImageDescriptor d = linear_view(2);
  Translator volatile tslot = empty_translator;
  Reader volatile rslot = empty_linear_reader;
  float4 coord{1.5f, 2.5f, 0.0f, 0.0f};
  for (auto _ : state) {
    int4 c0, c1;
    const float4 frac = tslot(coord, &d, &c0, &c1);
    float4 r = rslot(c0, c1, frac, &d, linear_image().data);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_two_empty_calls);

#define TC_BENCH_LINEAR(NAME, DIMS)                                             \
  void BM_##NAME(benchmark::State& s) { run_reads(s, NAME, DIMS); }            \
  BENCHMARK(BM_##NAME);

TC_BENCH_LINEAR(empty_linear_reader, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_NO_CLAMP_RGBA_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_CLAMP_RGBA_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_NO_CLAMP_RGBA_FLOAT, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_CLAMP_RGBA_FLOAT, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_NO_CLAMP_sRGBA_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_CLAMP_sRGBA_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_NO_CLAMP_R_HALF_FLOAT, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_CLAMP_R_HALF_FLOAT, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_NO_CLAMP_INTENSITY_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR2D_CLAMP_INTENSITY_UNORM_INT8, 2)
TC_BENCH_LINEAR(read_sample_LINEAR1D_NO_CLAMP_RGBA_UNORM_INT8, 1)
TC_BENCH_LINEAR(read_sample_LINEAR1D_CLAMP_RGBA_UNORM_INT8, 1)
TC_BENCH_LINEAR(read_sample_LINEAR3D_NO_CLAMP_RGBA_UNORM_INT8, 3)
TC_BENCH_LINEAR(read_sample_LINEAR3D_CLAMP_RGBA_UNORM_INT8, 3)

// A whole sampled read: translator, then reader, both through pointers. The
// readers without border pair with CLAMP_TO_EDGE (its corners stay inside),
// those with border with NONE (the border addressing mode).
void run_sampled(benchmark::State& state, Translator tr, Reader fn, int dims) {
  const ImageDescriptor d = linear_view(dims);
  Translator volatile tslot = tr;
  Reader volatile rslot = fn;
  const float4 step{0.37f, 0.23f, 0.11f, 0.0f};
  float4 coord{0.1f, 0.2f, 0.3f, 0.0f};
  for (auto _ : state) {
    alignas(16) int4 c0, c1;
    const float4 frac = tslot(coord, &d, &c0, &c1);
    float4 r = rslot(c0, c1, frac, &d, linear_image().data);
    benchmark::DoNotOptimize(r);
    coord += step;
    coord = coord - (coord > 0.9f ? 0.8f : 0.0f);
  }
  state.SetItemsProcessed(state.iterations());
}

#define TC_BENCH_SAMPLED(D, ORDER_TYPE)                                                                   \
  void BM_sampled_LINEAR##D##D_NO_CLAMP_##ORDER_TYPE(benchmark::State& s) {                             \
    run_sampled(s, trans_coord_float_float_CLAMP_TO_EDGE_TRUE_LINEAR,                                    \
                read_sample_LINEAR##D##D_NO_CLAMP_##ORDER_TYPE, D);                                      \
  }                                                                                                      \
  BENCHMARK(BM_sampled_LINEAR##D##D_NO_CLAMP_##ORDER_TYPE);                                              \
  void BM_sampled_LINEAR##D##D_CLAMP_##ORDER_TYPE(benchmark::State& s) {                                \
    run_sampled(s, trans_coord_float_float_NONE_TRUE_LINEAR, read_sample_LINEAR##D##D_CLAMP_##ORDER_TYPE, D); \
  }                                                                                                      \
  BENCHMARK(BM_sampled_LINEAR##D##D_CLAMP_##ORDER_TYPE);

TC_BENCH_SAMPLED(2, RGBA_UNORM_INT8)
TC_BENCH_SAMPLED(2, RGBA_FLOAT)
TC_BENCH_SAMPLED(2, sRGBA_UNORM_INT8)
TC_BENCH_SAMPLED(2, R_HALF_FLOAT)
TC_BENCH_SAMPLED(2, INTENSITY_UNORM_INT8)
TC_BENCH_SAMPLED(1, RGBA_UNORM_INT8)
TC_BENCH_SAMPLED(3, RGBA_UNORM_INT8)

}  // namespace

BENCHMARK_MAIN();
