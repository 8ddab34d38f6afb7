// Conversions through clang-compiled kernels, against references computed a
// different way: the processor's own conversions under the rounding mode set
// with fesetround, and saturation decided in long double. Every 8- and 16-bit
// source value; edge and random values of the wider types; every width.
#include <gtest/gtest.h>

#include "cl_test_support.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using uchar = unsigned char;
using ushort = unsigned short;
using uint = unsigned int;
using ulong = unsigned long;

// kDefault has no fixed rounding of its own: fe_mode resolves it by destination, to nearest for
// floating types and toward zero for integers.
enum Mode { kDefault, kRte, kRtz, kRtp, kRtn };
constexpr int kWidths[] = {1, 2, 3, 4, 8, 16};
constexpr int kBlock = 48;  // a multiple of every width

using cl_test::Buffer;

using Kernel = void (*)(const void* in, void* out, int count, int width);

// Fills v up to a multiple of kBlock by repeating values from its first seven, so no width is left
// with a partial vector. A vector that needs padding must already hold at least seven values. The
// 256 values of an 8-bit type grow to 288.
template <class T>
std::vector<T> pad(std::vector<T> v) {
  while (v.size() % kBlock) v.push_back(v[v.size() % 7]);
  return v;
}

template <class T>
std::vector<T> sources() {
  std::vector<T> v;
  if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
    // The counter is a long because a counter of type T would wrap at its maximum and the loop
    // would not end.
    for (long x = std::numeric_limits<T>::min(); x <= long(std::numeric_limits<T>::max()); ++x) v.push_back(T(x));
  } else if constexpr (std::is_integral_v<T>) {
    using L = std::numeric_limits<T>;
    for (int b = 0; b < int(sizeof(T) * 8); ++b) {
      for (long d = -3; d <= 3; ++d) {
        // The sum is formed in ulong and then cut to T, so negative d and the top bit wrap instead
        // of overflowing: b = 0 with d = -3 gives -2 for a signed T.
        v.push_back(T((ulong(1) << b) + ulong(d)));
        v.push_back(T(ulong(d) - (ulong(1) << b)));  // modular: -2^b + d without signed overflow
      }
    }
    // Halfway and near-halfway cases of float (24 bits) and double (53 bits).
    for (int b : {24, 25, 31, 53, 54, 62}) {
      // Skips powers that would reach T's top bit, which keeps the negation below free of signed
      // overflow. A 32-bit type keeps just 24 and 25.
      if (b >= int(sizeof(T) * 8) - 1) continue;
      // Floats at 2^b are 2^(b-23) apart, so 1 << (b-24) is an exact tie and the entry after it
      // lies just above. For b = 53 the spacing is 2^30 and the tie is 2^29.
      for (ulong low : {1ul, 2ul, 3ul, 5ul, (1ul << (b - 23)) - 1, 1ul << (b - 24), (1ul << (b - 24)) + 1}) {
        v.push_back(T((ulong(1) << b) + low));
        v.push_back(T(-T((ulong(1) << b) + low)));
      }
    }
    v.push_back(L::min()); v.push_back(L::max()); v.push_back(T(L::max() - 1)); v.push_back(T(L::min() + 1));
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 4000; ++i) {
      ulong r = rng();
      // The random shift spreads the values over many magnitudes; unshifted 64-bit draws would
      // nearly all be large.
      v.push_back(T(r >> (rng() % 64)));
    }
  } else {
    using L = std::numeric_limits<T>;
    std::vector<T> mags = {0, L::denorm_min(), L::min() - L::denorm_min(), L::min(), L::epsilon(), 0.25, 0.5,
                           std::nextafter(T(0.5), T(0)), std::nextafter(T(0.5), T(1)), 1, 1.5, 2.5, 3.5,
                           126.5, 127, 127.5, 127.75, 128, 128.5, 254.5, 255, 255.5, 256, 32767, 32767.5,
                           32768, 32768.5, 65535, 65535.5, 65536, L::max(), L::infinity()};
    for (int b : {24, 31, 32, 53, 63, 64}) {
      T p = std::ldexp(T(1), b);
      for (T m : {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity()), p - T(0.5), p + T(0.5),
                  p - 1, p + 1})
        mags.push_back(m);
    }
    // Negating the zero entry also supplies -0.0.
    for (T m : mags) { v.push_back(m); v.push_back(-m); }
    v.push_back(L::quiet_NaN());
    v.push_back(-L::quiet_NaN());
    std::mt19937_64 rng(777);
    for (int i = 0; i < 4000; ++i) {
      double mag = std::ldexp(1.0, int(rng() % 140) - 70);
      // The top 53 bits of the draw, scaled into [0, 1), fit a double exactly.
      double r = double(rng() >> 11) / double(1ul << 53);
      v.push_back(T((i & 1 ? -1 : 1) * mag * r));
    }
    // Halfway values: integers plus one half.
    for (int i = 0; i < 200; ++i) v.push_back(T(long(rng() % 70000) - 35000) + T(0.5));
  }
  return pad(v);
}

int fe_mode(Mode m, bool to_float) {
  switch (m) {
    case kRte: return FE_TONEAREST;
    case kRtz: return FE_TOWARDZERO;
    case kRtp: return FE_UPWARD;
    case kRtn: return FE_DOWNWARD;
    default: return to_float ? FE_TONEAREST : FE_TOWARDZERO;
  }
}

// Expected result of converting x. Each branch that changes the rounding mode puts it back to
// nearest before returning, so the kernels and later references don't inherit it.
template <class D, class S>
D reference(S x, Mode m, bool sat) {
  if constexpr (std::is_floating_point_v<D>) {
    std::fesetround(fe_mode(m, true));
    // Volatile keeps the compiler from folding the conversion or moving it out of the span where
    // the chosen rounding mode is set.
    volatile S vx = x;
    volatile D r = static_cast<D>(vx);
    std::fesetround(FE_TONEAREST);
    return r;
  } else if constexpr (std::is_floating_point_v<S>) {
    (void)sat;  // the library saturates either way
    // NaN must be handled first: it compares false against both limits and would reach the final
    // cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    std::fesetround(fe_mode(m, false));
    volatile S vx = x;
    // Rounding comes before the range test. For uchar, 255.5 to nearest becomes 256 and then
    // clamps to 255, while -0.5 rounded down becomes -1 and clamps to 0.
    long double r = std::nearbyint(static_cast<long double>(vx));
    std::fesetround(FE_TONEAREST);
    if (r < static_cast<long double>(std::numeric_limits<D>::min())) return std::numeric_limits<D>::min();
    if (r > static_cast<long double>(std::numeric_limits<D>::max())) return std::numeric_limits<D>::max();
    return static_cast<D>(r);
  } else {
    // Integer to integer ignores the rounding mode. Without saturation the low bits are kept, so
    // 300 becomes 44 as a uchar.
    if (!sat) return static_cast<D>(static_cast<ulong>(x));
    // Comparing in long double avoids mixed-sign integer comparison, where -1 against a uint limit
    // would turn into a huge value.
    long double r = static_cast<long double>(x);
    if (r < static_cast<long double>(std::numeric_limits<D>::min())) return std::numeric_limits<D>::min();
    if (r > static_cast<long double>(std::numeric_limits<D>::max())) return std::numeric_limits<D>::max();
    return static_cast<D>(x);
  }
}

using cl_test::show;

template <class D, class S>
void check(const char* name, Kernel k, Mode m, bool sat) {
  // Built once per pair of types and shared by every mode and suffix tested for that pair.
  static const Buffer<S> in = [] { auto v = sources<S>(); return Buffer<S>(v.begin(), v.end()); }();
  std::vector<D> expect(in.size());
  for (size_t i = 0; i < in.size(); ++i) expect[i] = reference<D>(in[i], m, sat);
  for (int w : kWidths) {
    Buffer<D> out(in.size());
    k(in.data(), out.data(), int(in.size()), w);
    int reported = 0;
    // Stops after three mismatches per width, so a broken kernel doesn't flood the log.
    for (size_t i = 0; i < in.size() && reported < 3; ++i) {
      // Comparing bytes tells -0.0 from 0.0 and lets equal NaNs match, which == would not.
      if (std::memcmp(&out[i], &expect[i], sizeof(D)) != 0) {
        ADD_FAILURE() << name << " width " << w << " of " << show(in[i]) << ": got " << show(out[i])
                      << ", want " << show(expect[i]);
        ++reported;
      }
    }
  }
}

}  // namespace

#define FOR_SOURCES(F, ...) F(__VA_ARGS__, char) F(__VA_ARGS__, uchar) F(__VA_ARGS__, short) \
  F(__VA_ARGS__, ushort) F(__VA_ARGS__, int) F(__VA_ARGS__, uint) F(__VA_ARGS__, long) \
  F(__VA_ARGS__, ulong) F(__VA_ARGS__, float) F(__VA_ARGS__, double)
// The empty third argument is the plain conversion, whose kernel name carries no suffix.
#define SUFFIXES(F, D, S) F(D, S, , kDefault, false) F(D, S, _rte, kRte, false) F(D, S, _rtz, kRtz, false) \
  F(D, S, _rtp, kRtp, false) F(D, S, _rtn, kRtn, false)
#define SAT_SUFFIXES(F, D, S) F(D, S, _sat, kDefault, true) F(D, S, _sat_rte, kRte, true) \
  F(D, S, _sat_rtz, kRtz, true) F(D, S, _sat_rtp, kRtp, true) F(D, S, _sat_rtn, kRtn, true)

// Pastes the kernel's symbol from its parts: uchar, float and _sat_rte give
// conv_uchar_float_sat_rte. CHECK_ONE pastes the same name, so both must change together.
#define DECLARE(D, S, sfx, mode, sat) extern "C" void conv_##D##_##S##sfx(const void*, void*, int, int);
#define CHECK_ONE(D, S, sfx, mode, sat) check<D, S>(#D "<-" #S #sfx, conv_##D##_##S##sfx, mode, sat);
#define DECLARE_INT_DST(D, S) SUFFIXES(DECLARE, D, S) SAT_SUFFIXES(DECLARE, D, S)
#define DECLARE_FLOAT_DST(D, S) SUFFIXES(DECLARE, D, S)
#define DECLARE_SRC(X, S) X(char, S) X(uchar, S) X(short, S) X(ushort, S) X(int, S) X(uint, S) \
  X(long, S) X(ulong, S)
// Ten sources, eight integer destinations and ten suffixes make 800 declarations here.
FOR_SOURCES(DECLARE_SRC, DECLARE_INT_DST)
#define DECLARE_FSRC(X, S) X(float, S) X(double, S)
FOR_SOURCES(DECLARE_FSRC, DECLARE_FLOAT_DST)

#define CHECK_INT_DST(D, S) SUFFIXES(CHECK_ONE, D, S) SAT_SUFFIXES(CHECK_ONE, D, S)
#define CHECK_FLOAT_DST(D, S) SUFFIXES(CHECK_ONE, D, S)
#define SOURCE_TEST(unused, S)                                                                    \
  TEST(Conversions, From_##S) {                                                                   \
    DECLARE_SRC(CHECK_INT_DST, S)                                                                 \
    DECLARE_FSRC(CHECK_FLOAT_DST, S)                                                              \
  }
FOR_SOURCES(SOURCE_TEST, )
