// Instructions per call of read_imagef(image2d_t, sampler_t, float2):
// nearest and linear RGBA_UNORM_INT8 and RGBA_FLOAT, on the benchmark's
// images and coordinates.
//  - The built-in's self cost (callgrind's, the leaf functions it enters not
//    included), the mean over the four drivers; it is an overload, so it is
//    named by the demangled signature callgrind reports.
//  - "calls of builtin_X": everything one built-in call executes (the
//    built-in, the entry, the reader); "calls of
//    direct_X": the same row's leaf translator and reader called directly,
//    as a runtime calls the pair. Their difference is what the built-in
//    costs beyond the two leaf calls. The built-in runs the sampler's entry
//    instead of the row's translator, so that difference also holds what
//    the entry executes more (or less) than the translator; both are listed.
#include "cl_images_bench.h"
#include "count_harness.h"

#include <string>

using namespace tc_bench;

namespace {

using ReadImagef = float4 (*)(ocl_image2d_ro, ocl_sampler, float2);

// Made before any driver runs, so that no driver's cost holds their setup.
ClBenchImage unorm_image(TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8);
ClBenchImage float_image(TEXELCALL_CL_RGBA, TEXELCALL_CL_FLOAT);
const float2* const coords = cl_coords();

__attribute__((always_inline)) inline void builtin(const ClBenchImage& image, uint32_t sampler_value) {
  const ocl_sampler smp{reinterpret_cast<const void*>(uintptr_t(sampler_value))};
  ReadImagef volatile slot = &read_imagef;
  for (uint32_t i = 0; i < ::tc_count::kCalls; ++i) ::tc_count::consume(slot(image.handle, smp, coords[i % kClCoords]));
}

__attribute__((always_inline)) inline void direct(const ClBenchImage& image, const ClPair& pair, uint32_t sampler_value) {
  if (sampler_value & TEXELCALL_CLK_FILTER_LINEAR) {
    ClLinearTranslate volatile translate = reinterpret_cast<ClLinearTranslate>(pair.translate);
    ClLinearRead volatile read = reinterpret_cast<ClLinearRead>(pair.read);
    for (uint32_t i = 0; i < ::tc_count::kCalls; ++i) {
      int4 c0, c1;
      const float4 frac = translate(cl_coord4(coords[i % kClCoords]), image.desc, &c0, &c1);
      ::tc_count::consume(read(c0, c1, frac, image.desc, image.data));
    }
  } else {
    ClNearestTranslate volatile translate = reinterpret_cast<ClNearestTranslate>(pair.translate);
    ClNearestRead volatile read = reinterpret_cast<ClNearestRead>(pair.read);
    for (uint32_t i = 0; i < ::tc_count::kCalls; ++i)
      ::tc_count::consume(read(translate(cl_coord4(coords[i % kClCoords]), image.desc), image.desc, image.data));
  }
}

const char kName[] = "read_imagef(ocl_image2d_ro, ocl_sampler, float __vector(2))";

}  // namespace

// One built-in driver and one direct driver per case; plain names, so that
// the "calls of" lines can name them.
#define TC_COUNT_CL(NAME, IMAGE, ORDER, TYPE, SAMPLER)                                                     \
  extern "C" __attribute__((noinline)) void builtin_##NAME() { builtin(IMAGE, SAMPLER); }                   \
  namespace {                                                                                               \
  const ClPair pair_##NAME(TEXELCALL_CL_##ORDER, TEXELCALL_CL_##TYPE, SAMPLER);                           \
  }                                                                                                         \
  extern "C" __attribute__((noinline)) void direct_##NAME() { direct(IMAGE, pair_##NAME, SAMPLER); }       \
  static ::tc_count::Register register_builtin_##NAME(kName, builtin_##NAME);                              \
  static ::tc_count::Register register_direct_##NAME("calls of direct_" #NAME, direct_##NAME);             \
  static ::tc_count::Register register_calls_##NAME("calls of builtin_" #NAME);                            \
  static ::tc_count::Register register_beyond_##NAME("calls of builtin_" #NAME " - calls of direct_" #NAME);

TC_COUNT_CL(nearest_RGBA_UNORM_INT8, unorm_image, RGBA, UNORM_INT8, kClNearest)
TC_COUNT_CL(linear_RGBA_UNORM_INT8, unorm_image, RGBA, UNORM_INT8, kClLinear)
TC_COUNT_CL(nearest_RGBA_FLOAT, float_image, RGBA, FLOAT, kClNearest)
TC_COUNT_CL(linear_RGBA_FLOAT, float_image, RGBA, FLOAT, kClLinear)

// The entries of the benchmark's sampler (normalised, CLAMP_TO_EDGE) and the
// translators they stand in for, each run by two drivers.
namespace {
const char kNearestEntry[] =
    "nearest_entry_CLAMP_TO_EDGE_TRUE(float __vector(4), ImageDescriptor const*, void const*, float __vector(4) "
    "(*)(int __vector(4), ImageDescriptor const*, void const*))";
const char kNearestTranslator[] = "trans_coord_float_CLAMP_TO_EDGE_TRUE_NEAREST";
const char kLinearEntry[] =
    "linear_entry_CLAMP_TO_EDGE_TRUE(float __vector(4), ImageDescriptor const*, void const*, float __vector(4) "
    "(*)(int __vector(4), int __vector(4), float __vector(4), ImageDescriptor const*, void const*))";
const char kLinearTranslator[] = "trans_coord_float_float_CLAMP_TO_EDGE_TRUE_LINEAR";
const std::string kNearestLess = std::string(kNearestEntry) + " - " + kNearestTranslator;
const std::string kLinearLess = std::string(kLinearEntry) + " - " + kLinearTranslator;
::tc_count::Register entries[] = {
    ::tc_count::Register(kNearestEntry),      ::tc_count::Register(kNearestEntry),
    ::tc_count::Register(kNearestTranslator), ::tc_count::Register(kNearestTranslator),
    ::tc_count::Register(kNearestLess.c_str()), ::tc_count::Register(kLinearEntry),
    ::tc_count::Register(kLinearEntry),       ::tc_count::Register(kLinearTranslator),
    ::tc_count::Register(kLinearTranslator),  ::tc_count::Register(kLinearLess.c_str())};
}  // namespace

TC_COUNT_MAIN()
