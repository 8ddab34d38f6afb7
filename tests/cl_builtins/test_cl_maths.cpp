// Maths functions through clang-compiled kernels at every width, against
// references in long double (the C library's ...l functions, or exact
// arithmetic): exact functions bit for bit with the correctly rounded
// reference, the others within the ulp bounds of a full-profile device.
// Inputs: a table of edge values (zeros, subnormals, limits, infinities,
// NaN, halfway cases) and random values, both uniform and over every
// exponent.
#include <gtest/gtest.h>

#include "cl_test_support.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidths[] = {1, 2, 3, 4, 8, 16};
constexpr int kBlock = 48;
using LD = long double;

template <class F>
using Kernel = void (*)(const F*, const F*, const F*, F*, F*, int, int);

using cl_test::Buffer;
using cl_test::show;

// Inputs: a, b, c (b and c are a in other orders, so every pair of edge
// values meets).
template <class F>
std::vector<F> inputs(uint64_t seed) {
  using L = std::numeric_limits<F>;
  std::vector<F> mags = {0, L::denorm_min(), L::min() - L::denorm_min(), L::min(), L::epsilon(), 0.5, 1, 1.5, 2,
                         2.5, 3, 10, 0.1, 100.5, std::nextafter(F(1), F(0)), std::nextafter(F(1), F(2)),
                         F(3.14159265358979323846L), F(1.57079632679489661923L), 1e10, 1e30, L::max(),
                         L::infinity(), F(88.7), F(89.4), F(709.7), F(710.3), F(710.47), F(-0.0)};
  std::vector<F> v;
  for (F m : mags) {
    v.push_back(m);
    v.push_back(-m);
  }
  v.push_back(L::quiet_NaN());
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 1500; ++i) {
    // Every finite bit pattern alike, then values of moderate size.
    using U = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
    U u = U(rng());
    F f;
    std::memcpy(&f, &u, sizeof f);
    if (std::isfinite(f)) v.push_back(f);
    v.push_back(F(std::ldexp(double(rng() >> 11) / double(1ull << 53), int(rng() % 24) - 12) * (rng() & 1 ? -1 : 1)));
    v.push_back(F(double(int64_t(rng() % 20001) - 10000) / 64));
  }
  while (v.size() % kBlock) v.push_back(v[v.size() % 13]);
  return v;
}

// Distance of got from the exact value in units of the last place of F at
// the exact value's magnitude; infinities count as the power of two above
// the largest finite value.
template <class F>
LD ulps(F got, LD ref) {
  using L = std::numeric_limits<F>;
  const LD top = std::ldexp(LD(1), L::max_exponent);
  auto cap = [&](LD x) { return std::fabs(x) >= top ? std::copysign(top, x) : x; };
  LD g = cap(LD(got)), r = cap(ref);
  int e = std::max(std::ilogb(r == 0 ? LD(L::min()) : r), L::min_exponent - 1);
  return std::fabs(g - r) / std::ldexp(LD(1), e - (L::digits - 1));
}

enum Shape { kUnary, kBinary, kTernary, kIntArg, kPointer, kFrexp };

template <class F>
struct Case {
  const char* name;
  Shape shape;
  Kernel<F> kernel;
  std::function<LD(LD, LD, LD)> ref;  // the result; for pointer forms also:
  std::function<LD(LD)> stored;       // what is stored
  double bound;                       // ulps; 0: bit for bit with F(ref)
};

// c on the inputs a and b (b holds ints for the int-argument forms), c's
// third inputs a permutation of a; a.size() is a multiple of kBlock.
template <class F>
void run_on(const Case<F>& c, const std::vector<F>& av, const std::vector<F>& bv, const std::vector<int>& ints) {
  const size_t n = av.size();
  Buffer<F> a(n), b(n), cc(n), out(n), out2(n);
  for (size_t i = 0; i < n; ++i) {
    a[i] = av[i];
    b[i] = bv[i];
    cc[i] = av[(i * 13 + 5) % n];
  }
  if (c.shape == kIntArg) std::memcpy(b.data(), ints.data(), std::min(n * sizeof(F), n * sizeof(int)));
  for (int w : kWidths) {
    c.kernel(a.data(), b.data(), cc.data(), out.data(), out2.data(), int(n), w);
    int reported = 0;
    for (size_t i = 0; i < n && reported < 4; ++i) {
      LD x = a[i], y = c.shape == kIntArg ? LD(ints[i]) : LD(b[i]), z = cc[i];
      LD r = c.ref(x, y, z);
      bool ok;
      F want = F(r);
      if (std::isnan(r)) ok = std::isnan(out[i]);
      else if (c.bound == 0) ok = std::memcmp(&out[i], &want, sizeof(F)) == 0;
      else ok = !std::isnan(out[i]) && ulps(out[i], r) <= c.bound;
      if (ok && (c.shape == kPointer || c.shape == kFrexp)) {
        LD s = c.stored(x);
        if (c.shape == kFrexp) {
          int e;
          std::memcpy(&e, reinterpret_cast<const char*>(out2.data()) + i * sizeof(int), sizeof e);
          ok = LD(e) == s;
        } else if (std::isnan(s)) {
          ok = std::isnan(out2[i]);
        } else if (c.bound == 0) {
          F ws = F(s);
          ok = std::memcmp(&out2[i], &ws, sizeof(F)) == 0;
        } else {
          ok = ulps(out2[i], s) <= c.bound;
        }
      }
      if (!ok) {
        ADD_FAILURE() << c.name << (sizeof(F) == 4 ? " float" : " double") << " width " << w << " of " << show(a[i])
                      << ", " << (c.shape == kIntArg ? std::to_string(ints[i]) : show(b[i])) << ", " << show(cc[i])
                      << ": got " << show(out[i]) << " (" << show(out2[i]) << "), want " << show(F(r));
        ++reported;
      }
    }
  }
}

template <class F>
void run(const Case<F>& c) {
  static const std::vector<F> base = inputs<F>(sizeof(F) * 77);
  const size_t n = base.size();
  std::vector<F> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = base[(i * 7 + 3) % n];
  std::mt19937 rng(5);
  std::vector<int> ints(n);
  if (c.shape == kIntArg) {
    for (size_t i = 0; i < n; ++i) ints[i] = int(rng() % 41) - 20;
    for (int k : {0, 1, -1, 2, 127, 128, -126, -149, 1000, -1000, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::min()})
      ints[rng() % n] = k;
  }
  run_on(c, base, b, ints);
}

// Kernels.
#define DECLARE(name) \
  extern "C" void m_##name##_float(const float*, const float*, const float*, float*, float*, int, int); \
  extern "C" void m_##name##_double(const double*, const double*, const double*, double*, double*, int, int);
#define DECLARE_F(name) extern "C" void m_##name##_float(const float*, const float*, const float*, float*, float*, int, int);
#define FUNCTIONS(X)                                                                                          \
  X(floor) X(ceil) X(round) X(rint) X(trunc) X(fabs) X(sqrt) X(rsqrt) X(sin) X(cos) X(tan) X(asin) X(acos)   \
  X(atan) X(exp) X(exp2) X(exp10) X(log) X(log2) X(log10) X(cbrt) X(sinh) X(cosh) X(tanh) X(fmin) X(fmax)   \
  X(fmod) X(copysign) X(fdim) X(atan2) X(pow) X(powr) X(hypot) X(fma) X(mad) X(pown) X(ldexp) X(sincos)     \
  X(fract) X(modf) X(frexp)
#define NATIVE(X) X(cos) X(exp) X(exp2) X(exp10) X(log) X(log2) X(log10) X(recip) X(rsqrt) X(sin) X(sqrt) \
  X(tan) X(divide) X(powr)
FUNCTIONS(DECLARE)
#define DECLARE_N(name) DECLARE_F(native_##name) DECLARE_F(half_##name)
NATIVE(DECLARE_N)

LD powr_ref(LD x, LD y) {
  if (std::isnan(x) || std::isnan(y) || x < 0 || (x == 0 && y == 0) || (std::isinf(x) && y == 0) ||
      (x == 1 && std::isinf(y)))
    return NAN;
  return std::pow(std::fabs(x), y);
}
template <class F>
LD mad_ref(LD x, LD y, LD z) {
  return LD(F(F(F(x) * F(y)) + F(z)));
}
template <class F>
LD fract_ref(LD x) {
  if (std::isnan(x) || x == 0) return x;
  if (std::isinf(x)) return std::copysign(LD(0), x);
  F r = F(x - std::floor(x));  // exact
  return std::fmin(LD(r), LD(F(1) - std::numeric_limits<F>::epsilon() / 2));
}
template <class F>
LD rsqrt_ref(LD x) {
  return 1 / std::sqrt(x);
}

// The cases of one type; bounds: float, double.
template <class F>
std::vector<Case<F>> cases() {
  const bool fl = sizeof(F) == 4;
  auto pick = [&](auto kf, auto kd) -> Kernel<F> {
    if constexpr (sizeof(F) == 4) return kf; else return kd;
  };
#define K(name) pick(m_##name##_float, m_##name##_double)
  using U = std::function<LD(LD, LD, LD)>;
  auto u = [](LD (*f)(LD)) -> U { return [f](LD x, LD, LD) { return f(x); }; };
  auto bi = [](LD (*f)(LD, LD)) -> U { return [f](LD x, LD y, LD) { return f(x, y); }; };
  std::vector<Case<F>> v = {
      {"floor", kUnary, K(floor), u(std::floor), {}, 0},
      {"ceil", kUnary, K(ceil), u(std::ceil), {}, 0},
      {"round", kUnary, K(round), u(std::round), {}, 0},
      {"rint", kUnary, K(rint), u(std::rint), {}, 0},
      {"trunc", kUnary, K(trunc), u(std::trunc), {}, 0},
      {"fabs", kUnary, K(fabs), u(std::fabs), {}, 0},
      {"sqrt", kUnary, K(sqrt), [](LD x, LD, LD) { return LD(std::sqrt(F(x))); }, {}, 0},
      {"rsqrt", kUnary, K(rsqrt), u(rsqrt_ref<F>), {}, 2},
      {"sin", kUnary, K(sin), u(std::sin), {}, 4},
      {"cos", kUnary, K(cos), u(std::cos), {}, 4},
      {"tan", kUnary, K(tan), u(std::tan), {}, 5},
      {"asin", kUnary, K(asin), u(std::asin), {}, 4},
      {"acos", kUnary, K(acos), u(std::acos), {}, 4},
      {"atan", kUnary, K(atan), u(std::atan), {}, 5},
      {"exp", kUnary, K(exp), u(std::exp), {}, 3},
      {"exp2", kUnary, K(exp2), u(std::exp2), {}, 3},
      {"exp10", kUnary, K(exp10), u([](LD x) { return std::pow(LD(10), x); }), {}, 3},
      {"log", kUnary, K(log), u(std::log), {}, 3},
      {"log2", kUnary, K(log2), u(std::log2), {}, 3},
      {"log10", kUnary, K(log10), u(std::log10), {}, 3},
      {"cbrt", kUnary, K(cbrt), u(std::cbrt), {}, 2},
      {"sinh", kUnary, K(sinh), u(std::sinh), {}, 4},
      {"cosh", kUnary, K(cosh), u(std::cosh), {}, 4},
      {"tanh", kUnary, K(tanh), u(std::tanh), {}, 5},
      {"fmin", kBinary, K(fmin), bi(std::fmin), {}, 0},
      {"fmax", kBinary, K(fmax), bi(std::fmax), {}, 0},
      {"fmod", kBinary, K(fmod), bi(std::fmod), {}, 0},
      {"copysign", kBinary, K(copysign), bi(std::copysign), {}, 0},
      {"fdim", kBinary, K(fdim), bi(std::fdim), {}, 0},
      {"atan2", kBinary, K(atan2), bi(std::atan2), {}, 6},
      {"pow", kBinary, K(pow), bi(std::pow), {}, 16},
      {"powr", kBinary, K(powr), bi(powr_ref), {}, 16},
      {"hypot", kBinary, K(hypot), bi(std::hypot), {}, 4},
      {"fma", kTernary, K(fma), [](LD x, LD y, LD z) { return LD(std::fma(F(x), F(y), F(z))); }, {}, 0},
      {"mad", kTernary, K(mad), mad_ref<F>, {}, 0},
      {"pown", kIntArg, K(pown), bi(std::pow), {}, 16},
      {"ldexp", kIntArg, K(ldexp), [](LD x, LD n, LD) { return LD(F(std::ldexp(x, int(n)))); }, {}, 0},
      {"sincos", kPointer, K(sincos), u(std::sin), [](LD x) { return std::cos(x); }, 4},
      {"fract", kPointer, K(fract), u(fract_ref<F>), [](LD x) { return std::floor(x); }, 0},
      {"modf", kPointer, K(modf), u([](LD x) { LD i; return std::modf(x, &i); }), [](LD x) { LD i; std::modf(x, &i); return i; }, 0},
      {"frexp", kFrexp, K(frexp), u([](LD x) { int e; return std::frexp(x, &e); }),
       [](LD x) { int e; std::frexp(x, &e); return LD(std::isfinite(x) ? e : 0); }, 0},
  };
  (void)fl;
  return v;
}

}  // namespace

TEST(Maths, Float) {
  for (const auto& c : cases<float>()) run(c);
}
TEST(Maths, Double) {
  for (const auto& c : cases<double>()) run(c);
}

// native_ and half_ forms: the same functions, so the full functions'
// bounds hold (half_ forms may be 8192 ulps off; these are not).
TEST(Maths, NativeAndHalf) {
  std::vector<Case<float>> all = cases<float>();
  auto find = [&](const char* name) {
    for (const auto& c : all)
      if (std::string(c.name) == name) return c;
    return all[0];
  };
  auto recip = [](LD x, LD, LD) { return LD(float(1 / x)); };
  auto divide = [](LD x, LD y, LD) { return LD(float(x / y)); };
#define FORMS(name, base, shape, ref, bound)                                   \
  run(Case<float>{"native_" #name, shape, m_native_##name##_float, ref, {}, bound}); \
  run(Case<float>{"half_" #name, shape, m_half_##name##_float, ref, {}, bound});
#define SAME(name) FORMS(name, name, find(#name).shape, find(#name).ref, find(#name).bound)
  SAME(cos) SAME(exp) SAME(exp2) SAME(exp10) SAME(log) SAME(log2) SAME(log10) SAME(rsqrt) SAME(sin) SAME(sqrt)
  SAME(tan) SAME(powr)
  FORMS(recip, recip, kUnary, recip, 0)
  FORMS(divide, divide, kBinary, divide, 0)
}

// The overflow boundaries of exp, pow, powr and pown: arguments whose results
// lie on either side of the largest finite value, within the full-profile
// bounds (a finite result is not infinite: infinity is the power of two above
// the largest value in ulps()). Exp: the arguments near ln(max) and the range
// below it where a result was once infinite; the powers: bases whose power is
// within a few millionths of the largest value, below and above it, exponents
// of both signs, negative bases for odd integer powers.
template <class F>
void overflow_boundaries() {
  using L = std::numeric_limits<F>;
  std::mt19937_64 rng(sizeof(F));
  auto uniform = [&](LD lo, LD hi) { return lo + (hi - lo) * LD(rng() >> 11) / LD(1ull << 53); };
  auto pad = [](std::vector<F>& v) {
    while (v.size() % kBlock) v.push_back(v[v.size() % 7]);
  };
  auto find = [](const char* name) {
    for (const auto& c : cases<F>())
      if (std::string(c.name) == name) return c;
    ADD_FAILURE() << name;
    return cases<F>()[0];
  };

  const F ln_max = F(std::log(LD(L::max())));
  std::vector<F> xs;
  for (F x = ln_max, k = 0; k < 24; ++k, x = std::nextafter(x, F(0))) xs.push_back(x);
  for (F x = std::nextafter(ln_max, L::infinity()), k = 0; k < 8; ++k, x = std::nextafter(x, L::infinity()))
    xs.push_back(x);
  for (int i = 0; i < 400; ++i) xs.push_back(F(uniform(LD(ln_max) - 1e-4L, LD(ln_max))));
  pad(xs);
  run_on(find("exp"), xs, xs, {});

  // x^y near max * (1 + t), t within [-3e-6, 1e-6]; the bases rounded, so the
  // powers spread around the target.
  std::vector<F> bases, exps, pos_bases;
  std::vector<int> ints;
  for (int k = 1; k <= 8; ++k) {
    bases.push_back(L::max());
    exps.push_back(F(1) - F(k) * L::epsilon() / 2);
  }
  for (int i = 0; i < 600; ++i) {
    LD target = LD(L::max()) * (1 + uniform(-3e-6L, 1e-6L));
    LD y = uniform(0.75L, 40);
    if (i % 3 == 0) y = -y;
    F yf = F(y);
    bases.push_back(F(std::pow(target, 1 / LD(yf))));
    exps.push_back(yf);
  }
  for (size_t i = 0; i < bases.size(); ++i) pos_bases.push_back(std::fabs(bases[i]));
  pad(bases);
  pad(exps);
  pad(pos_bases);
  run_on(find("pow"), bases, exps, {});
  run_on(find("powr"), pos_bases, exps, {});
  std::vector<int> ns = {1035, 1023, 3, 7, 129, 127, -3, -129, -1035, 2, 1024};
  std::vector<F> pown_bases;
  for (int i = 0; i < 640; ++i) {
    int n = ns[i % ns.size()];
    LD target = LD(L::max()) * (1 + uniform(-3e-6L, 1e-6L));
    F x = F(std::pow(target, 1 / LD(n)));
    pown_bases.push_back(n % 2 && i % 2 ? -x : x);
    ints.push_back(n);
  }
  if (sizeof(F) == 8) pown_bases[0] = F(-0x1.fc3df8118574bp+0);  // ints[0] is 1035
  pad(pown_bases);
  while (ints.size() < pown_bases.size()) ints.push_back(ints[ints.size() % 7]);
  run_on(find("pown"), pown_bases, pown_bases, ints);
}

TEST(Maths, OverflowBoundariesFloat) { overflow_boundaries<float>(); }
TEST(Maths, OverflowBoundariesDouble) { overflow_boundaries<double>(); }
