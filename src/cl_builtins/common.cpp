// The common functions of float and double, every width, lane by lane.
// min and max are OpenCL C's (y < x ? y : x, x < y ? y : x: the result for
// NaN is what that gives); clamp is fmin(fmax(x, lo), hi).
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::cm {

// ±0 and NaN: +0 for NaN, the zero itself otherwise.
TC_CL_FN(sign, TC_CL_P1, x > 0 ? T(1) : x < 0 ? T(-1) : x != x ? T(0) : x)
TC_CL_FN(degrees, TC_CL_P1, x* T(57.295779513082320876798154814105170L))
TC_CL_FN(radians, TC_CL_P1, x* T(0.017453292519943295769236907684886127L))
TC_CL_FN(min, TC_CL_P2, y < x ? y : x)
TC_CL_FN(max, TC_CL_P2, x < y ? y : x)
// step(edge, x).
TC_CL_FN(step, TC_CL_P2, y < x ? T(0) : T(1))
TC_CL_FN(clamp, TC_CL_P3, fp_fmin(fp_fmax(x, y), z))
TC_CL_FN(mix, TC_CL_P3, x + (y - x) * z)
struct smoothstep {
  template <class F>
  TC_CL_INLINE F operator()(F e0, F e1, F x) const {
    F t = clamp{}((x - e0) / (e1 - e0), F(0), F(1));
    return t * t * (F(3) - F(2) * t);
  }
};

}  // namespace texelcall::cl::cm

#define TC_CM(name, set, shape) TC_CL_DEFINE(set, name, tc::cm::name, shape, TC_CL_R_SAME, LANES)
TC_CL_COMMON_UNARY(TC_CM, TC_CL_SET_FLOAT, V)
TC_CL_COMMON_BINARY(TC_CM, TC_CL_SET_FLOAT, VV)
TC_CL_COMMON_TERNARY(TC_CM, TC_CL_SET_FLOAT, VVV)
TC_CL_COMMON_VS(TC_CM, TC_CL_SET_FLOAT_VECTOR, VS)
TC_CL_COMMON_VVS(TC_CM, TC_CL_SET_FLOAT_VECTOR, VVS)
TC_CL_COMMON_VSS(TC_CM, TC_CL_SET_FLOAT_VECTOR, VSS)
TC_CL_COMMON_SV(TC_CM, TC_CL_SET_FLOAT_VECTOR, SV)
TC_CL_COMMON_SSV(TC_CM, TC_CL_SET_FLOAT_VECTOR, SSV)
// half: through float (half.h).
#define TC_CM_HALF(name, set, shape) TC_CL_DEFINE(set, name, tc::cm::name, shape, TC_CL_R_SAME, LANES_HALF)
TC_CL_COMMON_UNARY(TC_CM_HALF, TC_CL_SET_HALF, V)
TC_CL_COMMON_BINARY(TC_CM_HALF, TC_CL_SET_HALF, VV)
TC_CL_COMMON_TERNARY(TC_CM_HALF, TC_CL_SET_HALF, VVV)
TC_CL_COMMON_VS(TC_CM_HALF, TC_CL_SET_HALF_VECTOR, VS)
TC_CL_COMMON_VVS(TC_CM_HALF, TC_CL_SET_HALF_VECTOR, VVS)
TC_CL_COMMON_VSS(TC_CM_HALF, TC_CL_SET_HALF_VECTOR, VSS)
TC_CL_COMMON_SV(TC_CM_HALF, TC_CL_SET_HALF_VECTOR, SV)
TC_CL_COMMON_SSV(TC_CM_HALF, TC_CL_SET_HALF_VECTOR, SSV)
