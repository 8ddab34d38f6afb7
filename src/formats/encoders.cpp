// Exported pixel encoders, stamped from the format list, and cvt_to_norm.
#include "formats/encode.h"
#include "texelcall/encoders.h"

using namespace texelcall;

#define TC_WRITE_SAMPLE(O, T, RET, LIN, SOA)                            \
  TC_EXPORT void write_sample_##O##_##T(RET colour, void* dst) {        \
    encode<Order::O, Type::T>(colour, dst);                             \
  }
TEXELCALL_FORMATS(TC_WRITE_SAMPLE)

TC_EXPORT int4 cvt_to_norm(float4 value, float4 scale, float4 low) {
  return as_int4(norm_codes(m128(value), m128(scale), m128(low)));
}
