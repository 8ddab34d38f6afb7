// The integer functions of every integer type and width, lane by lane.
// mul24 and mad24 multiply the full 32-bit values: OpenCL C defines them only
// for operands within 24 bits, where that is the product.
#include "cl_builtins/cl_types.h"
#include "common/export.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::in {

template <class T>
using wide = std::conditional_t<std::is_signed_v<T>, __int128, unsigned __int128>;
template <class T>
inline constexpr int bits = int(sizeof(T) * 8);
template <class T>
TC_CL_INLINE T saturate(__int128 v) {
  constexpr __int128 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  return T(v < lo ? lo : v > hi ? hi : v);
}

#define TC_INT_FN(fn, params, expr)            \
  struct fn {                                  \
    template <class T>                         \
    TC_CL_INLINE auto operator()(params) const { \
      return expr;                             \
    }                                          \
  };
#define TC_I1 T x
#define TC_I2 T x, T y
#define TC_I3 T x, T y, T z
TC_INT_FN(abs, TC_I1, uint_of<T>(x < 0 ? uint_of<T>(0) - uint_of<T>(x) : uint_of<T>(x)))
TC_INT_FN(abs_diff, TC_I2, uint_of<T>(x > y ? uint_of<T>(x) - uint_of<T>(y) : uint_of<T>(y) - uint_of<T>(x)))
TC_INT_FN(add_sat, TC_I2, saturate<T>(__int128(x) + __int128(y)))
TC_INT_FN(sub_sat, TC_I2, saturate<T>(__int128(x) - __int128(y)))
TC_INT_FN(hadd, TC_I2, T((__int128(x) + __int128(y)) >> 1))
TC_INT_FN(rhadd, TC_I2, T((__int128(x) + __int128(y) + 1) >> 1))
TC_INT_FN(mul_hi, TC_I2, T((wide<T>(x) * wide<T>(y)) >> bits<T>))
TC_INT_FN(mad_hi, TC_I3, T(uint_of<T>(mul_hi{}(x, y)) + uint_of<T>(z)))
TC_INT_FN(rotate, TC_I2,
          T(uint_of<T>(uint_of<T>(x) << (uint_of<T>(y) % bits<T>)) |
            uint_of<T>(uint_of<T>(x) >> ((bits<T> - uint_of<T>(y) % bits<T>) % bits<T>))))
TC_INT_FN(popcount, TC_I1, T(__builtin_popcountll(uint64_t(uint_of<T>(x)))))
TC_INT_FN(clz, TC_I1, T(x == 0 ? bits<T> : __builtin_clzll(uint64_t(uint_of<T>(x))) - (64 - bits<T>)))
TC_INT_FN(min, TC_I2, y < x ? y : x)
TC_INT_FN(max, TC_I2, x < y ? y : x)
TC_INT_FN(clamp, TC_I3, min{}(max{}(x, y), z))
TC_INT_FN(mul24, TC_I2, T(uint_of<T>(x) * uint_of<T>(y)))
TC_INT_FN(mad24, TC_I3, T(uint_of<T>(x) * uint_of<T>(y) + uint_of<T>(z)))
template <class R>
struct upsample {
  template <class H, class L>
  TC_CL_INLINE R operator()(H hi, L lo) const {
    return R((uint_of<R>(uint_of<H>(hi)) << bits<L>) | uint_of<R>(lo));
  }
};

}  // namespace texelcall::cl::in

#define TC_U(T, w) tc::rebind<T##w, tc::uint_of<T>>
#define TC_I_ABS_W(w, n, T)                                                                   \
  TC_EXPORT_CXX TC_U(T, w) abs(T##w x) { return tc::map<TC_U(T, w)>(tc::in::abs{}, x); }      \
  TC_EXPORT_CXX TC_U(T, w) abs_diff(T##w x, T##w y) { return tc::map<TC_U(T, w)>(tc::in::abs_diff{}, x, y); }
#define TC_I_UNARY_W(w, n, T, name) \
  TC_EXPORT_CXX T##w name(T##w x) { return tc::map<T##w>(tc::in::name{}, x); }
#define TC_I_BINARY_W(w, n, T, name) \
  TC_EXPORT_CXX T##w name(T##w x, T##w y) { return tc::map<T##w>(tc::in::name{}, x, y); }
#define TC_I_TERNARY_W(w, n, T, name) \
  TC_EXPORT_CXX T##w name(T##w x, T##w y, T##w z) { return tc::map<T##w>(tc::in::name{}, x, y, z); }
#define TC_I_VS_W(w, n, T, name) \
  TC_EXPORT_CXX T##w name(T##w x, T y) { return tc::map<T##w>(tc::in::name{}, x, y); }
#define TC_I_VSS_W(w, n, T, name) \
  TC_EXPORT_CXX T##w name(T##w x, T y, T z) { return tc::map<T##w>(tc::in::name{}, x, y, z); }
#define TC_I_UPSAMPLE_W(w, n, H, L, R) \
  TC_EXPORT_CXX R##w upsample(H##w hi, L##w lo) { return tc::map<R##w>(tc::in::upsample<R>{}, hi, lo); }

#define TC_I_TYPE(T, name, shape, widths) widths(TC_I_##shape##_W, T, name)
#define TC_I_SHAPE(name, shape, widths, types) types(TC_I_TYPE, name, shape, widths)
#define TC_I_ABS_T(T, ...) TC_CL_WIDTHS(TC_I_ABS_W, T)
TC_CL_INTEGER_TYPES(TC_I_ABS_T)
TC_CL_INTEGER_UNARY(TC_I_SHAPE, UNARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
TC_CL_INTEGER_BINARY(TC_I_SHAPE, BINARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
TC_CL_INTEGER_TERNARY(TC_I_SHAPE, TERNARY, TC_CL_WIDTHS, TC_CL_INTEGER_TYPES)
TC_CL_INTEGER_VS(TC_I_SHAPE, VS, TC_CL_VECTOR_WIDTHS, TC_CL_INTEGER_TYPES)
TC_CL_INTEGER_VSS(TC_I_SHAPE, VSS, TC_CL_VECTOR_WIDTHS, TC_CL_INTEGER_TYPES)
TC_I_SHAPE(mul24, BINARY, TC_CL_WIDTHS, TC_CL_INT24_TYPES)
TC_I_SHAPE(mad24, TERNARY, TC_CL_WIDTHS, TC_CL_INT24_TYPES)
#define TC_I_UPSAMPLE_T(H, L, R, ...) TC_CL_WIDTHS(TC_I_UPSAMPLE_W, H, L, R)
TC_CL_UPSAMPLE_TYPES(TC_I_UPSAMPLE_T)
