// Linear reads on a cache-resident image, called through function pointers
// as a runtime calls them, next to empty functions called the same way: one
// empty reader, and an empty translator followed by an empty reader (the
// baseline of a whole sampled read).
#include <benchmark/benchmark.h>

#include "bench_image.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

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

// Pixels 16 bytes apart serve every format (pitch does not change a
// reader's work); the 1D and 3D descriptors view the same storage.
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

int4 corner0(int dims, uint32_t i) {
  if (dims == 3) return int4{int(i % 15), int(i / 15 % 15), int(i / 225 % 15), 0};
  const int x = int(i % (BenchImage::kSize - 1));
  return dims == 1 ? int4{x, 0, 0, 0} : int4{x, int(i / (BenchImage::kSize - 1) % (BenchImage::kSize - 1)), 0, 0};
}

void run_reads(benchmark::State& state, Reader fn, int dims) {
  const ImageDescriptor d = view(dims);
  Reader volatile slot = fn;
  const int4 step{1, dims >= 2 ? 1 : 0, dims >= 3 ? 1 : 0, 0};
  const float4 frac{0.25f, 0.5f, 0.75f, 0.0f};
  uint32_t i = 0;
  for (auto _ : state) {
    const int4 c0 = corner0(dims, i++);
    float4 r = slot(c0, c0 + step, frac, &d, image.data);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// The baseline of a sampled read: two empty calls through pointers, the
// translator's corners passing through memory as in a real read.
void BM_two_empty_calls(benchmark::State& state) {
  const ImageDescriptor d = view(2);
  Translator volatile tslot = empty_translator;
  Reader volatile rslot = empty_linear_reader;
  float4 coord{1.5f, 2.5f, 0.0f, 0.0f};
  for (auto _ : state) {
    int4 c0, c1;
    const float4 frac = tslot(coord, &d, &c0, &c1);
    float4 r = rslot(c0, c1, frac, &d, image.data);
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

}  // namespace

BENCHMARK_MAIN();
