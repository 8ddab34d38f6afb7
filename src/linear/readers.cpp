// Exported linear readers, stamped from the format list: 1, 2 and 3
// dimensions, without and with the border test, for every filterable format.
#include "linear/linear.h"
#include "texelcall/linear.h"

using namespace texelcall;

// D_NO_CLAMP_ and D_CLAMP_ are single tokens, so the D that starts them is not the macro
// parameter: with D = 2 the name begins read_sample_LINEAR2D_NO_CLAMP_ and ends with the order and
// the type.
#define TC_LINEAR_DIM(O, T, D)                                                                         \
  TC_EXPORT float4 read_sample_LINEAR##D##D_NO_CLAMP_##O##_##T(                                        \
      int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data) {                 \
    return read_linear<Order::O, Type::T, D, false>(c0, c1, frac, image, data);                        \
  }                                                                                                    \
  TC_EXPORT float4 read_sample_LINEAR##D##D_CLAMP_##O##_##T(                                           \
      int4 c0, int4 c1, float4 frac, const ImageDescriptor* image, const void* data) {                 \
    return read_linear<Order::O, Type::T, D, true>(c0, c1, frac, image, data);                         \
  }
// A format whose LIN is off stamps no reader here. RET goes unused because a blended result is
// float4 whatever the format's own type.
#define TC_LINEAR(O, T, RET, LIN, SOA) \
  TEXELCALL_IF(LIN, TC_LINEAR_DIM(O, T, 1) TC_LINEAR_DIM(O, T, 2) TC_LINEAR_DIM(O, T, 3))
TEXELCALL_FORMATS(TC_LINEAR)
