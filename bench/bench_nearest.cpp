// Nearest reads on a cache-resident 256 x 256 image, called through function
// pointers as a runtime calls them, next to an empty function called the same
// way (the baseline).
#include <benchmark/benchmark.h>

#include "bench_image.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

namespace {

// One loop serves readers of any result type: it builds an image with the format's pixel size,
// walks it row by row through a volatile function pointer and counts each read as an item. The
// empty reader passes through the same loop, so its time covers the call and the coordinate
// arithmetic.
extern "C" __attribute__((noinline)) float4 empty_reader(int4, const ImageDescriptor*, const void*) {
  return float4{};
}

// R is deduced from the reader, since not every format has to return float4.
template <class R>
void run_reads(benchmark::State& state, R (*fn)(int4, const ImageDescriptor*, const void*), unsigned pixel_bytes) {
  BenchImage image(pixel_bytes);
  R (*volatile slot)(int4, const ImageDescriptor*, const void*) = fn;
  uint32_t i = 0;
  for (auto _ : state) {
    R r = slot(BenchImage::coord(i++), &image.desc, image.data);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// BYTES must be the pixel size of the format in NAME, because it sets the image's pitch and
// storage.
#define TC_BENCH_READ(NAME, BYTES)                                                      \
  void BM_##NAME(benchmark::State& s) { run_reads(s, NAME, BYTES); }                   \
  BENCHMARK(BM_##NAME);

TC_BENCH_READ(empty_reader, 4)
TC_BENCH_READ(read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8, 4)
TC_BENCH_READ(read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8, 4)
TC_BENCH_READ(read_sample_NEAREST_NO_CLAMP_RGBA_FLOAT, 16)
TC_BENCH_READ(read_sample_NEAREST_CLAMP_RGBA_FLOAT, 16)
TC_BENCH_READ(read_sample_NEAREST_NO_CLAMP_sRGBA_UNORM_INT8, 4)
TC_BENCH_READ(read_sample_NEAREST_CLAMP_sRGBA_UNORM_INT8, 4)
TC_BENCH_READ(read_sample_NEAREST_NO_CLAMP_R_HALF_FLOAT, 2)
TC_BENCH_READ(read_sample_NEAREST_CLAMP_R_HALF_FLOAT, 2)
TC_BENCH_READ(read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT16, 8)
TC_BENCH_READ(read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT16, 8)

}  // namespace

BENCHMARK_MAIN();
