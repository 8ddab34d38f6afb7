// The vectorised sampled reads (8 and 16 lanes) next to the scalar pair that
// the selection picks by default (translator, then reader, both through
// function pointers as a runtime calls them), on the same images and the
// same coordinates, single thread: a cache-resident 256 x 256 image and a
// DRAM-sized 2048 x 2048 one. Items are samples: compare ns per item.
#include <benchmark/benchmark.h>

#include <cstring>

#include "sample_bench.h"

using namespace tc_bench;

namespace {

using NearestTranslate = int4 (*)(float4, const ImageDescriptor*);
using NearestRead = float4 (*)(int4, const ImageDescriptor*, const void*);
using Corners = float4 (*)(float4, const ImageDescriptor*, int4*, int4*);
using LinearRead = float4 (*)(int4, int4, float4, const ImageDescriptor*, const void*);
using Sample8 = void (*)(float8, float8, const ImageDescriptor*, const void*, float8*, float8*, float8*, float8*);
using Sample16 = void (*)(float16, float16, const ImageDescriptor*, const void*, float16*, float16*, float16*,
                          float16*);

// A table of cases drives two runners, each building its image and coordinates from a case and a
// size. The scalar runner asks the library for a translator and a reader and takes one sample per
// iteration; the vector runner asks for a single function of 8 or 16 lanes. Selection happens
// before the timed loop, and items are scaled by the lane count so that times per item compare
// across widths. Registration crosses every case with both sizes and all three variants.
struct Case {
  const char* name;
  uint32_t order, type, addressing, normalized, filter;
  bool random_floats = false;
};

texelcall_sampler sampler_of(const Case& c) { return texelcall_sampler{c.addressing, c.normalized, c.filter}; }

// The coordinates depend on normalized and size alone, so all variants of a case sample the same
// points.
void scalar_pair(benchmark::State& state, Case c, int size) {
  const SampleImage image(c.order, c.type, size, c.random_floats);
  const SampleCoords xy(c.normalized != 0, size);
  texelcall_callbacks cb;
  // The 2 asks for two-dimensional callbacks, matching the coordinates below, whose third and
  // fourth components stay zero.
  texelcall_select(c.order, c.type, 2, sampler_of(c), 0, &cb);
  size_t i = 0;
  // The filter decides which translator field is used and which signature the reader is cast to;
  // these must agree with the sampler given to texelcall_select.
  if (c.filter == TEXELCALL_CL_FILTER_LINEAR) {
    Corners volatile translate = reinterpret_cast<Corners>(cb.translate_corners);
    LinearRead volatile read = reinterpret_cast<LinearRead>(cb.read);
    for (auto _ : state) {
      int4 c0, c1;
      // The translator has to run first, as it fills c0 and c1 before they are passed to the
      // reader by value.
      const float4 frac = translate(float4{xy.x[i], xy.y[i], 0.0f, 0.0f}, &image.desc, &c0, &c1);
      float4 r = read(c0, c1, frac, &image.desc, image.data);
      benchmark::DoNotOptimize(r);
      i = (i + 1) % kCoords;
    }
  } else {
    NearestTranslate volatile translate = reinterpret_cast<NearestTranslate>(cb.translate);
    NearestRead volatile read = reinterpret_cast<NearestRead>(cb.read);
    for (auto _ : state) {
      const int4 p = translate(float4{xy.x[i], xy.y[i], 0.0f, 0.0f}, &image.desc);
      float4 r = read(p, &image.desc, image.data);
      benchmark::DoNotOptimize(r);
      i = (i + 1) % kCoords;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// N must be 8 or 16. It picks the vector type, the function type and the width asked of
// texelcall_select_sample, so the cast below matches the function returned.
template <int N>
void vectorised(benchmark::State& state, Case c, int size) {
  const SampleImage image(c.order, c.type, size, c.random_floats);
  const SampleCoords xy(c.normalized != 0, size);
  texelcall_fn fn;
  texelcall_select_sample(c.order, c.type, sampler_of(c), N, &fn);
  using F = std::conditional_t<N == 8, float8, float16>;
  using Fn = std::conditional_t<N == 8, Sample8, Sample16>;
  Fn volatile sample = reinterpret_cast<Fn>(fn);
  // One vector per channel; for 16 lanes each is 64 bytes, which is also the alignment.
  alignas(64) F out[4];
  size_t i = 0;
  for (auto _ : state) {
    F x, y;
    // The size of x sets how many coordinates are copied: 32 bytes for 8 lanes, 64 for 16. memcpy
    // asks no alignment of the source.
    std::memcpy(&x, xy.x + i, sizeof x);
    std::memcpy(&y, xy.y + i, sizeof y);
    sample(x, y, &image.desc, image.data, &out[0], &out[1], &out[2], &out[3]);
    benchmark::DoNotOptimize(out);
    // Steps by whole vectors, so kCoords must be a multiple of N or the last copy would read past
    // the arrays.
    i = (i + N) % kCoords;
  }
  // One call yields N samples; without the factor the vector variants would look N times slower
  // per item than the scalar pair.
  state.SetItemsProcessed(int64_t(state.iterations()) * N);
}

// Fields follow the order of Case: name, order, type, addressing, normalized, filter, then the
// optional random_floats, which one row sets. The name is just a label, so it has to be kept in
// step with the values by hand.
const Case kCases[] = {
    {"NEAREST_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_NEAREST},
    {"LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_FLOAT", TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_FLOAT_RANDOM_BITS", TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR, true},
    {"NEAREST_REPEAT_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, TEXELCALL_CL_ADDRESS_REPEAT,
     1, TEXELCALL_CL_FILTER_NEAREST},
    {"LINEAR_REPEAT_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, TEXELCALL_CL_ADDRESS_REPEAT,
     1, TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_MIRRORED_REPEAT_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8,
     TEXELCALL_CL_ADDRESS_MIRRORED_REPEAT, 1, TEXELCALL_CL_FILTER_LINEAR},
    {"NEAREST_CLAMP_FALSE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, TEXELCALL_CL_ADDRESS_CLAMP, 0,
     TEXELCALL_CL_FILTER_NEAREST},
    {"LINEAR_CLAMP_TRUE_RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, TEXELCALL_CL_ADDRESS_CLAMP, 1,
     TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_CLAMP_TRUE_RGBA_FLOAT", TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT, TEXELCALL_CL_ADDRESS_CLAMP, 1,
     TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_CLAMP_TO_EDGE_TRUE_R_UNORM_INT8", TEXELCALL_CL_R, TEXELCALL_CL_UNORM_INT8,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR},
    {"LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_HALF_FLOAT", TEXELCALL_CL_RGBA, TEXELCALL_CL_HALF_FLOAT,
     TEXELCALL_CL_ADDRESS_CLAMP_TO_EDGE, 1, TEXELCALL_CL_FILTER_LINEAR},
};

// Runs during static initialisation, before main. Twelve cases, two sizes and three variants give
// 72 benchmarks, with names such as soa8/LINEAR_REPEAT_TRUE_RGBA_UNORM_INT8/256, so a filter can
// pick a variant by prefix or a size by suffix.
const int registered = [] {
  for (int size : {256, 2048})
    for (const Case& c : kCases) {
      const std::string tail = std::string(c.name) + "/" + std::to_string(size);
      benchmark::RegisterBenchmark(("pair/" + tail).c_str(), scalar_pair, c, size);
      benchmark::RegisterBenchmark(("soa8/" + tail).c_str(), vectorised<8>, c, size);
      benchmark::RegisterBenchmark(("soa16/" + tail).c_str(), vectorised<16>, c, size);
    }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
