// vload_half / vstore_half and the conversions of half through
// clang-compiled kernels (half.cl) against
// a model written from the definition of half precision: the value of each
// code (sign, 2^(e - 15) * (1 + f / 1024), subnormals f * 2^-24) and, for a
// value to store, the two half values around it and the mode's choice
// between them. Every half code is loaded; every float and double near a
// half value, a midpoint, the subnormals, the overflow boundary and NaNs is
// stored by every mode at every width, aligned and not; every half code
// converted to every type by every mode and saturation, and values of every
// type around the half boundaries converted to half.
#include <gtest/gtest.h>

#include "cl_test_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using cl_test::as;
using cl_test::Buffer;
using cl_test::hex;
using cl_test::kernel;
using cl_test::type_name;

enum class Mode { Rte, Rtz, Rtp, Rtn };
struct ModeName {
  const char* suffix;
  Mode mode;
};
// The default mode is to nearest even.
const ModeName kModes[] = {
    {"", Mode::Rte}, {"_rte", Mode::Rte}, {"_rtz", Mode::Rtz}, {"_rtp", Mode::Rtp}, {"_rtn", Mode::Rtn}};
const int kWidths[] = {1, 2, 3, 4, 8, 16};
constexpr size_t kBlock = 48;

// The value of a finite non-negative half code (0 ... 0x7BFF); 0x7C00 stands
// for the next step above the largest half, 65536, in the rounding choice.
double code_value(unsigned k) {
  const int e = int(k >> 10), f = int(k & 0x3FF);
  return e ? std::ldexp(1024.0 + f, e - 25) : std::ldexp(double(f), -24);
}

// The model's half code of x (a float or double value) under mode m.
template <class F>
uint16_t model_encode(F x, Mode m) {
  const bool neg = std::signbit(x);
  const uint16_t sign = neg ? 0x8000 : 0;
  if (std::isnan(x)) {
    // Quiet, the ten highest fraction bits kept.
    const uint64_t frac = sizeof(F) == 4 ? uint64_t(as<uint32_t>(float(x)) & 0x7FFFFF) >> 13
                                         : (as<uint64_t>(double(x)) & 0xFFFFFFFFFFFFFull) >> 42;
    return uint16_t(sign | 0x7E00 | frac);
  }
  if (std::isinf(x)) return sign | 0x7C00;
  const double a = std::fabs(double(x));  // exact for a float, and the value itself for a double
  // lo: the largest code whose value is at most a.
  unsigned lo = 0, hi = 0x7C00;
  while (hi - lo > 1) {
    const unsigned mid = (lo + hi) / 2;
    (code_value(mid) <= a ? lo : hi) = mid;
  }
  if (code_value(lo) == a) return uint16_t(sign | lo);
  const double vlo = code_value(lo), vhi = lo == 0x7BFF ? 65536.0 : code_value(lo + 1);
  const unsigned up = lo + 1;  // 0x7C00 is infinity
  unsigned pick = lo;
  switch (m) {
    case Mode::Rtz: pick = lo; break;
    case Mode::Rtp: pick = neg ? lo : up; break;
    case Mode::Rtn: pick = neg ? up : lo; break;
    case Mode::Rte: {
      // a - vlo and vhi - a are exact here (both within 2^-24 of each other's scale).
      const long double dlo = (long double)a - vlo, dhi = (long double)vhi - a;
      pick = dlo < dhi ? lo : dhi < dlo ? up : (lo % 2 == 0 ? lo : up);
      break;
    }
  }
  return uint16_t(sign | pick);
}

// The model's float bits of a half code: NaNs quiet with their fraction kept.
uint32_t model_decode(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000) << 16;
  const unsigned e = (h >> 10) & 0x1F, f = h & 0x3FF;
  if (e == 31) return sign | 0x7F800000u | (f ? 0x400000u | (f << 13) : 0u);
  return sign | as<uint32_t>(float(code_value(h & 0x7FFF)));
}

using StoreFn = void (*)(const void*, uint16_t*, int);
using LoadFn = void (*)(const uint16_t*, float*, int);

// Where element i of the vectors of width n lands: at i, or for the
// aligned forms of 3 lanes at a stride of 4.
size_t slot(size_t i, int n, bool aligned) { return aligned && n == 3 ? i / 3 * 4 + i % 3 : i; }

template <class T>
void pad(std::vector<T>& v) {
  while (v.size() % kBlock) v.push_back(v[v.size() % 7]);
}

// Floats around every half value: the value, its float neighbours, the
// midpoint to the next half and its float neighbours; both signs; zeros,
// the smallest floats, the overflow boundary and NaNs of several payloads.
std::vector<float> float_inputs() {
  std::vector<float> v;
  for (unsigned k = 0; k <= 0x7BFF; ++k) {
    const float x = float(code_value(k));
    const float mid = float((code_value(k) + (k == 0x7BFF ? 65536.0 : code_value(k + 1))) / 2);
    for (float y : {x, std::nextafter(x, 0.0f), std::nextafter(x, INFINITY), mid, std::nextafter(mid, 0.0f),
                    std::nextafter(mid, INFINITY)}) {
      v.push_back(y);
      v.push_back(-y);
    }
  }
  for (uint32_t b : {0x00000000u, 0x00000001u, 0x00800000u, 0x33000000u, 0x33000001u, 0x32FFFFFFu, 0x32800000u,
                     0x477FEFFFu, 0x477FF000u, 0x477FF001u, 0x47800000u, 0x7F7FFFFFu, 0x7F800000u, 0x7FC00000u,
                     0x7F800001u, 0x7FBFE000u, 0x7FC01234u, 0x7FFFFFFFu, 0x7F802000u})
    for (uint32_t s : {0u, 0x80000000u}) v.push_back(as<float>(b | s));
  pad(v);
  return v;
}

// Doubles around every half value and midpoint closer than a float can
// hold (a float conversion first would round them onto the midpoint), and
// the boundaries.
std::vector<double> double_inputs() {
  std::vector<double> v;
  for (unsigned k = 0; k <= 0x7BFF; ++k) {
    const double x = code_value(k);
    const double mid = (x + (k == 0x7BFF ? 65536.0 : code_value(k + 1))) / 2;
    for (double y : {x, x * (1 - 0x1p-45), x * (1 + 0x1p-45), mid, mid * (1 - 0x1p-40), mid * (1 + 0x1p-40),
                     std::nextafter(mid, 0.0), std::nextafter(mid, INFINITY)}) {
      v.push_back(y);
      v.push_back(-y);
    }
  }
  for (double y : {0.0, 1e-300, DBL_MIN, 0x1p-25, 0x1p-25 * (1 + 0x1p-50), 65520.0 - 0x1p-30, 65520.0,
                   65520.0 + 0x1p-30, 65536.0, double(FLT_MAX), double(FLT_MAX) * 2, DBL_MAX, double(INFINITY)}) {
    v.push_back(y);
    v.push_back(-y);
  }
  for (uint64_t b : {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0x7FF7FE0000000000ull, 0xFFF8123456789ABCull})
    v.push_back(as<double>(b));
  pad(v);
  return v;
}

template <class T>
void check_stores(const char* type, const std::vector<T>& in) {
  std::vector<uint16_t> want[4];
  for (Mode m : {Mode::Rte, Mode::Rtz, Mode::Rtp, Mode::Rtn})
    for (T x : in) want[int(m)].push_back(model_encode(x, m));
  Buffer<uint16_t> out(in.size() / 3 * 4 + kBlock);
  for (const ModeName& mode : kModes)
    for (int n : kWidths)
      for (bool aligned : {false, true}) {
        if (aligned && n == 1) continue;
        const std::string name =
            std::string(aligned ? "storea_" : "store_") + type + mode.suffix + "_" + std::to_string(n);
        StoreFn f = kernel<StoreFn>(name);
        if (!f) continue;
        std::fill(out.begin(), out.end(), uint16_t(0xDEAD));
        f(in.data(), out.data(), int(in.size()));
        int reported = 0;
        for (size_t i = 0; i < in.size() && reported < 5; ++i) {
          const uint16_t got = out[slot(i, n, aligned)], exp = want[int(mode.mode)][i];
          if (got != exp) {
            ++reported;
            ADD_FAILURE() << name << " of " << std::hexfloat << in[i] << " ("
                          << hex(as<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(in[i])) << "): got "
                          << hex(got) << ", want " << hex(exp);
          }
        }
        // Nothing written between the 3-lane aligned vectors.
        if (aligned && n == 3) {
          EXPECT_EQ(out[3], 0xDEAD) << name;
        }
      }
}

TEST(ClHalf, EveryFloatNearHalfBoundariesStoresByEveryMode) { check_stores<float>("float", float_inputs()); }

TEST(ClHalf, EveryDoubleNearHalfBoundariesStoresRoundedOnce) { check_stores<double>("double", double_inputs()); }

TEST(ClHalf, EveryHalfCodeLoadsExactly) {
  const size_t len = (65536 + kBlock - 1) / kBlock * kBlock;  // every code, then a few again
  Buffer<uint16_t> in(len / 3 * 4 + kBlock);
  Buffer<float> out(len);
  for (int n : kWidths)
    for (bool aligned : {false, true}) {
      if (aligned && n == 1) continue;
      const std::string name = std::string(aligned ? "loada_" : "load_") + std::to_string(n);
      LoadFn f = kernel<LoadFn>(name);
      if (!f) continue;
      for (size_t i = 0; i < len; ++i) in[slot(i, n, aligned)] = uint16_t(i);
      f(in.data(), out.data(), int(len));
      int reported = 0;
      for (size_t i = 0; i < len && reported < 5; ++i) {
        const uint16_t h = uint16_t(i);
        if (as<uint32_t>(out[i]) != model_decode(h)) {
          ++reported;
          ADD_FAILURE() << name << " of " << hex(h) << ": got " << hex(as<uint32_t>(out[i])) << ", want "
                        << hex(model_decode(h));
        }
      }
    }
}

extern "C" void load_local(const uint16_t*, float*, int);
extern "C" void load_constant(const uint16_t*, float*, int);
extern "C" void load_private(const uint16_t*, float*, int);
extern "C" void store_local(const float*, uint16_t*, int);
extern "C" void store_private(const float*, uint16_t*, int);

TEST(ClHalf, LocalPrivateAndConstantPointers) {
  std::vector<uint16_t> codes(64);
  std::vector<float> values(64);
  for (int i = 0; i < 64; ++i) {
    codes[i] = uint16_t(i * 1031 + 7);
    values[i] = float(i - 32) / 3.0f;
  }
  for (auto load : {load_local, load_constant, load_private}) {
    std::vector<float> out(64);
    load(codes.data(), out.data(), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(as<uint32_t>(out[i]), model_decode(codes[i])) << i;
  }
  std::vector<uint16_t> out(64);
  store_local(values.data(), out.data(), 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], model_encode(values[i], Mode::Rtn)) << i;
  store_private(values.data(), out.data(), 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], model_encode(values[i], Mode::Rtp)) << i;
}

// ---- Conversions ------------------------------------------------------------

using uchar = unsigned char;
using ushort = unsigned short;
using uint = unsigned int;
using ulong = unsigned long;

// Integers around the half range: every value of the narrow types, every
// value within 70000 of zero of the wide ones, their limits and the powers
// of two with their neighbours.
template <class S>
std::vector<S> int_inputs() {
  using L = std::numeric_limits<S>;
  std::vector<S> v;
  if constexpr (sizeof(S) <= 2) {
    for (long x = L::min(); x <= long(L::max()); ++x) v.push_back(S(x));
  } else {
    for (long x = -70000; x <= 70000; ++x) v.push_back(S(x));
    for (int b = 0; b < int(sizeof(S) * 8); ++b)
      for (int d = -1; d <= 1; ++d) v.push_back(S((ulong(1) << b) + ulong(d)));
    v.push_back(L::min());
    v.push_back(L::max());
  }
  pad(v);
  return v;
}

// Conversions to half from every source type S by every mode and width
// (S uint16_t: half codes, converted to themselves when `codes`).
template <class S>
void check_to_half(const std::vector<S>& in, const std::string& type, bool codes = false) {
  const Buffer<S> src(in.begin(), in.end());
  Buffer<uint16_t> out(in.size() + kBlock);
  for (const ModeName& mode : kModes) {
    std::vector<uint16_t> want(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      if (codes) {
        want[i] = uint16_t(in[i]);  // half to half: the same bits
      } else if constexpr (std::is_integral_v<S>) {
        want[i] = model_encode(double(in[i]), mode.mode);
      } else {
        want[i] = model_encode(in[i], mode.mode);
      }
    }
    for (int n : kWidths) {
      const std::string name = "to_half_" + type + mode.suffix + "_" + std::to_string(n);
      StoreFn f = kernel<StoreFn>(name);
      if (!f) continue;
      f(src.data(), out.data(), int(in.size()));
      int reported = 0;
      for (size_t i = 0; i < in.size() && reported < 5; ++i) {
        if (out[i] != want[i]) {
          ++reported;
          ADD_FAILURE() << name << " of " << +in[i] << ": got " << hex(out[i]) << ", want " << hex(want[i]);
        }
      }
    }
  }
}

TEST(ClHalf, ConvertHalfFromEveryTypeByEveryMode) {
  check_to_half(float_inputs(), "float");
  check_to_half(double_inputs(), "double");
  check_to_half(int_inputs<char>(), "char");
  check_to_half(int_inputs<uchar>(), "uchar");
  check_to_half(int_inputs<short>(), "short");
  check_to_half(int_inputs<ushort>(), "ushort");
  check_to_half(int_inputs<int>(), "int");
  check_to_half(int_inputs<uint>(), "uint");
  check_to_half(int_inputs<long>(), "long");
  check_to_half(int_inputs<ulong>(), "ulong");
  std::vector<uint16_t> codes(65536 + 32);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = uint16_t(i);
  check_to_half(codes, "half", true);
}

// The model of a half value converted to D: floating point exactly;
// integers rounded by the mode (to zero by default), NaN 0, beyond the
// range the nearest limit (with or without _sat here).
template <class D>
D model_from_half(uint16_t h, Mode m) {
  const float f = as<float>(model_decode(h));
  if constexpr (std::is_floating_point_v<D>) {
    return D(f);
  } else {
    if (std::isnan(f)) return 0;
    const long double r = m == Mode::Rtz   ? std::trunc((long double)f)
                          : m == Mode::Rtp ? std::ceil((long double)f)
                          : m == Mode::Rtn ? std::floor((long double)f)
                                           : std::nearbyint((long double)f);
    using L = std::numeric_limits<D>;
    if (r < (long double)L::min()) return L::min();
    if (r > (long double)L::max()) return L::max();
    return D(r);
  }
}

template <class D>
void check_from_half() {
  const size_t len = (65536 + kBlock - 1) / kBlock * kBlock;
  std::vector<uint16_t> codes(len);
  for (size_t i = 0; i < len; ++i) codes[i] = uint16_t(i);
  const Buffer<uint16_t> in(codes.begin(), codes.end());
  Buffer<D> out(len);
  const ModeName modes[] = {{"", std::is_integral_v<D> ? Mode::Rtz : Mode::Rte},
                            {"_rte", Mode::Rte},
                            {"_rtz", Mode::Rtz},
                            {"_rtp", Mode::Rtp},
                            {"_rtn", Mode::Rtn}};
  using Fn = void (*)(const uint16_t*, D*, int);
  for (const char* sat : {"", "_sat"}) {
    if (*sat && !std::is_integral_v<D>) continue;
    for (const ModeName& mode : modes)
      for (int n : kWidths) {
        const std::string name =
            std::string("from_half_") + type_name<D>() + sat + mode.suffix + "_" + std::to_string(n);
        Fn f = kernel<Fn>(name);
        if (!f) continue;
        f(in.data(), out.data(), int(len));
        int reported = 0;
        for (size_t i = 0; i < len && reported < 5; ++i) {
          const D want = model_from_half<D>(codes[i], mode.mode);
          if (std::memcmp(&out[i], &want, sizeof(D)) != 0) {
            ++reported;
            ADD_FAILURE() << name << " of " << hex(codes[i]) << ": got " << +out[i] << ", want " << +want;
          }
        }
      }
  }
}

TEST(ClHalf, EveryHalfCodeConvertsToEveryTypeByEveryMode) {
  check_from_half<char>();
  check_from_half<uchar>();
  check_from_half<short>();
  check_from_half<ushort>();
  check_from_half<int>();
  check_from_half<uint>();
  check_from_half<long>();
  check_from_half<ulong>();
  check_from_half<float>();
  check_from_half<double>();
}

// Half arithmetic in a kernel: a * b + c rounded after each operation, a
// double stored to half rounded once, half widened to float exactly.
extern "C" void arith(const uint16_t*, const uint16_t*, const uint16_t*, const double*, uint16_t*, int);

TEST(ClHalf, KernelArithmeticAndWideningThroughTheRuntimeCalls) {
  const std::vector<double> d = double_inputs();
  const size_t n = d.size();
  std::vector<uint16_t> a(n), b(n), c(n), out(4 * n);
  for (size_t i = 0; i < n; ++i) {
    a[i] = uint16_t(i);
    b[i] = uint16_t(i * 40503u + 11);
    c[i] = uint16_t(i * 2654435761u >> 9);
  }
  arith(a.data(), b.data(), c.data(), d.data(), out.data(), int(n));
  auto value = [](uint16_t h) { return double(as<float>(model_decode(h))); };
  auto is_nan = [](uint16_t h) { return (h & 0x7C00) == 0x7C00 && (h & 0x3FF); };
  int reported = 0;
  for (size_t i = 0; i < n && reported < 5; ++i) {
    // Two halves' product and sum are exact in double.
    const uint16_t p = model_encode(value(a[i]) * value(b[i]), Mode::Rte);
    const uint16_t sum = model_encode(value(p) + value(c[i]), Mode::Rte);
    const bool sum_ok = is_nan(sum) ? is_nan(out[i]) : out[i] == sum;
    const uint16_t dh = model_encode(d[i], Mode::Rte);
    const bool d_ok = is_nan(dh) ? is_nan(out[n + i]) : out[n + i] == dh;
    uint32_t widened;
    std::memcpy(&widened, &out[2 * n + 2 * i], 4);
    if (!sum_ok || !d_ok || widened != model_decode(a[i])) {
      ++reported;
      ADD_FAILURE() << "at " << i << ": " << hex(a[i]) << " * " << hex(b[i]) << " + " << hex(c[i]) << " = "
                    << hex(out[i]) << " (want " << hex(sum) << "), half(" << std::hexfloat << d[i]
                    << ") = " << hex(out[n + i]) << " (want " << hex(dh) << "), float " << hex(widened);
    }
  }
}

// The model itself on cases fixed by hand.
TEST(ClHalf, ModelPinnedCases) {
  EXPECT_EQ(model_encode(65519.0f, Mode::Rte), 0x7BFF);
  EXPECT_EQ(model_encode(65520.0f, Mode::Rte), 0x7C00);
  EXPECT_EQ(model_encode(1e9f, Mode::Rtz), 0x7BFF);
  EXPECT_EQ(model_encode(-1e9f, Mode::Rtp), 0xFBFF);
  EXPECT_EQ(model_encode(-1e9f, Mode::Rtn), 0xFC00);
  EXPECT_EQ(model_encode(0x1p-25f, Mode::Rte), 0x0000);  // the tie below the smallest subnormal
  EXPECT_EQ(model_encode(0x1.8p-24f, Mode::Rte), 0x0002);
  EXPECT_EQ(model_encode(1e-30f, Mode::Rtp), 0x0001);
  EXPECT_EQ(model_encode(-1e-30f, Mode::Rtp), 0x8000);
  EXPECT_EQ(model_encode(1.0f + 0x1p-11f, Mode::Rte), 0x3C00);  // tie to even
  EXPECT_EQ(model_encode(1.0 + 0x1p-11 + 0x1p-40, Mode::Rte), 0x3C01);
  EXPECT_EQ(model_decode(0x7C01), 0x7FC02000u);
  EXPECT_EQ(model_decode(0x0001), 0x33800000u);
}

}  // namespace
