// Lane-wise operations on one register, overloaded for the 4-lane (__m128,
// __m128i) and, where the target has AVX2, the 8-lane (__m256, __m256i)
// registers. The translator arithmetic, the border test, the channel rules
// and the blend are written once over these: the four lanes (x, y, z, w) of
// one coordinate or pixel, or one dimension or channel of 4 or 8 work-items.
// Reg<C> (RegF<C>, RegI<C>) names the float and integer register of C
// 32-bit lanes, C = 4 or, with AVX2, 8 (kChunk of common/lanes.h).
#ifndef TEXELCALL_COMMON_LANE_OPS_H
#define TEXELCALL_COMMON_LANE_OPS_H

#include <stdint.h>

#include "common/intrin.h"
#include "common/lanes.h"
#include "common/simd.h"

namespace texelcall {

TC_INLINE __m128 floor4(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
TC_INLINE __m128 rint4(__m128 v) { return _mm_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
TC_INLINE __m128 abs4(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
// int() of an integral value; also int(floor(v)) for v that is +0.0 or
// more, or NaN: truncation is the floor there, and a value of 2^31 or more
// gives -2147483648 either way.
TC_INLINE __m128i int_of(__m128 integral) { return _mm_cvttps_epi32(integral); }
TC_INLINE __m128i min_i(__m128i a, __m128i b) { return _mm_min_epi32(a, b); }
TC_INLINE __m128i max_i(__m128i a, __m128i b) { return _mm_max_epi32(a, b); }
TC_INLINE __m128i greater_i(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
TC_INLINE __m128i add_i(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
TC_INLINE __m128i sub_i(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
TC_INLINE __m128i and_i(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
TC_INLINE __m128i and_not_i(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
TC_INLINE __m128i sign_i(__m128i a) { return _mm_srai_epi32(a, 31); }
TC_INLINE __m128i abs_i(__m128i a) { return _mm_abs_epi32(a); }
TC_INLINE __m128i zero_like(__m128i) { return _mm_setzero_si128(); }
TC_INLINE __m128 splat(__m128, float v) { return _mm_set1_ps(v); }
#if defined(__AVX2__)
TC_INLINE __m256 floor4(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
TC_INLINE __m256 rint4(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
TC_INLINE __m256 abs4(__m256 v) { return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))); }
TC_INLINE __m256i int_of(__m256 integral) { return _mm256_cvttps_epi32(integral); }
TC_INLINE __m256i min_i(__m256i a, __m256i b) { return _mm256_min_epi32(a, b); }
TC_INLINE __m256i max_i(__m256i a, __m256i b) { return _mm256_max_epi32(a, b); }
TC_INLINE __m256i greater_i(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
TC_INLINE __m256i add_i(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
TC_INLINE __m256i sub_i(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
TC_INLINE __m256i and_i(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
TC_INLINE __m256i and_not_i(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
TC_INLINE __m256i sign_i(__m256i a) { return _mm256_srai_epi32(a, 31); }
TC_INLINE __m256i abs_i(__m256i a) { return _mm256_abs_epi32(a); }
TC_INLINE __m256i zero_like(__m256i) { return _mm256_setzero_si256(); }
TC_INLINE __m256 splat(__m256, float v) { return _mm256_set1_ps(v); }
#endif
TC_INLINE __m128i equal_i(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
TC_INLINE __m128i or_i(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
#if defined(__AVX2__)
TC_INLINE __m256i equal_i(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
TC_INLINE __m256i or_i(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
#endif

// Four floats in lane order, as a function: an argument pack cannot be
// handed to SIMDe's macro of the same name.
TC_INLINE __m128 setr4(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }

// Integer codes to floats, and the lane-wise maximum, for one register.
TC_INLINE __m128 to_float(__m128i v) { return _mm_cvtepi32_ps(v); }
TC_INLINE __m128 max_f(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
TC_INLINE __m128 splat_bits(__m128i, uint32_t bits) { return _mm_castsi128_ps(_mm_set1_epi32((int)bits)); }
#if defined(__AVX2__)
TC_INLINE __m256 to_float(__m256i v) { return _mm256_cvtepi32_ps(v); }
TC_INLINE __m256 max_f(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
TC_INLINE __m256 splat_bits(__m256i, uint32_t bits) { return _mm256_castsi256_ps(_mm256_set1_epi32((int)bits)); }
#endif

// ---- Registers of C lanes -----------------------------------------------

template <int C>
struct Reg;
template <>
struct Reg<4> {
  using F = __m128;
  using I = __m128i;
  static TC_INLINE F loadf(const void* p) { return _mm_loadu_ps((const float*)p); }
  static TC_INLINE I set1(int v) { return _mm_set1_epi32(v); }
  static TC_INLINE F set1f(float v) { return _mm_set1_ps(v); }
  static TC_INLINE I bcast(const void* p) { return _mm_castps_si128(_mm_set1_ps(*(const float*)p)); }
  static TC_INLINE F bcastf(const float* p) { return _mm_set1_ps(*p); }
};
#if defined(__AVX2__)
template <>
struct Reg<8> {
  using F = __m256;
  using I = __m256i;
  static TC_INLINE F loadf(const void* p) { return _mm256_loadu_ps((const float*)p); }
  static TC_INLINE I set1(int v) { return _mm256_set1_epi32(v); }
  static TC_INLINE F set1f(float v) { return _mm256_set1_ps(v); }
  static TC_INLINE I bcast(const void* p) { return _mm256_castps_si256(_mm256_broadcast_ss((const float*)p)); }
  static TC_INLINE F bcastf(const float* p) { return _mm256_broadcast_ss(p); }
};
#endif

template <int C>
using RegF = typename Reg<C>::F;
template <int C>
using RegI = typename Reg<C>::I;

TC_INLINE __m128 as_f(__m128i v) { return _mm_castsi128_ps(v); }
TC_INLINE __m128i as_i(__m128 v) { return _mm_castps_si128(v); }
TC_INLINE __m128i xor_i(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
TC_INLINE __m128i shr_i(__m128i a, __m128i n) {
#if defined(__AVX2__)
  return _mm_srlv_epi32(a, n);
#else
  const Vec<uint32_t, 4> u = (Vec<uint32_t, 4>)a, s = (Vec<uint32_t, 4>)n;
  return (__m128i)(u >> s);
#endif
}
// yes where the top bit of the mask's 32-bit lane is set, else no.
TC_INLINE __m128i select_i(__m128i no, __m128i yes, __m128i mask) {
  return _mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(no), _mm_castsi128_ps(yes), _mm_castsi128_ps(mask)));
}
#if defined(__AVX2__)
TC_INLINE __m256 as_f(__m256i v) { return _mm256_castsi256_ps(v); }
TC_INLINE __m256i as_i(__m256 v) { return _mm256_castps_si256(v); }
TC_INLINE __m256i xor_i(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
TC_INLINE __m256i shr_i(__m256i a, __m256i n) { return _mm256_srlv_epi32(a, n); }
TC_INLINE __m256i select_i(__m256i no, __m256i yes, __m256i mask) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(no), _mm256_castsi256_ps(yes), _mm256_castsi256_ps(mask)));
}
#endif
template <int S, class I>
TC_INLINE I shl_c(I a) {
  if constexpr (sizeof(I) == 16) return _mm_slli_epi32(a, S);
#if defined(__AVX2__)
  else return _mm256_slli_epi32(a, S);
#endif
}
template <int S, class I>
TC_INLINE I shr_c(I a) {
  if constexpr (sizeof(I) == 16) return _mm_srli_epi32(a, S);
#if defined(__AVX2__)
  else return _mm256_srli_epi32(a, S);
#endif
}
template <int S, class I>
TC_INLINE I sar_c(I a) {
  if constexpr (sizeof(I) == 16) return _mm_srai_epi32(a, S);
#if defined(__AVX2__)
  else return _mm256_srai_epi32(a, S);
#endif
}

// ---- The NaN of a float operation ----------------------------------------
//
// An x86 operation whose result is a NaN returns the first NaN among its
// operands, quieted, and 0xFFC00000 (negative) where it makes one from
// numbers (0 * inf, inf - inf). AArch64 picks a signalling NaN before a
// quiet one, whichever operand it is, the addend of a fused multiply-add
// first, and makes a positive NaN. On AArch64 the x86 NaN replaces the
// result wherever it is a NaN (whether it is does not depend on the
// architecture); on x86 these are the plain operations.
#if defined(__aarch64__)
template <class U>
TC_INLINE U nan_mask(U bits) {
  if constexpr (sizeof(U) == 4)
    return 0u - (uint32_t)((bits & 0x7FFFFFFFu) > 0x7F800000u);
  else
    return (U)((bits & 0x7FFFFFFFu) > 0x7F800000u);
}
template <class U>
TC_INLINE U select_bits(U mask, U yes, U no) {
  return (mask & yes) | (~mask & no);
}
template <class U>
TC_INLINE U first_nan(U x) {
  return select_bits(nan_mask(x), x, U{} | 0xFFC00000u);
}
template <class U, class... Rest>
TC_INLINE U first_nan(U x, Rest... rest) {
  return select_bits(nan_mask(x), x, first_nan(rest...));
}
// r, the result of an operation on the operands, with x86's NaN.
template <class T, class... Operands>
TC_INLINE T x86_nan(T r, Operands... operands) {
  using U = std::conditional_t<sizeof(T) == 4, uint32_t, Vec<uint32_t, 4>>;
  const U rb = bits_as<U>(r);
  return bits_as<T>(select_bits(nan_mask(rb), first_nan(bits_as<U>(operands)...) | 0x00400000u, rb));
}
#endif

// a * b, a - b and a + b, lane-wise, with x86's NaN.
template <class F>
TC_INLINE F mul_f(F a, F b) {
#if defined(__aarch64__)
  return x86_nan(a * b, a, b);
#else
  return a * b;
#endif
}
template <class F>
TC_INLINE F sub_f(F a, F b) {
#if defined(__aarch64__)
  return x86_nan(a - b, a, b);
#else
  return a - b;
#endif
}
template <class F>
TC_INLINE F add_f(F a, F b) {
#if defined(__aarch64__)
  return x86_nan(a + b, a, b);
#else
  return a + b;
#endif
}

// ---- Products and sums whose NaN is pinned ------------------------------
//
// With a NaN in both operands, an x86 multiply or add returns the first
// source operand's NaN (quieted), and a fused multiply-add a * b + c the
// first NaN among a, b, c (as the C library's fmaf does). A compiler may
// swap the operands of these commutative operations, which changes the NaN
// a result carries. mul_first(a, b) is a * b with a's NaN first,
// add_first(a, b) and fma_first(a, b, c) likewise: each is written as one
// instruction with its operands in that order, so that every build (either
// compiler, every level, one sample or many) gives the same bits.
#if defined(__aarch64__)
// AArch64: fmul, fadd and fmla in the x86 operand order, with x86's NaN.
TC_INLINE float mul_first(float a, float b) {
  float r;
  __asm__("fmul %s0, %s1, %s2" : "=w"(r) : "w"(a), "w"(b));
  return x86_nan(r, a, b);
}
TC_INLINE float add_first(float a, float b) {
  float r;
  __asm__("fadd %s0, %s1, %s2" : "=w"(r) : "w"(a), "w"(b));
  return x86_nan(r, a, b);
}
TC_INLINE __m128 mul_first(__m128 a, __m128 b) {
  __m128 r;
  __asm__("fmul %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a), "w"(b));
  return x86_nan(r, a, b);
}
TC_INLINE __m128 add_first(__m128 a, __m128 b) {
  __m128 r;
  __asm__("fadd %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a), "w"(b));
  return x86_nan(r, a, b);
}
// a * b + c, one rounding: fmla computes r = r + a * b.
TC_INLINE __m128 fma_first(__m128 a, __m128 b, __m128 c) {
  __m128 r = c;
  __asm__("fmla %0.4s, %1.4s, %2.4s" : "+w"(r) : "w"(a), "w"(b));
  return x86_nan(r, a, b, c);
}
#else
#if defined(__AVX__)
#define TC_PINNED2(OP, SUFFIX, R, A, B) __asm__("v" OP SUFFIX " %2, %1, %0" : "=x"(R) : "x"(A), "xm"(B))
#else
#define TC_PINNED2(OP, SUFFIX, R, A, B) \
  R = A;                                \
  __asm__(OP SUFFIX " %1, %0" : "+x"(R) : "xm"(B))
#endif
TC_INLINE float mul_first(float a, float b) {
  float r;
  TC_PINNED2("mul", "ss", r, a, b);
  return r;
}
TC_INLINE float add_first(float a, float b) {
  float r;
  TC_PINNED2("add", "ss", r, a, b);
  return r;
}
TC_INLINE __m128 mul_first(__m128 a, __m128 b) {
  __m128 r;
  TC_PINNED2("mul", "ps", r, a, b);
  return r;
}
TC_INLINE __m128 add_first(__m128 a, __m128 b) {
  __m128 r;
  TC_PINNED2("add", "ps", r, a, b);
  return r;
}
#undef TC_PINNED2
#if defined(__AVX__)
TC_INLINE __m256 mul_first(__m256 a, __m256 b) {
  __m256 r;
  __asm__("vmulps %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));
  return r;
}
TC_INLINE __m256 add_first(__m256 a, __m256 b) {
  __m256 r;
  __asm__("vaddps %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));
  return r;
}
#endif
#if defined(__FMA__)
// a * b + c, one rounding: vfmadd231 computes c = a * b + c.
TC_INLINE __m128 fma_first(__m128 a, __m128 b, __m128 c) {
  __asm__("vfmadd231ps %2, %1, %0" : "+x"(c) : "x"(a), "xm"(b));
  return c;
}
TC_INLINE __m256 fma_first(__m256 a, __m256 b, __m256 c) {
  __asm__("vfmadd231ps %2, %1, %0" : "+x"(c) : "x"(a), "xm"(b));
  return c;
}
#endif
#endif
// fma_first of four lanes is one instruction where the target has one.
#if defined(__FMA__) || defined(__aarch64__)
#define TC_HAVE_FMA_FIRST4 1
#else
#define TC_HAVE_FMA_FIRST4 0
#endif

}  // namespace texelcall

#endif
