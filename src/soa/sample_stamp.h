// The stamping of one filter's sampled reads (included by the two source
// files of the family, with TC_SAMPLE_FAMILY and TC_SAMPLE_LINEAR set).
using namespace texelcall;

namespace {
// The translator of each addressing word; every mode but CLAMP_TO_EDGE
// reads with the border test.
constexpr Addressing kTranslator_NONE = Addressing::NONE;
constexpr Addressing kTranslator_CLAMP_TO_EDGE = Addressing::CLAMP_TO_EDGE;
constexpr Addressing kTranslator_REPEAT = Addressing::REPEAT;
constexpr Addressing kTranslator_MIRRORED_REPEAT = Addressing::MIRRORED_REPEAT;
constexpr bool kNormalized_FALSE = false;
constexpr bool kNormalized_TRUE = true;
}  // namespace

#define TC_SAMPLE_NAME3(N, F, A, NORM, O, T) soa##N##_sample_##F##_##A##_##NORM##_##O##_##T
#define TC_SAMPLE_NAME2(N, F, A, NORM, O, T) TC_SAMPLE_NAME3(N, F, A, NORM, O, T)
#define TC_SAMPLE_STR2(X) #X
#define TC_SAMPLE_STR(X) TC_SAMPLE_STR2(X)
#define TC_SAMPLE_DEFINE(N, A, NORM, O, T, RET)                                                      \
  TC_EXPORT void TC_SAMPLE_NAME2(N, TC_SAMPLE_FAMILY, A, NORM, O, T)(TEXELCALL_SAMPLE_PARAMS(N, RET)) { \
    soa_sample<Order::O, Type::T, kTranslator_##A, kNormalized_##NORM, TC_SAMPLE_LINEAR, N>(x, y, image, \
                                                                                            data, r, g, b, a); \
  }
// CLAMP reads exactly as NONE does (NONE's translator, then the border
// test): its names are aliases of NONE's functions.
#define TC_SAMPLE_ALIAS(N, A, NORM, O, T, RET)                                                       \
  TC_EXPORT void TC_SAMPLE_NAME2(N, TC_SAMPLE_FAMILY, A, NORM, O, T)(TEXELCALL_SAMPLE_PARAMS(N, RET)) \
      __attribute__((alias(TC_SAMPLE_STR(TC_SAMPLE_NAME2(N, TC_SAMPLE_FAMILY, NONE, NORM, O, T)))));
#define TC_SAMPLE_FN_NONE TC_SAMPLE_DEFINE
#define TC_SAMPLE_FN_CLAMP TC_SAMPLE_ALIAS
#define TC_SAMPLE_FN_CLAMP_TO_EDGE TC_SAMPLE_DEFINE
#define TC_SAMPLE_FN_REPEAT TC_SAMPLE_DEFINE
#define TC_SAMPLE_FN_MIRRORED_REPEAT TC_SAMPLE_DEFINE
#define TC_SAMPLE_FN(N, A, NORM, O, T, RET) TC_SAMPLE_FN_##A(N, A, NORM, O, T, RET)
#define TC_SAMPLE_WIDTHS_OF(A, NORM, O, T, RET) TEXELCALL_SAMPLE_WIDTHS(TC_SAMPLE_FN, A, NORM, O, T, RET)
#define TC_SAMPLE_FORMAT_ALL(O, T, RET) TEXELCALL_SAMPLERS(TC_SAMPLE_WIDTHS_OF, O, T, RET)
TEXELCALL_FORMATS(TC_SAMPLE_FORMAT)
