// The 16-lane reads against hand-written AVX2 loops doing the same work
// with everything inlined, on the same images and coordinates, single
// thread (items are samples or pixels: compare ns per item):
//
//   lib/hand REPEAT_RGBA_UNORM_INT8: soa16_sample_LINEAR_REPEAT_TRUE_RGBA_UNORM_INT8
//     (through a volatile pointer) against a bilinear loop of two 8-lane
//     chunks: wrap, four gathers, decode, three lerps per channel;
//   lib/hand READ_RGBA_UNSIGNED_INT8: soa16_read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8
//     against two 8-lane gathers and byte shuffles, at random pixels.
//
// The hand loops are references of speed, not of the bits (their blend is
// not the library's).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "sample_bench.h"

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

using namespace tc_bench;

namespace {

using Sample16 = void (*)(float16, float16, const ImageDescriptor*, const void*, float16*, float16*, float16*,
                          float16*);
using Read16 = void (*)(int16, int16, const ImageDescriptor*, const void*, uint16*, uint16*, uint16*, uint16*);

// Library and hand-written versions run as pairs over equal images and equal input arrays, 16
// lanes per iteration. The library side copies 16 coordinates into vectors and makes one indirect
// call; the hand side does the work as two 8-lane halves in the loop body. Results land in one
// array per channel, kept alive with DoNotOptimize. The index then moves on by 16 and wraps, which
// needs kCoords to be a multiple of 16 so that no block runs past the end of the arrays.
void lib_repeat(benchmark::State& state, int size) {
  const SampleImage image(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, size);
  const SampleCoords xy(true, size);
  Sample16 volatile sample = soa16_sample_LINEAR_REPEAT_TRUE_RGBA_UNORM_INT8;
  alignas(64) float16 out[4];
  size_t i = 0;
  for (auto _ : state) {
    float16 x, y;
    std::memcpy(&x, xy.x + i, sizeof x);
    std::memcpy(&y, xy.y + i, sizeof y);
    sample(x, y, &image.desc, image.data, &out[0], &out[1], &out[2], &out[3]);
    benchmark::DoNotOptimize(out);
    i = (i + 16) % kCoords;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}

// REPEAT's corners of one dimension: the wrapped pair and the fraction.
struct Axis {
  __m256i i0, i1;
  __m256 frac;
};
// Drops the whole part of s, scales to pixels and shifts by half a pixel so that pixel centres
// fall on integers. For size 256 and s = 0.001, u is 0.256 - 0.5 = -0.244, its floor is -1 and the
// fraction is 0.756; the pair becomes 255 and 0.
inline Axis repeat_axis(__m256 s, int size) {
  const __m256 u = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(s, _mm256_floor_ps(s)), _mm256_set1_ps(float(size))),
                                 _mm256_set1_ps(0.5f));
  const __m256 f = _mm256_floor_ps(u);
  const __m256i n = _mm256_set1_epi32(size);
  __m256i i0 = _mm256_cvttps_epi32(f);
  __m256i i1 = _mm256_add_epi32(i0, _mm256_set1_epi32(1));
  // The arithmetic shift gives all ones for a negative index, so size is added just there. One
  // addition is enough because u is never below -0.5, which makes -1 the lowest index.
  i0 = _mm256_add_epi32(i0, _mm256_and_si256(n, _mm256_srai_epi32(i0, 31)));
  // The upper neighbour can reach size at most, so a single subtraction brings it back to 0.
  i1 = _mm256_sub_epi32(i1, _mm256_and_si256(n, _mm256_cmpgt_epi32(i1, _mm256_set1_epi32(size - 1))));
  // The fraction uses the floor from before wrapping; a wrapped index of 255 would put it far
  // outside 0 to 1.
  return Axis{i0, i1, _mm256_sub_ps(u, f)};
}

void hand_repeat(benchmark::State& state, int size) {
  const SampleImage image(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, size);
  const SampleCoords xy(true, size);
  const int* base = reinterpret_cast<const int*>(image.data);
  // Row pitch in bytes, for rows of 4-byte pixels with no padding between them.
  const __m256i pitch = _mm256_set1_epi32(4 * size);
  alignas(64) float out[4][16];
  size_t i = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      // These are aligned loads, so the coordinate arrays must start on a 32-byte boundary; steps
      // of 8 floats then keep to it.
      const Axis ax = repeat_axis(_mm256_load_ps(xy.x + i + 8 * k), size);
      const Axis ay = repeat_axis(_mm256_load_ps(xy.y + i + 8 * k), size);
      // Offsets are in bytes, which is why the gathers use a scale of 1. At size 256, pixel (3, 2)
      // lies at 3 * 4 + 2 * 1024 = 2060.
      const __m256i x0 = _mm256_slli_epi32(ax.i0, 2), x1 = _mm256_slli_epi32(ax.i1, 2);
      const __m256i y0 = _mm256_mullo_epi32(ay.i0, pitch), y1 = _mm256_mullo_epi32(ay.i1, pitch);
      const __m256i p00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(x0, y0), 1);
      const __m256i p10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(x1, y0), 1);
      const __m256i p01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(x0, y1), 1);
      const __m256i p11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(x1, y1), 1);
      const __m256 scale = _mm256_set1_ps(1.0f / 255.0f), byte = _mm256_castsi256_ps(_mm256_set1_epi32(0xFF));
      for (int c = 0; c < 4; ++c) {
        const auto channel = [&](__m256i p) {
          // The logical shift brings channel c to the low byte and the mask removes the channels
          // above it, so the signed conversion sees 0 to 255.
          const __m256i v = _mm256_and_si256(_mm256_srli_epi32(p, 8 * c), _mm256_castps_si256(byte));
          return _mm256_mul_ps(_mm256_cvtepi32_ps(v), scale);
        };
        const __m256 t00 = channel(p00), t10 = channel(p10), t01 = channel(p01), t11 = channel(p11);
        // Two blends along x, one per row, then one along y between their results. With t00 = 0.2,
        // t10 = 0.6 and a fraction of 0.25, a is 0.3.
        const __m256 a = _mm256_fmadd_ps(ax.frac, _mm256_sub_ps(t10, t00), t00);
        const __m256 b = _mm256_fmadd_ps(ax.frac, _mm256_sub_ps(t11, t01), t01);
        _mm256_store_ps(out[c] + 8 * k, _mm256_fmadd_ps(ay.frac, _mm256_sub_ps(b, a), a));
      }
    }
    benchmark::DoNotOptimize(out);
    i = (i + 16) % kCoords;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}

// Random pixels of a size x size image, 16 lanes per call.
struct Pixels {
  alignas(64) int x[kCoords], y[kCoords];
  explicit Pixels(int size) {
    // A fixed seed gives lib_read and hand_read the same pixels for a given size.
    uint32_t s = 4242;
    for (size_t i = 0; i < kCoords; ++i) {
      // The shift leaves 24 bits, so the conversion to int can't go negative and the remainder
      // stays within 0 to size - 1. It also drops the low bits, the least random ones of such a
      // generator.
      x[i] = int((s = s * 1664525u + 1013904223u) >> 8) % size;
      y[i] = int((s = s * 1664525u + 1013904223u) >> 8) % size;
    }
  }
};

void lib_read(benchmark::State& state, int size) {
  const SampleImage image(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNSIGNED_INT8, size);
  const Pixels xy(size);
  // The NO_CLAMP reader gets positions that Pixels has already kept inside the image.
  Read16 volatile read = soa16_read_sample_NEAREST_NO_CLAMP_RGBA_UNSIGNED_INT8;
  // In this file uint16 is a vector of 16 unsigned lanes, not a 16-bit integer; hand_read stores
  // the same layout as out[4][16].
  alignas(64) uint16 out[4];
  size_t i = 0;
  for (auto _ : state) {
    int16 x, y;
    std::memcpy(&x, xy.x + i, sizeof x);
    std::memcpy(&y, xy.y + i, sizeof y);
    read(x, y, &image.desc, image.data, &out[0], &out[1], &out[2], &out[3]);
    benchmark::DoNotOptimize(out);
    i = (i + 16) % kCoords;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}

void hand_read(benchmark::State& state, int size) {
  const SampleImage image(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNSIGNED_INT8, size);
  const Pixels xy(size);
  const int* base = reinterpret_cast<const int*>(image.data);
  const __m256i pitch = _mm256_set1_epi32(4 * size);
  alignas(64) uint32_t out[4][16];
  size_t i = 0;
  for (auto _ : state) {
    __m256i w[2];
    for (int k = 0; k < 2; ++k) {
      const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(xy.x + i + 8 * k));
      const __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i*>(xy.y + i + 8 * k));
      w[k] = _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_slli_epi32(x, 2), _mm256_mullo_epi32(y, pitch)), 1);
    }
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 4; ++c)
        _mm256_store_si256(reinterpret_cast<__m256i*>(out[c] + 8 * k),
                           _mm256_and_si256(_mm256_srli_epi32(w[k], 8 * c), _mm256_set1_epi32(0xFF)));
    benchmark::DoNotOptimize(out);
    i = (i + 16) % kCoords;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}

// The initialiser runs before main, so the benchmarks are registered by the time the library looks
// for them.
const int registered = [] {
  for (int size : {256, 2048}) {
    const std::string s = "/" + std::to_string(size);
    benchmark::RegisterBenchmark(("lib/REPEAT_RGBA_UNORM_INT8" + s).c_str(), lib_repeat, size);
    benchmark::RegisterBenchmark(("hand/REPEAT_RGBA_UNORM_INT8" + s).c_str(), hand_repeat, size);
    benchmark::RegisterBenchmark(("lib/READ_RGBA_UNSIGNED_INT8" + s).c_str(), lib_read, size);
    benchmark::RegisterBenchmark(("hand/READ_RGBA_UNSIGNED_INT8" + s).c_str(), hand_read, size);
  }
  return 0;
}();

}  // namespace
#endif

// Stands outside the AVX2 and FMA guard, so a build without them still links and has no benchmarks
// to run.
BENCHMARK_MAIN();
