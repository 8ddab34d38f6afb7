// Translators and writers called through function pointers, next to empty
// functions called the same way (the baselines), and a full nearest sampled
// read: translator + reader, both through function pointers.
#include <benchmark/benchmark.h>

#include "bench_image.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

namespace {

// The loops call a function through a volatile pointer with inputs that change on each iteration,
// and keep the results alive with DoNotOptimize. The empty functions share the signatures of the
// real ones and go through the same loops, so subtracting their time removes the cost of the call,
// the input arithmetic and the loop. Translators are timed in a single-position and a two-corner
// form, writers store into a local pixel, and the last group chains a translator into a reader.
// Macros generate and register most of the benchmarks.
extern "C" __attribute__((noinline)) int4 empty_translator(float4, const ImageDescriptor*) { return int4{}; }
extern "C" __attribute__((noinline)) float4 empty_corner_translator(float4, const ImageDescriptor*, int4*, int4*) {
  return float4{};
}
extern "C" __attribute__((noinline)) void empty_writer(float4, void*) {}
extern "C" __attribute__((noinline)) float4 empty_reader(int4, const ImageDescriptor*, const void*) {
  return float4{};
}

// Repeats every 97 calls, with s running from -24 * 0.013 = -0.312 to 72 * 0.013 = 0.936. The
// second component is 0.5 - s, from 0.812 down to -0.436, so both go below zero during a cycle.
// The cast to int comes before the subtraction because unsigned arithmetic would wrap for
// remainders under 24.
float4 coord(uint32_t i) {
  const float s = float(int(i % 97) - 24) * 0.013f;
  return float4{s, 0.5f - s, 0.25f, 0.0f};
}

void run_nearest(benchmark::State& state, int4 (*fn)(float4, const ImageDescriptor*)) {
  BenchImage image(4);
  // Here volatile qualifies the pointer itself, not what it points to, so each iteration loads it
  // again and makes a real indirect call.
  int4 (*volatile slot)(float4, const ImageDescriptor*) = fn;
  uint32_t i = 0;
  for (auto _ : state) {
    int4 r = slot(coord(i++), &image.desc);
    benchmark::DoNotOptimize(r);
  }
}

void run_corner(benchmark::State& state, float4 (*fn)(float4, const ImageDescriptor*, int4*, int4*)) {
  BenchImage image(4);
  float4 (*volatile slot)(float4, const ImageDescriptor*, int4*, int4*) = fn;
  alignas(16) int4 c0, c1;
  uint32_t i = 0;
  for (auto _ : state) {
    float4 r = slot(coord(i++), &image.desc, &c0, &c1);
    benchmark::DoNotOptimize(r);
    // The corners leave through memory and not in the return value, so they need their own
    // DoNotOptimize to count as used.
    benchmark::DoNotOptimize(c0);
    benchmark::DoNotOptimize(c1);
  }
}

// V is deduced from the writer's first parameter, so one loop serves any colour type that can be
// built from four floats.
template <class V>
void run_writer(benchmark::State& state, void (*fn)(V, void*)) {
  void (*volatile slot)(V, void*) = fn;
  // Sixteen bytes hold the widest pixel written here, four 32-bit floats.
  alignas(16) uint8_t pixel[16];
  uint32_t i = 0;
  for (auto _ : state) {
    // The value runs from -0.1 to 28 * 0.041 - 0.1 = 1.048, so colours fall slightly outside 0 to
    // 1 at both ends as well as inside it.
    const float s = float(i++ % 29) * 0.041f - 0.1f;
    slot(V{s, 1.0f - s, 0.5f * s, 0.75f}, pixel);
    benchmark::DoNotOptimize(pixel);
  }
}

// Expanded once for each pair that TEXELCALL_TRANSLATORS lists; every pair yields three
// benchmarks, and the two that return corners share run_corner.
#define TC_BENCH_TRANSLATORS(A, N)                                                                   \
  void BM_trans_coord_float_##A##_##N##_NEAREST(benchmark::State& s) {                               \
    run_nearest(s, trans_coord_float_##A##_##N##_NEAREST);                                           \
  }                                                                                                  \
  BENCHMARK(BM_trans_coord_float_##A##_##N##_NEAREST);                                               \
  void BM_trans_coord_float_float_##A##_##N##_NEAREST(benchmark::State& s) {                         \
    run_corner(s, trans_coord_float_float_##A##_##N##_NEAREST);                                      \
  }                                                                                                  \
  BENCHMARK(BM_trans_coord_float_float_##A##_##N##_NEAREST);                                         \
  void BM_trans_coord_float_float_##A##_##N##_LINEAR(benchmark::State& s) {                          \
    run_corner(s, trans_coord_float_float_##A##_##N##_LINEAR);                                       \
  }                                                                                                  \
  BENCHMARK(BM_trans_coord_float_float_##A##_##N##_LINEAR);

void BM_empty_translator(benchmark::State& s) { run_nearest(s, empty_translator); }
BENCHMARK(BM_empty_translator);
void BM_empty_corner_translator(benchmark::State& s) { run_corner(s, empty_corner_translator); }
BENCHMARK(BM_empty_corner_translator);
TEXELCALL_TRANSLATORS(TC_BENCH_TRANSLATORS)

void BM_empty_writer(benchmark::State& s) { run_writer(s, empty_writer); }
BENCHMARK(BM_empty_writer);
#define TC_BENCH_WRITER(NAME)                                          \
  void BM_##NAME(benchmark::State& s) { run_writer(s, NAME); }        \
  BENCHMARK(BM_##NAME);
TC_BENCH_WRITER(write_sample_RGBA_UNORM_INT8)
TC_BENCH_WRITER(write_sample_RGBA_HALF_FLOAT)
TC_BENCH_WRITER(write_sample_RGBA_SNORM_INT16)
TC_BENCH_WRITER(write_sample_RGBA_FLOAT)
TC_BENCH_WRITER(write_sample_sRGBA_UNORM_INT8)

// A full nearest sampled read against two empty calls made the same way.
void run_sampled_read(benchmark::State& state, int4 (*translator)(float4, const ImageDescriptor*),
                      float4 (*reader)(int4, const ImageDescriptor*, const void*)) {
  // Four bytes a pixel matches the RGBA_UNORM_INT8 readers passed in below; a reader of a wider
  // format would need a larger image.
  BenchImage image(4);
  int4 (*volatile tslot)(float4, const ImageDescriptor*) = translator;
  float4 (*volatile rslot)(int4, const ImageDescriptor*, const void*) = reader;
  uint32_t i = 0;
  for (auto _ : state) {
    // The reader takes the translator's result as its argument, so the two calls form a dependent
    // chain within an iteration, as in a real read.
    float4 r = rslot(tslot(coord(i++), &image.desc), &image.desc, image.data);
    benchmark::DoNotOptimize(r);
  }
}
void BM_two_empty_calls(benchmark::State& s) { run_sampled_read(s, empty_translator, empty_reader); }
BENCHMARK(BM_two_empty_calls);
void BM_sampled_read_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8(benchmark::State& s) {
  run_sampled_read(s, trans_coord_float_CLAMP_TO_EDGE_TRUE_NEAREST, read_sample_NEAREST_NO_CLAMP_RGBA_UNORM_INT8);
}
BENCHMARK(BM_sampled_read_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8);
// Uses the same translator as the benchmark above, so the difference between the two is the cost
// of the CLAMP reader.
void BM_sampled_read_CLAMP_TO_EDGE_TRUE_CLAMP_reader(benchmark::State& s) {
  run_sampled_read(s, trans_coord_float_CLAMP_TO_EDGE_TRUE_NEAREST, read_sample_NEAREST_CLAMP_RGBA_UNORM_INT8);
}
BENCHMARK(BM_sampled_read_CLAMP_TO_EDGE_TRUE_CLAMP_reader);

}  // namespace

BENCHMARK_MAIN();
