// The x86 intrinsics the library is written in. On x86 they are the
// compiler's own. On AArch64 SIMDe provides them under the same names, with
// x86's results in its default mode: NaN in min/max, out-of-range and NaN
// conversions, denormals. Its SIMDE_FAST_* modes trade exactly those for
// speed and are refused here. The few operations whose x86 result SIMDe
// does not give are the library's own: the NaN an arithmetic operation
// returns (common/lane_ops.h) and the conversion that honours the rounding
// mode (below).
// SIMDe's names are function-like macros: an argument with a comma outside
// parentheses (a template argument list) needs parentheses of its own.
#ifndef TEXELCALL_COMMON_INTRIN_H
#define TEXELCALL_COMMON_INTRIN_H

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__aarch64__)
#if defined(SIMDE_FAST_MATH) || defined(SIMDE_FAST_NANS) || defined(SIMDE_FAST_ROUND_MODE) || \
    defined(SIMDE_FAST_ROUND_TIES) || defined(SIMDE_FAST_CONVERSION_RANGE) || defined(SIMDE_FAST_EXCEPTIONS)
#error "texelcall needs SIMDe's exact mode: its results are defined bit for bit (README.md, Numerics)"
#endif
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
#include <simde/x86/f16c.h>
#include <simde/x86/fma.h>
// SIMDe 0.7 aliases every rounding immediate but this one.
#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif
// cvtps2dq rounds by the current mode (MXCSR; FPCR here), where SIMDe's
// rounds to nearest: frintx is the current mode, and a rounded value
// outside the 32-bit range or a NaN gives -2147483648.
static inline __m128i texelcall_cvtps_epi32(__m128 v) {
  const float32x4_t r = vrndxq_f32(v);
  const uint32x4_t inside =
      vandq_u32(vcgeq_f32(r, vdupq_n_f32(-2147483648.0f)), vcltq_f32(r, vdupq_n_f32(2147483648.0f)));
  return vreinterpretq_s64_s32(vbslq_s32(inside, vcvtq_s32_f32(r), vdupq_n_s32(INT32_MIN)));
}
#undef _mm_cvtps_epi32
#define _mm_cvtps_epi32(v) texelcall_cvtps_epi32(v)
#else
#error "texelcall is built for x86-64 and AArch64"
#endif

#endif
