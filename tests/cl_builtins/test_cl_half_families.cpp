// The half forms of the maths, common, geometric and relational functions,
// select, bitselect, vload and vstore, through clang-compiled kernels
// (half_families.cl) at every width. Inputs: every half code (beside two
// other orders of them) and a grid of edge values. References:
// - exact functions: the double result rounded to half (correctly rounded);
// - functions defined by a float formula (mix, clamp, degrees, cross, ...):
//   the formula in float, rounded to half once;
// - transcendental functions: one of the two halves around the double
//   result (faithful).
// NaN results need only be NaN. The kernels are found by name in this
// program (it exports its symbols).
#include <gtest/gtest.h>

#include "cl_test_support.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using cl_test::as;

// Half codes and their values.
double value(uint16_t h) {
  const int e = (h >> 10) & 0x1F, f = h & 0x3FF;
  const double s = h & 0x8000 ? -1 : 1;
  if (e == 31) return f ? std::copysign(NAN, s) : s * INFINITY;
  return s * (e ? std::ldexp(1024.0 + f, e - 25) : std::ldexp(double(f), -24));
}
float fvalue(uint16_t h) { return float(value(h)); }
// The half nearest x (ties to even), or the largest half below (down) or
// the smallest above.
enum class Round { Nearest, Down, Up };
uint16_t to_half(double x, Round r = Round::Nearest) {
  if (std::isnan(x)) return 0x7E00;
  const bool neg = std::signbit(x);
  if (std::isinf(x)) return neg ? 0xFC00 : 0x7C00;
  const double a = std::fabs(x);
  unsigned lo = 0, hi = 0x7C00;
  while (hi - lo > 1) {
    const unsigned mid = (lo + hi) / 2;
    (value(uint16_t(mid)) <= a ? lo : hi) = mid;
  }
  unsigned pick = lo;
  if (value(uint16_t(lo)) != a) {
    const double vhi = lo == 0x7BFF ? 65536.0 : value(uint16_t(lo + 1));
    const bool away = r == Round::Nearest
                          ? (a - value(uint16_t(lo)) > vhi - a || (a - value(uint16_t(lo)) == vhi - a && lo % 2))
                          : (r == Round::Up) != neg;
    pick = away ? lo + 1 : lo;
  }
  return uint16_t((neg ? 0x8000 : 0) | pick);
}
bool is_nan(uint16_t h) { return (h & 0x7C00) == 0x7C00 && (h & 0x3FF); }
std::string hex(uint16_t h) { return cl_test::hex(h, 4); }

enum class Kind { Exact, Faithful };
// References that compare nothing, or accept a zero of either sign (fmin
// and fmax of two zeros, whose sign C and OpenCL C leave open): NaNs of
// payloads no function gives.
const double kSkip = as<double>(0x7FF80000005CA1ABull);
const double kAnyZero = as<double>(0x7FF80000000AB5E0ull);
bool is(double x, double sentinel) { return as<uint64_t>(x) == as<uint64_t>(sentinel); }
// got against the reference value x.
bool agrees(uint16_t got, double x, Kind k) {
  if (is(x, kSkip)) return true;
  if (is(x, kAnyZero)) return (got & 0x7FFF) == 0;
  if (std::isnan(x)) return is_nan(got);
  if (k == Kind::Exact) return got == to_half(x);
  return got == to_half(x, Round::Down) || got == to_half(x, Round::Up);
}

constexpr int kBlock = 48;
const int kWidths[] = {1, 2, 3, 4, 8, 16};

// The inputs a, b, c: every code in three orders, then the edge grid.
struct Inputs {
  std::vector<uint16_t> a, b, c;
  std::vector<int32_t> n;  // the int arguments
  Inputs() {
    for (uint32_t i = 0; i < 65536; ++i) {
      a.push_back(uint16_t(i));
      b.push_back(uint16_t(i * 40503u + 17));
      c.push_back(uint16_t(i * 2654435761u >> 7));
      n.push_back(int(i % 41) - 20);
    }
    const uint16_t edges[] = {0x0000, 0x8000, 0x0001, 0x83FF, 0x0400, 0x3C00, 0xBC00, 0x3800, 0x4000, 0xC200,
                              0x3555, 0x7BFF, 0xFBFF, 0x7C00, 0xFC00, 0x7E00, 0x7C01, 0x4900, 0x5640, 0x2E66};
    for (uint16_t x : edges)
      for (uint16_t y : edges) {
        a.push_back(x);
        b.push_back(y);
        c.push_back(edges[(x + y * 3u) % 20]);
        n.push_back(int(y % 33) - 16);
      }
    while (a.size() % kBlock) {
      a.push_back(0x3C00);
      b.push_back(0x4000);
      c.push_back(0x3800);
      n.push_back(1);
    }
  }
  size_t size() const { return a.size(); }
};
const Inputs& inputs() {
  static Inputs in;
  return in;
}

// The kernels' arrays: the inputs (b: the ints where int_arg) and room for
// four results per element.
struct Arrays {
  size_t n;
  cl_test::Buffer<uint16_t> a, b, c, out;
  explicit Arrays(const Inputs& in, bool int_arg = false)
      : n(in.size()), a(in.a.begin(), in.a.end()), b(2 * n), c(in.c.begin(), in.c.end()), out(4 * n) {
    if (int_arg) {
      std::memcpy(b.data(), in.n.data(), n * 4);
    } else {
      std::memcpy(b.data(), in.b.data(), n * 2);
    }
  }
};

using Kernel = void (*)(const void*, const void*, const void*, void*, int);
Kernel kernel(const std::string& name) { return cl_test::kernel<Kernel>(name); }

// Runs k_<name>_<n> at each width with the arrays (b: the ints when
// int_arg) and checks out[i] against want(a, b, c, n, i, g) (g: the first
// element of i's group, where the scalar arguments are read).
using Want = std::function<double(const Inputs&, size_t i, size_t g)>;
void check(const std::string& name, Kind kind, Want want, bool int_arg = false, const std::vector<int>& widths = {}) {
  const Inputs& in = inputs();
  Arrays arrays(in, int_arg);
  const size_t n = arrays.n;
  uint16_t* out = arrays.out.data();
  for (int w : widths.empty() ? std::vector<int>(std::begin(kWidths), std::end(kWidths)) : widths) {
    const std::string kname = "k_" + name + "_" + std::to_string(w);
    Kernel k = kernel(kname);
    if (!k) continue;
    k(arrays.a.data(), arrays.b.data(), arrays.c.data(), out, int(n));
    int reported = 0;
    size_t inexact = 0;  // faithful results that are not the nearest half
    for (size_t i = 0; i < n && reported < 5; ++i) {
      const double x = want(in, i, i - i % w);
      inexact += kind == Kind::Faithful && !agrees(out[i], x, Kind::Exact);
      if (!agrees(out[i], x, kind)) {
        ++reported;
        ADD_FAILURE() << kname << " at " << i << " (" << hex(in.a[i]) << ", " << hex(in.b[i]) << ", " << hex(in.c[i])
                      << ", " << in.n[i] << "): got " << hex(out[i]) << " (" << value(out[i]) << "), want " << x;
      }
    }
    if (inexact && w == 1) std::printf("%s: %zu of %zu results not correctly rounded\n", name.c_str(), inexact, n);
  }
}

double A(const Inputs& in, size_t i) { return value(in.a[i]); }
double B(const Inputs& in, size_t i) { return value(in.b[i]); }
double C(const Inputs& in, size_t i) { return value(in.c[i]); }
float FA(const Inputs& in, size_t i) { return fvalue(in.a[i]); }
float FB(const Inputs& in, size_t i) { return fvalue(in.b[i]); }
float FC(const Inputs& in, size_t i) { return fvalue(in.c[i]); }

#define UNARY(f, kind, expr)                                     \
  check(#f, Kind::kind, [](const Inputs& in, size_t i, size_t) { \
    double x = A(in, i);                                         \
    return double(expr);                                         \
  })
#define BINARY(f, kind, expr)                                    \
  check(#f, Kind::kind, [](const Inputs& in, size_t i, size_t) { \
    double x = A(in, i), y = B(in, i);                           \
    return double(expr);                                         \
  })

TEST(ClHalfFamilies, MathsUnaryOnEveryCode) {
  UNARY(floor, Exact, std::floor(x));
  UNARY(ceil, Exact, std::ceil(x));
  UNARY(round, Exact, std::round(x));
  UNARY(rint, Exact, std::nearbyint(x));
  UNARY(trunc, Exact, std::trunc(x));
  UNARY(fabs, Exact, std::fabs(x));
  UNARY(sqrt, Exact, std::sqrt(x));
  UNARY(rsqrt, Faithful, 1 / std::sqrt(x));
  UNARY(sin, Faithful, std::sin(x));
  UNARY(cos, Faithful, std::cos(x));
  UNARY(tan, Faithful, std::tan(x));
  UNARY(asin, Faithful, std::asin(x));
  UNARY(acos, Faithful, std::acos(x));
  UNARY(atan, Faithful, std::atan(x));
  UNARY(exp, Faithful, std::exp(x));
  UNARY(exp2, Faithful, std::exp2(x));
  UNARY(exp10, Faithful, std::pow(10.0, x));
  UNARY(log, Faithful, std::log(x));
  UNARY(log2, Faithful, std::log2(x));
  UNARY(log10, Faithful, std::log10(x));
  UNARY(cbrt, Faithful, std::cbrt(x));
  UNARY(sinh, Faithful, std::sinh(x));
  UNARY(cosh, Faithful, std::cosh(x));
  UNARY(tanh, Faithful, std::tanh(x));
}

TEST(ClHalfFamilies, MathsOfSeveralArguments) {
  BINARY(fmin, Exact, x == 0 && y == 0 ? kAnyZero : std::fmin(x, y));
  BINARY(fmax, Exact, x == 0 && y == 0 ? kAnyZero : std::fmax(x, y));
  BINARY(fmod, Exact, std::fmod(x, y));
  BINARY(copysign, Exact, std::copysign(x, y));
  BINARY(fdim, Exact, std::fdim(x, y));
  BINARY(atan2, Faithful, std::atan2(x, y));
  BINARY(pow, Faithful, std::pow(x, y));
  BINARY(hypot, Faithful, std::hypot(x, y));
  // powr: OpenCL C's exp(y log x), compared where x is positive and finite
  // and the C pow agrees with it.
  BINARY(powr, Faithful, x > 0 && std::isfinite(x) && std::isfinite(y) && x != 1 ? std::pow(x, y) : kSkip);
  check("fma", Kind::Exact, [](const Inputs& in, size_t i, size_t) { return std::fma(A(in, i), B(in, i), C(in, i)); });
  check("mad", Kind::Exact,
        [](const Inputs& in, size_t i, size_t) { return double(FA(in, i) * FB(in, i) + FC(in, i)); });
  check(
      "pown", Kind::Faithful, [](const Inputs& in, size_t i, size_t) { return std::pow(A(in, i), in.n[i]); }, true);
  check(
      "ldexp", Kind::Exact, [](const Inputs& in, size_t i, size_t) { return std::ldexp(A(in, i), in.n[i]); }, true);
  check("ldexp_vs", Kind::Exact, [](const Inputs& in, size_t i, size_t g) { return std::ldexp(A(in, i), in.n[g]); },
        true, {2, 3, 4, 8, 16});
  check("fmin_vs", Kind::Exact,
        [](const Inputs& in, size_t i, size_t g) {
          return A(in, i) == 0 && B(in, g) == 0 ? kAnyZero : std::fmin(A(in, i), B(in, g));
        },
        false, {2, 3, 4, 8, 16});
  check("fmax_vs", Kind::Exact,
        [](const Inputs& in, size_t i, size_t g) {
          return A(in, i) == 0 && B(in, g) == 0 ? kAnyZero : std::fmax(A(in, i), B(in, g));
        },
        false, {2, 3, 4, 8, 16});
}

// The references' rounding on cases fixed by hand.
TEST(ClHalfFamilies, ReferencesPinned) {
  EXPECT_EQ(to_half(1.0 + 0x1p-11), 0x3C00);
  EXPECT_EQ(to_half(1.0 + 0x1p-11, Round::Up), 0x3C01);
  EXPECT_EQ(to_half(65520.0), 0x7C00);
  EXPECT_EQ(to_half(-65519.0, Round::Down), 0xFC00);
  EXPECT_TRUE(agrees(0x3C00, 1.0, Kind::Exact));
  EXPECT_FALSE(agrees(0x3C01, 1.0, Kind::Faithful));
  EXPECT_TRUE(std::signbit(value(0xFE00)));
}

// The common functions: their float formulas rounded once.
float sign_f(float x) { return x > 0 ? 1.0f : x < 0 ? -1.0f : x != x ? 0.0f : x; }
float clamp_f(float x, float lo, float hi) { return std::fmin(std::fmax(x, lo), hi); }
// clamp's reference: either zero where its fmax or fmin meets two zeros.
double clamp_ref(float x, float lo, float hi) {
  const float m = std::fmax(x, lo);
  const float r = std::fmin(m, hi);
  return r == 0 && ((x == 0 && lo == 0) || (m == 0 && hi == 0)) ? kAnyZero : double(r);
}
float smooth_f(float e0, float e1, float x) {
  const float t = clamp_f((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
constexpr std::initializer_list<int> kVectorWidths = {2, 3, 4, 8, 16};

TEST(ClHalfFamilies, CommonFunctions) {
#define F1(f, expr)                                                                                    \
  check(#f, Kind::Exact, [](const Inputs& in, size_t i, size_t g) {                                    \
    float x = FA(in, i), y = FB(in, i), z = FC(in, i), sx = FA(in, g), sy = FB(in, g), sz = FC(in, g); \
    (void)x, (void)y, (void)z, (void)sx, (void)sy, (void)sz;                                           \
    return double(expr);                                                                               \
  })
#define FV(f, expr)                                                                                        \
  check(                                                                                                   \
      #f, Kind::Exact,                                                                                     \
      [](const Inputs& in, size_t i, size_t g) {                                                           \
        float x = FA(in, i), y = FB(in, i), z = FC(in, i), sx = FA(in, g), sy = FB(in, g), sz = FC(in, g); \
        (void)x, (void)y, (void)z, (void)sx, (void)sy, (void)sz;                                           \
        return double(expr);                                                                               \
      },                                                                                                   \
      false, kVectorWidths)
  F1(sign, sign_f(x));
  F1(degrees, x * float(57.295779513082320876798154814105170L));
  F1(radians, x * float(0.017453292519943295769236907684886127L));
  F1(min, y < x ? y : x);
  F1(max, x < y ? y : x);
  F1(step, y < x ? 0.0f : 1.0f);
  F1(clamp, clamp_ref(x, y, z));
  F1(mix, x + (y - x) * z);
  F1(smoothstep, smooth_f(x, y, z));
  FV(min_vs, sy < x ? sy : x);
  FV(max_vs, x < sy ? sy : x);
  FV(mix_vvs, x + (y - x) * sz);
  FV(clamp_vss, clamp_ref(x, sy, sz));
  FV(step_sv, y < sx ? 0.0f : 1.0f);
  FV(smoothstep_ssv, smooth_f(sx, sy, z));
#undef F1
#undef FV
}

// Relational tests on the float values: 1 or 0 in a scalar, -1 or 0 in a
// vector lane; select and bitselect on the lanes' bits, NaNs included; a
// copy through vload and vstore.
TEST(ClHalfFamilies, RelationalSelectAndCopies) {
  const Inputs& in = inputs();
  Arrays arrays(in);
  const size_t n = arrays.n;
  uint16_t *a = arrays.a.data(), *b = arrays.b.data(), *c = arrays.c.data(), *out = arrays.out.data();
  struct Test {
    const char* name;
    bool (*fn)(float, float);
  };
  const Test tests[] = {
      {"isfinite", [](float x, float) { return std::isfinite(x); }},
      {"isinf", [](float x, float) { return std::isinf(x); }},
      {"isnan", [](float x, float) { return std::isnan(x); }},
      {"isnormal", [](float x, float) { return std::isnormal(x); }},
      {"signbit", [](float x, float) { return std::signbit(x); }},
      {"isequal", [](float x, float y) { return x == y; }},
      {"isnotequal", [](float x, float y) { return x != y; }},
      {"isgreater", [](float x, float y) { return x > y; }},
      {"isgreaterequal", [](float x, float y) { return x >= y; }},
      {"isless", [](float x, float y) { return x < y; }},
      {"islessequal", [](float x, float y) { return x <= y; }},
      {"islessgreater", [](float x, float y) { return x < y || x > y; }},
      {"isordered", [](float x, float y) { return x == x && y == y; }},
      {"isunordered", [](float x, float y) { return x != x || y != y; }},
  };
  for (const Test& t : tests)
    for (int w : kWidths) {
      const std::string name = std::string("k_") + t.name + "_" + std::to_string(w);
      Kernel k = kernel(name);
      if (!k) continue;
      k(a, b, c, out, int(n));
      int reported = 0;
      for (size_t i = 0; i < n && reported < 5; ++i) {
        const bool r = t.fn(fvalue(in.a[i]), fvalue(in.b[i]));
        const uint16_t want = r ? (w == 1 ? 1 : 0xFFFF) : 0;
        if (out[i] != want && ++reported)
          ADD_FAILURE() << name << " of " << hex(in.a[i]) << ", " << hex(in.b[i]) << ": got " << out[i];
      }
    }
  for (int w : kWidths) {
    for (const char* sel : {"select_s", "select_u", "bitselect", "vload"}) {
      const std::string name = std::string("k_") + sel + "_" + std::to_string(w);
      Kernel k = kernel(name);
      if (!k) continue;
      k(a, b, c, out, int(n));
      int reported = 0;
      for (size_t i = 0; i < n && reported < 5; ++i) {
        uint16_t want;
        if (sel[0] == 'v') {
          want = in.a[i];
        } else if (sel[0] == 'b') {
          want = uint16_t((in.a[i] & ~in.c[i]) | (in.b[i] & in.c[i]));
        } else {
          const bool pick = w == 1 ? in.c[i] != 0 : (in.c[i] & 0x8000) != 0;
          want = pick ? in.b[i] : in.a[i];
        }
        if (out[i] != want && ++reported)
          ADD_FAILURE() << name << " at " << i << ": got " << hex(out[i]) << ", want " << hex(want);
      }
    }
  }
}

// Geometric functions: dot, length and distance faithful to the double
// result (distance of the float differences, as the float function forms
// them), normalize per lane faithful (a NaN lane makes every lane NaN, a
// zero vector stays, infinite lanes become ±1 and the others ±0 first),
// cross by its float formula.
TEST(ClHalfFamilies, Geometric) {
  const Inputs& in = inputs();
  Arrays arrays(in);
  const size_t n = arrays.n;
  uint16_t *a = arrays.a.data(), *b = arrays.b.data(), *c = arrays.c.data(), *out = arrays.out.data();
  auto run = [&](const std::string& name, int w, auto per_group) {
    const std::string kname = "k_" + name + "_" + std::to_string(w);
    Kernel k = kernel(kname);
    if (!k) return;
    k(a, b, c, out, int(n));
    int reported = 0;
    for (size_t g = 0; g < n && reported < 5; g += w)
      if (!per_group(g)) {
        ++reported;
        std::string lanes;
        for (int j = 0; j < w; ++j) lanes += " " + hex(in.a[g + j]) + "/" + hex(in.b[g + j]) + "->" + hex(out[g + j]);
        ADD_FAILURE() << kname << " at " << g << ":" << lanes;
      }
  };
  for (int w : {1, 2, 3, 4}) {
    run("dot", w, [&](size_t g) {
      double s = 0;
      for (int j = 0; j < w; ++j) s += A(in, g + j) * B(in, g + j);
      return agrees(out[g], s, Kind::Faithful);
    });
    run("length", w, [&](size_t g) {
      double s = 0;
      for (int j = 0; j < w; ++j) s += A(in, g + j) * A(in, g + j);
      return agrees(out[g], std::sqrt(s), Kind::Faithful);
    });
    run("distance", w, [&](size_t g) {
      double s = 0;
      for (int j = 0; j < w; ++j) {
        const double d = double(FA(in, g + j) - FB(in, g + j));
        s += d * d;
      }
      return agrees(out[g], std::sqrt(s), Kind::Faithful);
    });
    run("normalize", w, [&](size_t g) {
      double v[4];
      bool nan = false, inf = false, zero = true;
      for (int j = 0; j < w; ++j) {
        v[j] = A(in, g + j);
        nan |= std::isnan(v[j]);
        inf |= std::isinf(v[j]);
        zero &= v[j] == 0;
      }
      for (int j = 0; j < w; ++j) {
        if (inf) v[j] = std::isinf(v[j]) ? std::copysign(1.0, v[j]) : std::copysign(0.0, v[j]);
      }
      double s = 0;
      for (int j = 0; j < w; ++j) s += v[j] * v[j];
      for (int j = 0; j < w; ++j) {
        const double want = nan ? NAN : zero ? v[j] : v[j] / std::sqrt(s);
        if (zero ? out[g + j] != in.a[g + j] : !agrees(out[g + j], want, Kind::Faithful)) return false;
      }
      return true;
    });
  }
  for (int w : {3, 4})
    run("cross", w, [&](size_t g) {
      auto x = [&](int j) { return FA(in, g + j); };
      auto y = [&](int j) { return FB(in, g + j); };
      const float r[4] = {x(1) * y(2) - x(2) * y(1), x(2) * y(0) - x(0) * y(2), x(0) * y(1) - x(1) * y(0), 0.0f};
      for (int j = 0; j < w; ++j)
        if (!agrees(out[g + j], double(r[j]), Kind::Exact)) return false;
      return true;
    });
}

// The pointer forms, on every code: sincos both parts faithful; fract
// x - floor(x) below 1 (0x1.ffcp-1) and floor(x) stored; modf the
// fraction and the integral part; frexp the fraction and the exponent.
TEST(ClHalfFamilies, PointerForms) {
  const Inputs& in = inputs();
  Arrays arrays(in);
  const size_t n = arrays.n;
  uint16_t *a = arrays.a.data(), *out = arrays.out.data();
  for (int w : {1, 4}) {
    for (const char* name : {"sincos", "fract", "modf", "frexp"}) {
      const std::string kname = std::string("k_") + name + "_" + std::to_string(w);
      Kernel k = kernel(kname);
      if (!k) continue;
      k(a, a, a, out, int(n));
      const int32_t* e = reinterpret_cast<const int32_t*>(out + 2 * n);
      int reported = 0;
      for (size_t i = 0; i < n && reported < 5; ++i) {
        const double x = A(in, i);
        bool ok = true;
        if (name[0] == 's') {
          ok = agrees(out[i], std::sin(x), Kind::Faithful) && agrees(out[n + i], std::cos(x), Kind::Faithful);
        } else if (name[0] == 'f' && name[1] == 'r' && name[2] == 'a') {
          const double fl = std::floor(x);
          const double f = std::isnan(x)   ? x
                           : std::isinf(x) ? std::copysign(0.0, x)
                           : x == 0        ? x
                                           : std::fmin(x - fl, 0x1.ffcp-1);
          ok = agrees(out[i], f, Kind::Exact) && agrees(out[n + i], fl, Kind::Exact);
          if (!std::isnan(x) && (value(out[i]) >= 1 || std::signbit(value(out[i])) != std::signbit(f))) ok = false;
        } else if (name[0] == 'm') {
          double ip;
          const double f = std::modf(x, &ip);
          ok = agrees(out[i], f, Kind::Exact) && agrees(out[n + i], ip, Kind::Exact) &&
               (std::isnan(x) || std::signbit(value(out[i])) == std::signbit(f));
        } else {
          int ex = 0;
          const double f = std::frexp(x, &ex);
          ok = agrees(out[i], f, Kind::Exact) && (!std::isfinite(x) || e[i] == ex);
        }
        if (!ok) {
          ++reported;
          ADD_FAILURE() << kname << " of " << hex(in.a[i]) << ": got " << hex(out[i]) << ", " << hex(out[n + i]);
        }
      }
    }
  }
}

}  // namespace
