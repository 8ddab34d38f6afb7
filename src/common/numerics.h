// The library's results are defined bit for bit: every product, sum and
// difference is rounded by itself, fused multiply-adds appear only where they
// are written out, and NaN, infinities and -0.0 behave as IEEE says. The
// build passes -ffp-contract=off -fno-fast-math; contraction cannot be seen
// from the source (the contracted preset shows that the tests catch it), but
// fast-math can.
#ifndef TEXELCALL_COMMON_NUMERICS_H
#define TEXELCALL_COMMON_NUMERICS_H

#ifdef __FAST_MATH__
#error "texelcall must not be built with -ffast-math or -Ofast: its results are defined bit for bit (README.md, Numerics)"
#endif

#endif
