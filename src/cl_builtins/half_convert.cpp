// convert_half<n>[_rte|_rtz|_rtp|_rtn] from every type and half, and
// convert_<type><n>[_sat][_rte|_rtz|_rtp|_rtn] of half: half lanes go
// through their exact float values, so a conversion from half is the
// float one (rounding and saturation as there); a conversion to half is
// rounded once by the mode (half.h).
#include "cl_builtins/half.h"
#include "cl_builtins/stamps.h"

namespace texelcall::cl::fp16 {

template <Rnd M, class R, class V>
TC_CL_INLINE R to_half(V v) {
  if constexpr (std::is_same_v<elem<V>, half>) {
    return v;
  } else {
    ushort h[width<V>];
    encode_lanes<M>(v, h);
    return from_codes<R>(h);
  }
}
template <bool Sat, Rnd M, class R, class H>
TC_CL_INLINE R from_half(H x) {
  return convert<R, Sat, M>(to_floats(x));
}

#define TC_CL_TO_HALF_MODE(suffix, mode, ...) \
  template <class R, class V>                 \
  TC_CL_INLINE R to_half##suffix(V v) {       \
    return to_half<Rnd::mode, R>(v);          \
  }
#define TC_CL_FROM_HALF_MODE(rsuffix, mode, ssuffix, sat) \
  template <class R, class H>                             \
  TC_CL_INLINE R from_half##ssuffix##rsuffix(H x) {       \
    return from_half<sat, Rnd::mode, R>(x);               \
  }
#define TC_CL_FROM_HALF_SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(TC_CL_FROM_HALF_MODE, ssuffix, sat)
TC_CL_ROUNDINGS(TC_CL_TO_HALF_MODE)
TC_CL_SATURATIONS(TC_CL_FROM_HALF_SAT)
#undef TC_CL_TO_HALF_MODE
#undef TC_CL_FROM_HALF_MODE
#undef TC_CL_FROM_HALF_SAT

}  // namespace texelcall::cl::fp16

namespace tch = ::texelcall::cl::fp16;

#define TC_CL_TO_HALF(suffix, mode, ...)                                                                 \
  TC_CL_DEFINE(TC_CL_SET_ALL, (convert_half, suffix), tch::to_half##suffix, TO_HALF, TC_CL_R_HALF, CALL) \
  TC_CL_DEFINE(TC_CL_SET_HALF, (convert_half, suffix), tch::to_half##suffix, TO_HALF, TC_CL_R_HALF, CALL)
#define TC_CL_FROM_HALF(rsuffix, mode, ssuffix, set) \
  TC_CL_DEFINE(set, ssuffix##rsuffix, tch::from_half##ssuffix##rsuffix, FROM_HALF, TC_CL_R_SAME, CALL)
#define TC_CL_FROM_HALF_SAT(ssuffix, sat, set) TC_CL_ROUNDINGS(TC_CL_FROM_HALF, ssuffix, set)
TC_CL_ROUNDINGS(TC_CL_TO_HALF)
TC_CL_SATURATIONS(TC_CL_FROM_HALF_SAT, TC_CL_SET_INTEGER)
TC_CL_ROUNDINGS(TC_CL_FROM_HALF, , TC_CL_SET_FLOAT)

// The compiler's half runtime. LLVM 14 converts half through calls where
// the processor has no F16C (__gnu_h2f_ieee, __gnu_f2h_ieee) and from double
// everywhere (__truncdfhf2), the half in the low 16 bits of a general
// register. libgcc has no __gnu_ pair, and GCC 12's __truncdfhf2 returns its
// half in xmm0, where an LLVM 14 caller does not look: a kernel linked
// against it stores whatever ax held. These come before libgcc on a kernel's
// link line, and texelcall-run's JIT finds them in its process.
TC_EXPORT float __gnu_h2f_ieee(ushort h) {
  float f;
  tch::decode<1>(&h, &f);
  return f;
}
TC_EXPORT ushort __gnu_f2h_ieee(float f) {
  ushort h;
  tch::encode<::texelcall::cl::Rnd::Rte, 1>(&f, &h);
  return h;
}
TC_EXPORT ushort __truncdfhf2(double d) {
  ushort h;
  tch::encode_lanes<::texelcall::cl::Rnd::Rte>(d, &h);
  return h;
}
