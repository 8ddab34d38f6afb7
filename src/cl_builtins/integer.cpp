// The integer functions of every integer type and width, lane by lane.
// mul24 and mad24 multiply the full 32-bit values: OpenCL C defines them only
// for operands within 24 bits, where that is the product.
#include "cl_builtins/stamps.h"

namespace tc = ::texelcall::cl;

namespace texelcall::cl::in {

// mul_hi needs the signedness of T: the product of two large 64-bit unsigned values exceeds the
// signed 128-bit range.
template <class T>
using wide = std::conditional_t<std::is_signed_v<T>, __int128, unsigned __int128>;
template <class T>
inline constexpr int bits = int(sizeof(T) * 8);
// Sums and differences of 64-bit operands fit in 128 bits, so v is exact before clamping: char 100
// + 100 gives 127, uchar 3 - 5 gives 0.
template <class T>
TC_CL_INLINE T saturate(__int128 v) {
  constexpr __int128 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  return T(v < lo ? lo : v > hi ? hi : v);
}

// Subtracting as unsigned keeps the extremes defined: abs of char -128 is uchar 128. The halving
// shifts round down, so hadd(-3, 0) is -2 and rhadd(-3, 0) is -1. In rotate the second modulo
// stops a zero count from shifting by the full width, and a char count of -1 becomes 255 % 8 = 7.
// clz tests zero first because the builtin is undefined there, then removes the padding of the
// 64-bit count: uchar 1 gives 63 - 56 = 7.
TC_CL_FN(abs, TC_CL_P1, uint_of<T>(x < 0 ? uint_of<T>(0) - uint_of<T>(x) : uint_of<T>(x)))
TC_CL_FN(abs_diff, TC_CL_P2, uint_of<T>(x > y ? uint_of<T>(x) - uint_of<T>(y) : uint_of<T>(y) - uint_of<T>(x)))
TC_CL_FN(add_sat, TC_CL_P2, saturate<T>(__int128(x) + __int128(y)))
TC_CL_FN(sub_sat, TC_CL_P2, saturate<T>(__int128(x) - __int128(y)))
TC_CL_FN(hadd, TC_CL_P2, T((__int128(x) + __int128(y)) >> 1))
TC_CL_FN(rhadd, TC_CL_P2, T((__int128(x) + __int128(y) + 1) >> 1))
TC_CL_FN(mul_hi, TC_CL_P2, T((wide<T>(x) * wide<T>(y)) >> bits<T>))
TC_CL_FN(mad_hi, TC_CL_P3, T(uint_of<T>(mul_hi{}(x, y)) + uint_of<T>(z)))
TC_CL_FN(rotate, TC_CL_P2,
         T(uint_of<T>(uint_of<T>(x) << (uint_of<T>(y) % bits<T>)) |
           uint_of<T>(uint_of<T>(x) >> ((bits<T> - uint_of<T>(y) % bits<T>) % bits<T>))))
TC_CL_FN(popcount, TC_CL_P1, T(__builtin_popcountll(uint64_t(uint_of<T>(x)))))
TC_CL_FN(clz, TC_CL_P1, T(x == 0 ? bits<T> : __builtin_clzll(uint64_t(uint_of<T>(x))) - (64 - bits<T>)))
TC_CL_FN(min, TC_CL_P2, y < x ? y : x)
TC_CL_FN(max, TC_CL_P2, x < y ? y : x)
TC_CL_FN(clamp, TC_CL_P3, min{}(max{}(x, y), z))
TC_CL_FN(mul24, TC_CL_P2, T(uint_of<T>(x) * uint_of<T>(y)))
TC_CL_FN(mad24, TC_CL_P3, T(uint_of<T>(x) * uint_of<T>(y) + uint_of<T>(z)))
// upsample(hi, lo): the type of twice hi's size, of hi's signedness.
template <class H>
struct Upsampled;
// Only H selects the specialisation; a type outside the list has no definition and fails to
// compile.
#define TC_I_UPSAMPLED(H, L, R, ...) \
  template <>                        \
  struct Upsampled<H> {              \
    using type = R;                  \
  };
TC_CL_UPSAMPLE_TYPES(TC_I_UPSAMPLED)
struct upsample {
  template <class H, class L>
  TC_CL_INLINE auto operator()(H hi, L lo) const {
    using R = typename Upsampled<H>::type;
    // lo must be unsigned, since a negative value would sign-extend over hi's bits. For char -1
    // and uchar 2 this gives 0xFF02, the short -254.
    return R((uint_of<R>(uint_of<H>(hi)) << bits<L>) | uint_of<R>(lo));
  }
};

}  // namespace texelcall::cl::in

namespace texelcall::cl {
template <class V>
using upsampled = rebind<V, typename in::Upsampled<elem<V>>::type>;
}

#define TC_I(name, set, shape) TC_CL_DEFINE(set, name, tc::in::name, shape, TC_CL_R_SAME, LANES)
// Stamped apart from TC_I, which fixes the result to the argument's type, because these two return
// unsigned lanes.
TC_CL_DEFINE(TC_CL_SET_INTEGER, abs, tc::in::abs, V, TC_CL_R_UNSIGNED, LANES)
TC_CL_DEFINE(TC_CL_SET_INTEGER, abs_diff, tc::in::abs_diff, VV, TC_CL_R_UNSIGNED, LANES)
TC_CL_INTEGER_UNARY(TC_I, TC_CL_SET_INTEGER, V)
TC_CL_INTEGER_BINARY(TC_I, TC_CL_SET_INTEGER, VV)
TC_CL_INTEGER_TERNARY(TC_I, TC_CL_SET_INTEGER, VVV)
TC_CL_INTEGER_VS(TC_I, TC_CL_SET_INTEGER_VECTOR, VS)
TC_CL_INTEGER_VSS(TC_I, TC_CL_SET_INTEGER_VECTOR, VSS)
TC_I(mul24, TC_CL_SET_INT24, VV)
TC_I(mad24, TC_CL_SET_INT24, VVV)
TC_CL_DEFINE(TC_CL_SET_UPSAMPLE, upsample, tc::in::upsample, UPSAMPLE, TC_CL_R_UPSAMPLE, LANES)
