// Per-pixel cost of the vectorised RGBA_UNSIGNED_INT8 read and write against
// the same number of scalar calls. Functions are called through volatile
// pointers so that nothing is inlined or hoisted.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_image.h"
#include "texelcall/texelcall.h"

namespace {

using tc_bench::BenchImage;

// The argument is the distance between pixels in bytes; 4 fits one RGBA_UNSIGNED_INT8 pixel and
// matches the steps of 4 in the write benchmarks.
BenchImage bench_image(4);
// Output shared by the reads: 256 bytes, filled as four uint16 by the 16-lane read or as sixteen
// uint4 by 16 scalar reads. The 4-pixel cases use only the first 64 bytes.
alignas(64) uint16 out[4];
constexpr int kWidth = BenchImage::kSize, kHeight = BenchImage::kSize;
const ImageDescriptor& image() { return bench_image.desc; }
unsigned char* const pixels = bench_image.data;

template <class I, class U>
void soa_read(benchmark::State& state,
              void (*const volatile fn)(I, I, const ImageDescriptor*, const void*, U*, U*, U*, U*), bool half) {
  constexpr int n = sizeof(I) / 4;
  I x, y;
  for (int i = 0; i < n; ++i) {
    x[i] = (i * 5) % kWidth;
    y[i] = (i * 3) % kHeight;
    // Odd lanes get a negative x (lane 1 gets -2, lane 3 gets -4) while y stays in range, so 8 of
    // 16 lanes, or 2 of 4, remain inside.
    if (half && i % 2) x[i] = -1 - i;  // every other lane outside
  }
  U* o = reinterpret_cast<U*>(out);
  for (auto _ : state) {
    fn(x, y, &image(), pixels, o, o + 1, o + 2, o + 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);  // pixels
}

uint4 (*const volatile scalar_read)(int4, const ImageDescriptor*, const void*) =
    read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8;

template <int n>
void scalar_reads(benchmark::State& state, bool half) {
  int4 c[n];
  // These coordinates must stay equal to the ones soa_read gives lane i, the outside ones
  // included, or the two timings no longer cover the same pixels.
  for (int i = 0; i < n; ++i) c[i] = int4{half && i % 2 ? -1 - i : (i * 5) % kWidth, (i * 3) % kHeight, 0, 0};
  uint4* o = reinterpret_cast<uint4*>(out);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) o[i % 16] = scalar_read(c[i], &image(), pixels);
    benchmark::ClobberMemory();
  }
  // Counts pixels rather than calls, as soa_read does, so the item rates of both kinds compare
  // directly.
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_soa16_read_clamp_all_inside(benchmark::State& s) {
  soa_read(s, soa16_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, false);
}
void BM_soa16_read_clamp_half_inside(benchmark::State& s) {
  soa_read(s, soa16_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, true);
}
void BM_scalar16_read_clamp_all_inside(benchmark::State& s) { scalar_reads<16>(s, false); }
void BM_scalar16_read_clamp_half_inside(benchmark::State& s) { scalar_reads<16>(s, true); }
void BM_soa4_read_clamp_all_inside(benchmark::State& s) {
  soa_read(s, soa4_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, false);
}
void BM_soa4_read_clamp_half_inside(benchmark::State& s) {
  soa_read(s, soa4_read_sample_NEAREST_CLAMP_RGBA_UNSIGNED_INT8, true);
}
void BM_scalar4_read_clamp_all_inside(benchmark::State& s) { scalar_reads<4>(s, false); }
void BM_scalar4_read_clamp_half_inside(benchmark::State& s) { scalar_reads<4>(s, true); }

void (*const volatile soa16_write)(uint16, uint16, uint16, uint16, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) =
    soa16_write_sample_RGBA_UNSIGNED_INT8;

void BM_soa16_write(benchmark::State& state) {
  // The 300 in lane 2 does not fit in 8 bits, so the input is not all in range. The scalar
  // benchmark passes 300 too, but as the third channel of each pixel.
  const uint16 v = {1, 2, 300, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  unsigned char* p = pixels;
  for (auto _ : state) {
    soa16_write(v, v, v, v, p, p + 4, p + 8, p + 12, p + 16, p + 20, p + 24, p + 28, p + 32, p + 36, p + 40,
                p + 44, p + 48, p + 52, p + 56, p + 60);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 16);
}

void (*const volatile scalar_write)(uint4, void*) = write_sample_RGBA_UNSIGNED_INT8;

void BM_scalar16_write(benchmark::State& state) {
  unsigned char* p = pixels;
  for (auto _ : state) {
    // 1u + i is unsigned, so the braced uint4 needs no narrowing conversion from int.
    for (int i = 0; i < 16; ++i) scalar_write(uint4{1u + i, 2, 300, 4}, p + 4 * i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 16);
}

}  // namespace

BENCHMARK(BM_soa16_read_clamp_all_inside);
BENCHMARK(BM_scalar16_read_clamp_all_inside);
BENCHMARK(BM_soa16_read_clamp_half_inside);
BENCHMARK(BM_scalar16_read_clamp_half_inside);
BENCHMARK(BM_soa4_read_clamp_all_inside);
BENCHMARK(BM_scalar4_read_clamp_all_inside);
BENCHMARK(BM_soa4_read_clamp_half_inside);
BENCHMARK(BM_scalar4_read_clamp_half_inside);
// Both writers overwrite the first 64 bytes of the image that the reads use, and they are
// registered after them.
BENCHMARK(BM_soa16_write);
BENCHMARK(BM_scalar16_write);
BENCHMARK_MAIN();
