// The maths functions of the lists on half, every width and address space:
// the float function on the arguments' float values, its results rounded to
// half once (half.h). fma is exact: the product and sum in double (a half product is
// exact there and the sum rounded once, innocuously for the half rounding
// after it).
#include "cl_builtins/half.h"
#include "cl_builtins/maths.h"

namespace texelcall::cl::fp16 {

template <class R, class V>
TC_CL_INLINE R fma(V a, V b, V c) {
  auto x = to_floats(a), y = to_floats(b), z = to_floats(c);
  rebind<R, double> d{};
  for (int i = 0; i < width<R>; ++i) set(d, i, double(get(x, i)) * double(get(y, i)) + double(get(z, i)));
  ushort h[width<R>];
  encode_lanes<Rnd::Rte>(d, h);
  return from_codes<R>(h);
}

// fract below 1 in half: the float fract of a tiny negative half rounds to
// 1.0 there, so the largest half below 1 bounds it.
struct fract {
  template <class F>
  using out = F;
  TC_CL_INLINE float operator()(float x, float* i) const {
    float f = fn::fract{}(x, i);
    return f > 0x1.ffcp-1f ? 0x1.ffcp-1f : f;
  }
};

}  // namespace texelcall::cl::fp16

namespace tc = ::texelcall::cl;

#define TC_MH(name, set, shape) TC_CL_DEFINE(set, name, tc::fn::name, shape, TC_CL_R_SAME, LANES_HALF)
TC_CL_MATH_UNARY(TC_MH, TC_CL_SET_HALF, V)
TC_CL_MATH_BINARY(TC_MH, TC_CL_SET_HALF, VV)
TC_CL_MATH_BINARY_SCALAR(TC_MH, TC_CL_SET_HALF_VECTOR, VS)
TC_CL_MATH_INT_ARG(TC_MH, TC_CL_SET_HALF, VI)
TC_MH(ldexp, TC_CL_SET_HALF_VECTOR, VI1)
TC_MH(mad, TC_CL_SET_HALF, VVV)
TC_CL_DEFINE(TC_CL_SET_HALF, fma, tc::fp16::fma, VVV, TC_CL_R_SAME, CALL)
TC_CL_DEFINE(TC_CL_SET_HALF, sincos, tc::fn::sincos, VP, TC_CL_R_SAME, STORED_HALF)
TC_CL_DEFINE(TC_CL_SET_HALF, modf, tc::fn::modf, VP, TC_CL_R_SAME, STORED_HALF)
TC_CL_DEFINE(TC_CL_SET_HALF, fract, tc::fp16::fract, VP, TC_CL_R_SAME, STORED_HALF)
TC_CL_DEFINE(TC_CL_SET_HALF, frexp, tc::fn::frexp, VPI, TC_CL_R_SAME, STORED_HALF)
