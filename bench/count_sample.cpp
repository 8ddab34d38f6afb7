// Instructions per call of the 8- and 16-lane sampled reads of the README's
// table, on a 256 x 256 image at the benchmark's coordinates.
#include "count_harness.h"
#include "sample_bench.h"

using namespace tc_bench;

namespace {

// The drivers hold references to these images and coordinates by name, so a new format needs its
// own image here before a row can use it.
const SampleImage unorm8(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8, 256);
const SampleImage floats(TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT, 256);
const SampleImage halves(TEXELCALL_CL_RGBA, TEXELCALL_CL_HALF_FLOAT, 256);
const SampleImage r8(TEXELCALL_CL_R, TEXELCALL_CL_UNORM_INT8, 256);
const SampleCoords normalized(true, 256), pixels(false, 256);

// Call i loads the next sizeof(F) / 4 consecutive floats: with float8, call 1 starts at v[8] and
// call 2 at v[16]. The modulo wraps only the start index, so kCoords should be a multiple of 16
// for the last load to end inside the array. memcpy asks no vector alignment of v.
template <class F>
F lanes(const float* v, uint32_t i) {
  F f;
  std::memcpy(&f, v + (i * (sizeof(F) / 4)) % kCoords, sizeof f);
  return f;
}
// One vector per channel; the 8-lane drivers reuse the first 128 of these 256 bytes through out8.
alignas(64) float16 out16[4];
float8* const out8 = reinterpret_cast<float8*>(out16);

#define TC_COUNT_SAMPLE(NAME, IMAGE, XY)                                                                       \
  TC_COUNT(soa8_sample_##NAME, lanes<float8>(XY.x, i), lanes<float8>(XY.y, i), &IMAGE.desc, IMAGE.data, out8, \
           out8 + 1, out8 + 2, out8 + 3)                                                                      \
  TC_COUNT(soa16_sample_##NAME, lanes<float16>(XY.x, i), lanes<float16>(XY.y, i), &IMAGE.desc, IMAGE.data,    \
           out16, out16 + 1, out16 + 2, out16 + 3)

// Nothing checks a row's arguments against its name: the image must have the format named at the
// end, and TRUE goes with normalized, FALSE with pixels.
TC_COUNT_SAMPLE(NEAREST_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_FLOAT, floats, normalized)
TC_COUNT_SAMPLE(NEAREST_REPEAT_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(LINEAR_REPEAT_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(LINEAR_MIRRORED_REPEAT_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(NEAREST_NONE_FALSE_RGBA_UNORM_INT8, unorm8, pixels)
TC_COUNT_SAMPLE(LINEAR_NONE_TRUE_RGBA_UNORM_INT8, unorm8, normalized)
TC_COUNT_SAMPLE(LINEAR_NONE_TRUE_RGBA_FLOAT, floats, normalized)
TC_COUNT_SAMPLE(LINEAR_CLAMP_TO_EDGE_TRUE_R_UNORM_INT8, r8, normalized)
TC_COUNT_SAMPLE(LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_HALF_FLOAT, halves, normalized)

}  // namespace

TC_COUNT_MAIN()
