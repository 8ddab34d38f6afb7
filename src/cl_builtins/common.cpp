// The common functions of float and double, every width, lane by lane.
// min and max are OpenCL C's (y < x ? y : x, x < y ? y : x: the result for
// NaN is what that gives); clamp is fmin(fmax(x, lo), hi).
#include "cl_builtins/cl_types.h"
#include "common/export.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::cm {

#define TC_CM_FN(fn, params, expr)            \
  struct fn {                                 \
    template <class F>                        \
    TC_CL_INLINE F operator()(params) const { \
      return expr;                            \
    }                                         \
  };
#define TC_C1 F x
#define TC_C2 F x, F y
#define TC_C3 F x, F y, F z
// ±0 and NaN: +0 for NaN, the zero itself otherwise.
TC_CM_FN(sign, TC_C1, x > 0 ? F(1) : x < 0 ? F(-1) : x != x ? F(0) : x)
TC_CM_FN(degrees, TC_C1, x * F(57.295779513082320876798154814105170L))
TC_CM_FN(radians, TC_C1, x * F(0.017453292519943295769236907684886127L))
TC_CM_FN(min, TC_C2, y < x ? y : x)
TC_CM_FN(max, TC_C2, x < y ? y : x)
// step(edge, x).
TC_CM_FN(step, TC_C2, y < x ? F(0) : F(1))
TC_CM_FN(clamp, TC_C3, fp_fmin(fp_fmax(x, y), z))
TC_CM_FN(mix, TC_C3, x + (y - x) * z)
struct smoothstep {
  template <class F>
  TC_CL_INLINE F operator()(F e0, F e1, F x) const {
    F t = clamp{}((x - e0) / (e1 - e0), F(0), F(1));
    return t * t * (F(3) - F(2) * t);
  }
};

}  // namespace texelcall::cl::cm

#define TC_CM_UNARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x) { return tc::map<F##w>(tc::cm::name{}, x); }
#define TC_CM_BINARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F##w y) { return tc::map<F##w>(tc::cm::name{}, x, y); }
#define TC_CM_TERNARY_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F##w y, F##w z) { return tc::map<F##w>(tc::cm::name{}, x, y, z); }
#define TC_CM_VS_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F y) { return tc::map<F##w>(tc::cm::name{}, x, y); }
#define TC_CM_VVS_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F##w y, F z) { return tc::map<F##w>(tc::cm::name{}, x, y, z); }
#define TC_CM_VSS_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F##w x, F y, F z) { return tc::map<F##w>(tc::cm::name{}, x, y, z); }
#define TC_CM_SV_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F x, F##w y) { return tc::map<F##w>(tc::cm::name{}, x, y); }
#define TC_CM_SSV_W(w, n, F, name) \
  TC_EXPORT_CXX F##w name(F x, F y, F##w z) { return tc::map<F##w>(tc::cm::name{}, x, y, z); }

#define TC_CM_TYPE(F, name, shape, widths) widths(TC_CM_##shape##_W, F, name)
#define TC_CM_SHAPE(name, shape, widths) TC_CL_FLOAT_TYPES(TC_CM_TYPE, name, shape, widths)
TC_CL_COMMON_UNARY(TC_CM_SHAPE, UNARY, TC_CL_WIDTHS)
TC_CL_COMMON_BINARY(TC_CM_SHAPE, BINARY, TC_CL_WIDTHS)
TC_CL_COMMON_TERNARY(TC_CM_SHAPE, TERNARY, TC_CL_WIDTHS)
TC_CL_COMMON_VS(TC_CM_SHAPE, VS, TC_CL_VECTOR_WIDTHS)
TC_CL_COMMON_VVS(TC_CM_SHAPE, VVS, TC_CL_VECTOR_WIDTHS)
TC_CL_COMMON_VSS(TC_CM_SHAPE, VSS, TC_CL_VECTOR_WIDTHS)
TC_CL_COMMON_SV(TC_CM_SHAPE, SV, TC_CL_VECTOR_WIDTHS)
TC_CL_COMMON_SSV(TC_CM_SHAPE, SSV, TC_CL_VECTOR_WIDTHS)
