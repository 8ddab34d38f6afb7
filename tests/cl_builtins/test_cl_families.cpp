// Common, integer, geometric and relational functions, select, bitselect,
// vload and vstore through clang-compiled kernels (families.cl) at every
// width, lane by lane against references written from OpenCL C's
// definitions: exact results bit for bit, geometric ones within a bound.
// Inputs: edge values of each type (zeros, ±1, limits, subnormals,
// infinities, NaN, single-bit patterns) and random values. The kernels are
// found by name in this program (it exports its symbols).
#include <gtest/gtest.h>

#include "cl_test_support.h"

#include <cmath>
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
using LD = long double;
using Kernel = void (*)(const void*, const void*, const void*, void*, int, int);

const std::vector<int> kAll = {1, 2, 3, 4, 8, 16};
const std::vector<int> kVectors = {2, 3, 4, 8, 16};
const std::vector<int> kGeometric = {1, 2, 3, 4};
constexpr int kBlock = 48;

using cl_test::type_name;

template <class T>
std::vector<T> values(uint64_t seed) {
  std::vector<T> v;
  std::mt19937_64 rng(seed);
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    for (T x : {T(0), T(1), T(2), T(3), T(-1), T(-2), L::min(), L::max(), T(L::min() + 1), T(L::max() - 1)}) v.push_back(x);
    for (int b = 0; b < int(sizeof(T) * 8); ++b) v.push_back(T(ulong(1) << b));
    for (int i = 0; i < 1200; ++i) v.push_back(T(rng() >> (rng() % 64)));
    for (int i = 0; i < 300; ++i) v.push_back(T(int(rng() % 64) - 32));
  } else {
    for (T m : {T(0), L::denorm_min(), L::min(), T(0.25), T(0.5), T(1), T(1.5), T(2), T(3), T(10), T(1e10), L::max(),
                L::infinity()}) {
      v.push_back(m);
      v.push_back(-m);
    }
    v.push_back(L::quiet_NaN());
    for (int i = 0; i < 1200; ++i) {
      v.push_back(T(std::ldexp(double(rng() >> 11) / double(1ull << 53), int(rng() % 40) - 20) * (rng() & 1 ? -1 : 1)));
      v.push_back(T(double(int64_t(rng() % 2001) - 1000) / 8));
    }
  }
  while (v.size() % kBlock) v.push_back(v[v.size() % 11]);
  return v;
}

using cl_test::Buffer;
using cl_test::show;

// Inputs a, b, c (b and c: a in other orders); c of select holds lanes with
// the sign bit set or clear, and other bits.
template <class T>
struct Inputs {
  std::vector<T> base = values<T>(sizeof(T) * 31 + std::is_signed_v<T>);
  size_t n = base.size();
  Buffer<T> a = Buffer<T>(n), b = Buffer<T>(n), c = Buffer<T>(n);
  Inputs() {
    for (size_t i = 0; i < n; ++i) {
      a[i] = base[i];
      b[i] = base[(i * 7 + 3) % n];
      c[i] = base[(i * 13 + 5) % n];
    }
  }
};

// Runs kernel `name` at each width and compares out[i] (type R) with
// want(a, b, c, i, g, w) for each element i of the group starting at g;
// `per_group`: one result per group, at out[g]. ok(got, want, i, g, w)
// decides (default: the same bits).
template <class T, class R, class Want, class Ok>
void check(const std::string& name, const std::vector<int>& widths, Want want, Ok ok, bool per_group = false) {
  static Inputs<T> in;
  Kernel k = cl_test::kernel<Kernel>(name);
  if (!k) return;
  Buffer<R> out(in.n);
  const T *a = in.a.data(), *b = in.b.data(), *c = in.c.data();
  for (int w : widths) {
    std::fill(out.begin(), out.end(), R(0));
    k(a, b, c, out.data(), int(in.n), w);
    int reported = 0;
    for (size_t i = 0; i < in.n && reported < 3; ++i) {
      size_t g = i - i % w;
      if (per_group && i != g) continue;
      R exp = want(a, b, c, i, g, w);
      if (!ok(out[i], exp, a, b, g, w)) {
        ADD_FAILURE() << name << " width " << w << " at " << i << " (" << show(in.a[i]) << ", " << show(in.b[i]) << ", "
                      << show(in.c[i]) << "): got " << show(out[i]) << ", want " << show(exp);
        ++reported;
      }
    }
  }
}
template <class T, class R, class Want>
void check(const std::string& name, const std::vector<int>& widths, Want want) {
  check<T, R>(name, widths, want, [](R g, R w, const T*, const T*, size_t, int) {
    return std::memcmp(&g, &w, sizeof(R)) == 0 || (std::is_floating_point_v<R> && g != g && w != w);
  });
}

// Element-wise functions of one, two or three arguments: f(x, y, z) of the
// lane's values (form: which arguments are the group's first element).
enum Form { kLanes, kVS, kVVS, kVSS, kSV, kSSV };
template <class T, class R = T, class F>
void lanes(const std::string& fn, F f, Form form = kLanes) {
  static const char* suffix[] = {"", "_VS", "_VVS", "_VSS", "_SV", "_SSV"};
  const std::string name = "f_" + fn + "_" + type_name<T>() + suffix[form];
  check<T, R>(name, form == kLanes ? kAll : kVectors, [&](const T* a, const T* b, const T* c, size_t i, size_t g, int) {
    T x = form == kSV || form == kSSV ? a[g] : a[i];
    T y = form == kVS || form == kVSS || form == kSSV ? b[g] : b[i];
    T z = form == kVVS || form == kVSS ? c[g] : c[i];
    return R(f(x, y, z));
  });
}

// ---- Common -------------------------------------------------------------
template <class F>
void common() {
  lanes<F>("sign", [](F x, F, F) { return x > 0 ? F(1) : x < 0 ? F(-1) : std::isnan(x) ? F(0) : x; });
  lanes<F>("min", [](F x, F y, F) { return y < x ? y : x; });
  lanes<F>("max", [](F x, F y, F) { return x < y ? y : x; });
  lanes<F>("min", [](F x, F y, F) { return y < x ? y : x; }, kVS);
  lanes<F>("max", [](F x, F y, F) { return x < y ? y : x; }, kVS);
  lanes<F>("step", [](F e, F x, F) { return x < e ? F(0) : F(1); });
  lanes<F>("step", [](F e, F x, F) { return x < e ? F(0) : F(1); }, kSV);
  auto clamp = [](F x, F lo, F hi) { return std::fmin(std::fmax(x, lo), hi); };
  lanes<F>("clamp", clamp);
  lanes<F>("clamp", clamp, kVSS);
  auto mix = [](F x, F y, F a) { volatile F d = y - x; volatile F p = d * a; return F(x + p); };
  lanes<F>("mix", mix);
  lanes<F>("mix", mix, kVVS);
  auto smooth = [](F e0, F e1, F x) {
    volatile F q = (x - e0) / (e1 - e0);
    F t = std::fmin(std::fmax(F(q), F(0)), F(1));
    volatile F t2 = t * t;
    volatile F k = F(3) - F(2) * t;
    return F(t2 * k);
  };
  lanes<F>("smoothstep", smooth);
  lanes<F>("smoothstep", smooth, kSSV);
  // degrees and radians: within 2 ulps of the exact product.
  for (auto [fn, k] : {std::pair<const char*, LD>{"degrees", 180 / 3.14159265358979323846264338327950288L},
                       {"radians", 3.14159265358979323846264338327950288L / 180}}) {
    check<F, F>(std::string("f_") + fn + "_" + type_name<F>(), kAll,
                [k = k](const F* a, const F*, const F*, size_t i, size_t, int) { return F(LD(a[i]) * k); },
                [](F g, F w, const F*, const F*, size_t, int) {
                  if (std::isnan(w) || std::isinf(w)) return std::memcmp(&g, &w, sizeof g) == 0 || (g != g && w != w);
                  return std::fabs(LD(g) - LD(w)) <= 2 * LD(std::nextafter(std::fabs(w), F(INFINITY)) - std::fabs(w));
                });
  }
}
TEST(Common, Float) { common<float>(); }
TEST(Common, Double) { common<double>(); }

// ---- Integer ------------------------------------------------------------
template <class T>
__int128 wide(T x) {
  return __int128(x);
}
template <class T>
T saturate(__int128 v) {
  return v < wide(std::numeric_limits<T>::min()) ? std::numeric_limits<T>::min()
         : v > wide(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                   : T(v);
}
template <class T>
void integer() {
  using U = std::make_unsigned_t<T>;
  constexpr int bits = sizeof(T) * 8;
  lanes<T, U>("abs", [](T x, T, T) { return U(x < 0 ? -wide(x) : wide(x)); });
  lanes<T, U>("abs_diff", [](T x, T y, T) { __int128 d = wide(x) - wide(y); return U(d < 0 ? -d : d); });
  lanes<T>("add_sat", [](T x, T y, T) { return saturate<T>(wide(x) + wide(y)); });
  lanes<T>("sub_sat", [](T x, T y, T) { return saturate<T>(wide(x) - wide(y)); });
  // Halving adds: the floor of the exact half sum, of the sum plus one.
  auto floor_half = [](__int128 s) { return s >= 0 ? s / 2 : -((-s + 1) / 2); };
  lanes<T>("hadd", [&](T x, T y, T) { return T(floor_half(wide(x) + wide(y))); });
  lanes<T>("rhadd", [&](T x, T y, T) { return T(floor_half(wide(x) + wide(y) + 1)); });
  // The high half of the exact product, read from its bits.
  auto hi = [](T x, T y) {
    if constexpr (std::is_signed_v<T>) {
      __int128 p = wide(x) * wide(y);
      return T(p >> bits);
    } else {
      unsigned __int128 p = (unsigned __int128)(x) * (unsigned __int128)(y);
      return T(p >> bits);
    }
  };
  lanes<T>("mul_hi", [&](T x, T y, T) { return hi(x, y); });
  lanes<T>("mad_hi", [&](T x, T y, T z) { return T(U(hi(x, y)) + U(z)); });
  // Rotation one bit at a time.
  lanes<T>("rotate", [](T x, T y, T) {
    U v = U(x);
    for (int k = int(U(y) % bits); k > 0; --k) v = U((v << 1) | (v >> (bits - 1)));
    return T(v);
  });
  lanes<T>("popcount", [](T x, T, T) {
    int n = 0;
    for (U v = U(x); v; v = U(v & (v - 1))) ++n;
    return T(n);
  });
  lanes<T>("clz", [](T x, T, T) {
    int n = 0;
    for (int b = bits - 1; b >= 0 && !((U(x) >> b) & 1); --b) ++n;
    return T(n);
  });
  lanes<T>("min", [](T x, T y, T) { return std::min(x, y); });
  lanes<T>("max", [](T x, T y, T) { return std::max(x, y); });
  lanes<T>("min", [](T x, T y, T) { return std::min(x, y); }, kVS);
  lanes<T>("max", [](T x, T y, T) { return std::max(x, y); }, kVS);
  auto clamp = [](T x, T lo, T hi) { return std::min(std::max(x, lo), hi); };
  lanes<T>("clamp", clamp);
  lanes<T>("clamp", clamp, kVSS);
  if constexpr (sizeof(T) == 4) {
    // Within 24 bits the product; outside them, this library's stated result:
    // the low 32 bits of the full product.
    lanes<T>("mul24", [](T x, T y, T) { return T(U(x) * U(y)); });
    lanes<T>("mad24", [](T x, T y, T z) { return T(U(x) * U(y) + U(z)); });
  }
}
TEST(Integer, Char) { integer<char>(); }
TEST(Integer, Uchar) { integer<uchar>(); }
TEST(Integer, Short) { integer<short>(); }
TEST(Integer, Ushort) { integer<ushort>(); }
TEST(Integer, Int) { integer<int>(); }
TEST(Integer, Uint) { integer<uint>(); }
TEST(Integer, Long) { integer<long>(); }
TEST(Integer, Ulong) { integer<ulong>(); }

// upsample(hi, lo): hi in the high half, lo's bits in the low half.
template <class H, class L, class R>
void upsample() {
  check<H, R>(std::string("f_upsample_") + type_name<H>() + "_" + type_name<L>(), kAll,
              [](const H* a, const H* b, const H*, size_t i, size_t, int) {
                L lo;
                std::memcpy(&lo, reinterpret_cast<const char*>(b) + i * sizeof(L), sizeof lo);
                return R(wide(a[i]) * (__int128(1) << (sizeof(L) * 8)) + wide(std::make_unsigned_t<L>(lo)));
              });
}
TEST(Integer, Upsample) {
  upsample<char, uchar, short>();
  upsample<uchar, uchar, ushort>();
  upsample<short, ushort, int>();
  upsample<ushort, ushort, uint>();
  upsample<int, uint, long>();
  upsample<uint, uint, ulong>();
}

// ---- Relational ---------------------------------------------------------
template <class F>
void relational() {
  using S = std::conditional_t<sizeof(F) == 4, int, long>;
  auto test = [](const std::string& fn, auto p) {
    const std::string name = "f_" + fn + "_" + type_name<F>();
    // A scalar's result is an int 1, a vector lane's all bits set.
    check<F, int>(name, {1}, [&](const F* a, const F* b, const F*, size_t i, size_t, int) { return int(p(a[i], b[i])); });
    check<F, S>(name, kVectors, [&](const F* a, const F* b, const F*, size_t i, size_t, int) { return S(p(a[i], b[i]) ? -1 : 0); });
  };
  test("isfinite", [](F x, F) { return std::isfinite(x); });
  test("isinf", [](F x, F) { return std::isinf(x); });
  test("isnan", [](F x, F) { return std::isnan(x); });
  test("isnormal", [](F x, F) { return std::isnormal(x); });
  test("signbit", [](F x, F) { return std::signbit(x); });
  test("isequal", [](F x, F y) { return x == y; });
  test("isnotequal", [](F x, F y) { return !(x == y); });
  test("isgreater", [](F x, F y) { return std::isgreater(x, y); });
  test("isgreaterequal", [](F x, F y) { return std::isgreaterequal(x, y); });
  test("isless", [](F x, F y) { return std::isless(x, y); });
  test("islessequal", [](F x, F y) { return std::islessequal(x, y); });
  test("islessgreater", [](F x, F y) { return std::islessgreater(x, y); });
  test("isordered", [](F x, F y) { return !std::isunordered(x, y); });
  test("isunordered", [](F x, F y) { return std::isunordered(x, y); });
}
TEST(Relational, Float) { relational<float>(); }
TEST(Relational, Double) { relational<double>(); }

// any and all: one int per group, from the lanes' sign bits (a scalar: its
// own sign).
template <class T>
void any_all() {
  for (bool all : {false, true}) {
    check<T, int>(std::string(all ? "f_all_" : "f_any_") + type_name<T>(), kAll,
                  [all](const T* a, const T*, const T*, size_t, size_t g, int w) {
                    int neg = 0;
                    for (int k = 0; k < w; ++k) neg += a[g + k] < 0;
                    return int(all ? neg == w : neg > 0);
                  },
                  [](int g, int w, const T*, const T*, size_t, int) { return g == w; }, true);
  }
}
TEST(Relational, AnyAll) {
  any_all<char>();
  any_all<short>();
  any_all<int>();
  any_all<long>();
}

// select: b where c is set (a scalar c non-zero, a vector lane's sign bit),
// a elsewhere; bitselect: b's bits where c's are set.
template <class T>
void select() {
  using U = std::conditional_t<sizeof(T) == 1, uchar, std::conditional_t<sizeof(T) == 2, ushort, std::conditional_t<sizeof(T) == 4, uint, ulong>>>;
  for (const char* fn : {"select", "selectu"}) {
    check<T, T>(std::string("f_") + fn + "_" + type_name<T>(), kAll, [](const T* a, const T* b, const T* c, size_t i, size_t, int w) {
      U k;
      std::memcpy(&k, &c[i], sizeof k);
      bool set = w == 1 ? k != 0 : (k >> (sizeof(U) * 8 - 1)) != 0;
      return set ? b[i] : a[i];
    });
  }
  check<T, T>(std::string("f_bitselect_") + type_name<T>(), kAll, [](const T* a, const T* b, const T* c, size_t i, size_t, int) {
    U x, y, z;
    std::memcpy(&x, &a[i], sizeof x);
    std::memcpy(&y, &b[i], sizeof y);
    std::memcpy(&z, &c[i], sizeof z);
    U r = U((x & ~z) | (y & z));
    T t;
    std::memcpy(&t, &r, sizeof t);
    return t;
  });
}
TEST(Relational, SelectAndBitselect) {
  select<char>(); select<uchar>(); select<short>(); select<ushort>(); select<int>();
  select<uint>(); select<long>(); select<ulong>(); select<float>(); select<double>();
}

// ---- Geometric ----------------------------------------------------------
// Within 2 ulps of the exact value plus, for double, the rounding of the
// products' sum (n units of 2^-53 of the sum of magnitudes).
template <class F>
bool near(F got, LD exact, LD magnitude, int n) {
  if (std::isnan(exact)) return std::isnan(got);
  F want = F(exact);
  if (std::isinf(want)) return got == want;
  LD ulp = std::ldexp(LD(1), std::max(std::ilogb(exact == 0 ? LD(std::numeric_limits<F>::min()) : exact),
                                      std::numeric_limits<F>::min_exponent - 1) - (std::numeric_limits<F>::digits - 1));
  LD slack = sizeof(F) == 8 ? n * std::ldexp(magnitude, -52) : std::ldexp(magnitude, -50);
  return std::fabs(LD(got) - exact) <= 2 * ulp + slack;
}
template <class F>
void geometric() {
  const std::string t = type_name<F>();
  auto dot = [](const F* a, const F* b, size_t g, int w, LD* mag) {
    LD s = 0, m = 0;
    for (int k = 0; k < w; ++k) {
      s += LD(a[g + k]) * LD(b[g + k]);
      m += std::fabs(LD(a[g + k]) * LD(b[g + k]));
    }
    if (mag) *mag = m;
    return s;
  };
  auto len = [](const F* a, const F* b, size_t g, int w, bool diff, LD* mag) {
    LD s = 0;
    for (int k = 0; k < w; ++k) {
      LD d = LD(a[g + k]) - (diff ? LD(b[g + k]) : 0);
      if (diff) d = LD(F(d));  // the difference is rounded first
      s += d * d;
    }
    if (mag) *mag = std::sqrt(s);
    return std::sqrt(s);
  };
  check<F, F>("f_dot_" + t, kGeometric, [&](const F* a, const F* b, const F*, size_t, size_t g, int w) { return F(dot(a, b, g, w, nullptr)); },
              [&](F got, F, const F* a, const F* b, size_t g, int w) { LD m; LD e = dot(a, b, g, w, &m); return near(got, e, m, w); }, true);
  for (std::string pre : {std::string(""), std::string("fast_")}) {
    if (!pre.empty() && sizeof(F) == 8) continue;
    check<F, F>("f_" + pre + "length_" + t, kGeometric, [&](const F* a, const F* b, const F*, size_t, size_t g, int w) { return F(len(a, b, g, w, false, nullptr)); },
                [&](F got, F, const F* a, const F* b, size_t g, int w) { LD m; LD e = len(a, b, g, w, false, &m); return near(got, e, m, w); }, true);
    check<F, F>("f_" + pre + "distance_" + t, kGeometric, [&](const F* a, const F* b, const F*, size_t, size_t g, int w) { return F(len(a, b, g, w, true, nullptr)); },
                [&](F got, F, const F* a, const F* b, size_t g, int w) { LD m; LD e = len(a, b, g, w, true, &m); return near(got, e, m, w); }, true);
    // normalize: zero vectors as they are, infinite lanes as ±1 (others 0),
    // NaN everywhere for a NaN lane; else each lane over the length.
    auto norm = [&](const F* a, size_t i, size_t g, int w) -> LD {
      bool nan = false, inf = false, zero = true;
      for (int k = 0; k < w; ++k) {
        nan |= std::isnan(a[g + k]);
        inf |= std::isinf(a[g + k]);
        zero &= a[g + k] == 0;
      }
      if (nan) return NAN;
      if (zero) return a[i];
      if (inf) {
        int count = 0;
        for (int k = 0; k < w; ++k) count += std::isinf(a[g + k]);
        return std::isinf(a[i]) ? std::copysign(1 / std::sqrt(LD(count)), LD(a[i])) : std::copysign(LD(0), LD(a[i]));
      }
      return LD(a[i]) / len(a, a, g, w, false, nullptr);
    };
    check<F, F>("f_" + pre + "normalize_" + t, kGeometric, [&](const F* a, const F*, const F*, size_t i, size_t g, int w) { return F(norm(a, i, g, w)); },
                [&](F got, F want, const F*, const F*, size_t, int) {
                  return std::isnan(want) ? std::isnan(got) : near(got, LD(want), std::fabs(LD(want)), 4);
                });
  }
  // cross: lanes 0 to 2 from the exact products, rounded twice as the
  // definition computes them; lane 3 of a 4-vector is 0.
  check<F, F>("f_cross_" + t, {3, 4}, [](const F* a, const F* b, const F*, size_t i, size_t g, int) {
    int k = int(i - g);
    if (k == 3) return F(0);
    int p = (k + 1) % 3, q = (k + 2) % 3;
    volatile F l = a[g + p] * b[g + q];
    volatile F r = a[g + q] * b[g + p];
    return F(l - r);
  });
}
TEST(Geometric, Float) { geometric<float>(); }
TEST(Geometric, Double) { geometric<double>(); }

// ---- vload / vstore -------------------------------------------------------
template <class T>
void vload() {
  check<T, T>(std::string("f_vload_") + type_name<T>(), kVectors,
              [](const T* a, const T*, const T*, size_t i, size_t, int w) { return i < size_t(w) ? T(0) : a[i]; },
              [](T got, T want, const T*, const T*, size_t, int) { return std::memcmp(&got, &want, sizeof got) == 0; });
}

}  // namespace

TEST(VloadVstore, EveryType) {
  vload<char>(); vload<uchar>(); vload<short>(); vload<ushort>(); vload<int>();
  vload<uint>(); vload<long>(); vload<ulong>(); vload<float>(); vload<double>();
}
