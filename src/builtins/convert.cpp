// Exported width conversions, narrowings and selects, stamped from the
// lists of texelcall/builtins.h.
#include "builtins/convert.h"
#include "texelcall/builtins.h"

using namespace texelcall;

// The signatures are the same for zext and sext, so op alone decides how elements are read: an
// 8-bit -1 widened to 16 bits gives 255 under zext and -1 under sext.
#define TC_WIDTH_CONVERSION(op, N, A, B)                                                \
  TC_EXPORT tc_v##N##i##B __ocl_##op##_v##N##i##A##_v##N##i##B(tc_v##N##i##A x) {       \
    return convert_width<Width::op, tc_v##N##i##B>(x);                                  \
  }
// A trunc entry must shrink the element and a zext or sext entry must not, or the static_assert in
// convert_width stops the build.
TEXELCALL_WIDTH_CONVERSIONS(TC_WIDTH_CONVERSION)

#define TC_NARROWING(S, N)                                                        \
  TC_EXPORT tc_v##N##f32 __ocl_trunc_double##S##_float##S(tc_v##N##f64 x) {       \
    return narrow_double<tc_v##N##f32>(x);                                        \
  }
TEXELCALL_NARROWINGS(TC_NARROWING)

#define TC_SELECT(N, B)                                                                          \
  TC_EXPORT tc_v##N##i##B __ocl_select_v##N##i##B(tc_v##N##i##B a, tc_v##N##i##B b, tc_v##N##i##B mask) { \
    return select_by_top_bit(a, b, mask);                                                        \
  }
TEXELCALL_SELECTS(TC_SELECT)
