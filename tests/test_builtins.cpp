// The compiler built-ins against plain scalar formulations written here:
// every width conversion, narrowing, select and bit count (stamped from the
// public lists), the mask expansion over every mask, pipes and samplers.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "texelcall/builtins.h"

namespace {

using u64 = uint64_t;

u64 low_mask(int bits) { return bits == 64 ? ~u64{0} : (u64{1} << bits) - 1; }

// Element i (of `bits` bits) of the bytes of a value, and its inverse.
u64 get_elem(const uint8_t* bytes, int bits, int i) {
  u64 v = 0;
  std::memcpy(&v, bytes + i * bits / 8, bits / 8);
  return v;
}
void set_elem(uint8_t* bytes, int bits, int i, u64 v) { std::memcpy(bytes + i * bits / 8, &v, bits / 8); }

std::mt19937_64& rng() {
  static std::mt19937_64 g(20261230);
  return g;
}

// Values of `bits` bits that matter for 32- and 64-bit elements: boundaries,
// single bits, runs of ones from either end, and random values with random
// numbers of leading and trailing zeros.
std::vector<u64> wide_values(int bits) {
  std::vector<u64> v = {0, 1, 2, 3, low_mask(bits), low_mask(bits) - 1, low_mask(bits) >> 1,
                        u64{1} << (bits - 1), (u64{1} << (bits - 1)) + 1};
  for (int k = 0; k < bits; ++k) {
    v.push_back(u64{1} << k);
    v.push_back(low_mask(k + 1));
    v.push_back(low_mask(bits) & ~low_mask(k));
  }
  for (int k = 0; k < 3000; ++k) {
    u64 r = rng()() & low_mask(bits);
    r >>= rng()() % bits;
    r = (r << (rng()() % bits)) & low_mask(bits);
    v.push_back(r);
    v.push_back(rng()() & low_mask(bits));
  }
  return v;
}

// Runs `check(lanes)` over arguments whose every element position sees
// every value: exhaustively for 8- and 16-bit elements (element i holds
// value + i * step), from wide_values for wider ones, each element drawn on
// its own so that zeros sit next to non-zero elements.
template <class Check>
void sweep(int bits, int count, Check check) {
  std::vector<u64> lanes(count);
  if (bits <= 16) {
    const u64 step = bits == 8 ? 37 : 7919;
    for (u64 value = 0; value <= low_mask(bits); ++value) {
      for (int i = 0; i < count; ++i) lanes[i] = (value + i * step) & low_mask(bits);
      check(lanes);
    }
  } else {
    const std::vector<u64> pool = wide_values(bits);
    for (size_t k = 0; k < pool.size(); ++k) {
      for (int i = 0; i < count; ++i) lanes[i] = i == 0 ? pool[k] : pool[rng()() % pool.size()];
      check(lanes);
    }
  }
}

// Sweeps a member of `count` stored elements (from_bits wide in, to_bits
// out) and compares every result element with ref of its argument element.
template <class Ref>
void check_elementwise(int from_bits, int to_bits, int count, void (*call)(const uint8_t*, uint8_t*), Ref ref) {
  int failures = 0;
  sweep(from_bits, count, [&](const std::vector<u64>& lanes) {
    uint8_t in[128] = {}, out[128] = {};
    for (int i = 0; i < count; ++i) set_elem(in, from_bits, i, lanes[i]);
    call(in, out);
    for (int i = 0; i < count; ++i) {
      const u64 want = ref(lanes[i]);
      const u64 got = get_elem(out, to_bits, i);
      if (got != want && failures++ < 5)
        ADD_FAILURE() << "element " << i << " of 0x" << std::hex << lanes[i] << ": got 0x" << got << ", want 0x"
                      << want;
    }
  });
}

// ---- Width conversions ---------------------------------------------------

u64 ref_convert(const std::string& op, int from, int to, u64 v) {
  if (op == "sext" && (v >> (from - 1)) & 1) v |= ~low_mask(from);
  return v & low_mask(to);
}

struct Conversion {
  std::string name, op;
  int count, from, to;
  void (*call)(const uint8_t* in, uint8_t* out);
};

// The stored elements of an N-element vector (four for N = 3).
int stored(int count) { return count == 3 ? 4 : count; }

template <class To, class From, To (*F)(From)>
void call_with_bytes(const uint8_t* in, uint8_t* out) {
  From x;
  std::memcpy(&x, in, sizeof x);
  const To r = F(x);
  std::memcpy(out, &r, sizeof r);
}

#define TC_CONVERSION_CASE(op, N, A, B)                                                                \
  {"__ocl_" #op "_v" #N "i" #A "_v" #N "i" #B, #op, N, A, B,                                           \
   call_with_bytes<tc_v##N##i##B, tc_v##N##i##A, __ocl_##op##_v##N##i##A##_v##N##i##B>},
const std::vector<Conversion> kConversions = {TEXELCALL_WIDTH_CONVERSIONS(TC_CONVERSION_CASE)};

TEST(Builtins, ConversionListHas92Members) { EXPECT_EQ(kConversions.size(), 92u); }

// Every element of the result (all four stored ones of a 3-element vector)
// is the scalar conversion of the argument's element at the same position.
TEST(Builtins, WidthConversionsMatchScalarRule) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.name);
    check_elementwise(c.from, c.to, stored(c.count), c.call,
                      [&](u64 v) { return ref_convert(c.op, c.from, c.to, v); });
  }
}

TEST(Builtins, WidthConversionExamples) {
  EXPECT_EQ(__ocl_zext_v1i8_v1i64(static_cast<int8_t>(0x80)), 128);
  EXPECT_EQ(__ocl_sext_v1i8_v1i64(static_cast<int8_t>(0x80)), -128);
  EXPECT_EQ(static_cast<uint8_t>(__ocl_trunc_v1i64_v1i8(511)), 255);
  EXPECT_EQ(static_cast<uint8_t>(__ocl_trunc_v1i64_v1i8(-1)), 255);
  EXPECT_EQ(__ocl_trunc_v1i64_v1i8(256), 0);
  tc_v16i32 minus_one;
  for (int i = 0; i < 16; ++i) minus_one[i] = -1;
  const tc_v16i64 s = __ocl_sext_v16i32_v16i64(minus_one);
  const tc_v16i64 z = __ocl_zext_v16i32_v16i64(minus_one);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(s[i], -1);
    EXPECT_EQ(z[i], 4294967295);
  }
}

// ---- Double-to-float narrowings -------------------------------------------

enum Mode { kNearest = 0, kDown = 1, kUp = 2, kTowardZero = 3 };  // MXCSR RC field
// The C library's name of each mode: fesetround sets MXCSR on x86-64 and
// FPCR on AArch64.
constexpr int kFeMode[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

// IEEE 754 double to single under a rounding mode, by integer arithmetic.
// A NaN keeps its sign and the top 22 bits of its payload and is quieted.
uint32_t ref_narrow(u64 d, Mode mode) {
  const uint32_t sign = static_cast<uint32_t>(d >> 63) << 31;
  const int exp = static_cast<int>((d >> 52) & 0x7FF);
  const u64 frac = d & low_mask(52);
  if (exp == 0x7FF) return frac ? sign | 0x7FC00000u | static_cast<uint32_t>(frac >> 29) : sign | 0x7F800000u;
  if (exp == 0 && frac == 0) return sign;
  const u64 m = exp ? frac | (u64{1} << 52) : frac;  // value = m * 2^e
  const int e = exp ? exp - 1075 : -1074;
  const int top = 63 - __builtin_clzll(m);
  const int E = top + e;  // value in [2^E, 2^(E+1))
  const int k = E >= -126 ? E - 23 : -149;  // the result is q * 2^k
  const int s = k - e;  // > 0 for every finite double
  const u64 q0 = s >= 64 ? 0 : m >> s;
  const u64 rem = s >= 64 ? m : m & low_mask(s);
  const bool above_half = s >= 64 ? false : s > 0 && rem > (u64{1} << (s - 1));
  const bool at_half = s >= 64 ? false : s > 0 && rem == (u64{1} << (s - 1));
  bool up = false;
  switch (mode) {
    case kNearest: up = above_half || (at_half && (q0 & 1)); break;
    case kDown: up = rem != 0 && sign; break;
    case kUp: up = rem != 0 && !sign; break;
    case kTowardZero: up = false; break;
  }
  const int64_t bits = (static_cast<int64_t>(k) + 149) * (int64_t{1} << 23) + static_cast<int64_t>(q0 + up);
  if (bits >= 0x7F800000) {
    const bool to_inf = mode == kNearest || (mode == kUp && !sign) || (mode == kDown && sign);
    return sign | (to_inf ? 0x7F800000u : 0x7F7FFFFFu);
  }
  return sign | static_cast<uint32_t>(bits);
}

u64 dbits(double x) {
  u64 u;
  std::memcpy(&u, &x, 8);
  return u;
}

// Doubles that matter: halfway and near-halfway values at several scales,
// the overflow and subnormal boundaries, NaNs, infinities, zeros, and
// random values over the float range and beyond it.
std::vector<u64> narrowing_inputs() {
  std::vector<u64> v;
  const u64 half_ulp = u64{1} << 28;  // half a float ulp in a normal double's fraction
  for (int exp : {1023 - 149 - 2, 1023 - 149, 1023 - 140, 1023 - 127, 1023 - 126, 1023 - 1, 1023, 1023 + 20,
                  1023 + 127, 1023 + 128}) {
    for (u64 mant : {u64{0}, u64{1} << 29, u64{3} << 29, low_mask(52) & ~low_mask(29), u64{12345} << 29}) {
      for (int64_t delta : {-1, 0, 1}) {
        const u64 d = (static_cast<u64>(exp) << 52) | ((mant + half_ulp + delta) & low_mask(52));
        v.push_back(d);
        v.push_back(d | (u64{1} << 63));
      }
    }
  }
  for (double x : {0.0, -0.0, 1e300, -1e300, 3.4028235677973366e38, 3.4028235677973362e38, 3.402823669209385e38,
                   1.401298464324817e-45, 7.006492321624085e-46, 7.006492321624087e-46, 1e-40, -1e-40, 1e-50,
                   1.1754942807573643e-38, 1.1754943157898259e-38, 4.9406564584124654e-324, 1.0, 1.0 / 3.0})
    v.push_back(dbits(x)), v.push_back(dbits(x) ^ (u64{1} << 63));
  for (u64 special : {u64{0x7FF0000000000000}, u64{0x7FF8000000000000}, u64{0x7FF0000000000001},
                      u64{0x7FF4000000000000}, u64{0x7FFFFFFFFFFFFFFF}, u64{0x7FF80000DEADBEEF},
                      u64{0x7FF123456789ABCD}})
    v.push_back(special), v.push_back(special | (u64{1} << 63));
  for (int k = 0; k < 20000; ++k) {
    const u64 exp = 1023 - 160 + rng()() % 300;
    v.push_back((rng()() & ((u64{1} << 63) | low_mask(52))) | (exp << 52));
  }
  for (int k = 0; k < 2000; ++k) v.push_back(rng()());
  return v;
}

struct Narrowing {
  std::string name;
  int count;
  void (*call)(const uint8_t* in, uint8_t* out);
};
#define TC_NARROWING_CASE(S, N) \
  {"__ocl_trunc_double" #S "_float" #S, N, call_with_bytes<tc_v##N##f32, tc_v##N##f64, __ocl_trunc_double##S##_float##S>},
const std::vector<Narrowing> kNarrowings = {TEXELCALL_NARROWINGS(TC_NARROWING_CASE)};

// Every narrowing under each of the four MXCSR rounding modes; the results
// are gathered with the mode set and compared after it is restored.
TEST(Builtins, NarrowingsFollowIeeeUnderTheCurrentRoundingMode) {
  const std::vector<u64> inputs = narrowing_inputs();
  const int saved = std::fegetround();
  for (const Narrowing& c : kNarrowings) {
    const int n = stored(c.count);
    for (Mode mode : {kNearest, kDown, kUp, kTowardZero}) {
      SCOPED_TRACE(c.name + " mode " + std::to_string(mode));
      std::vector<uint32_t> got(inputs.size() + 16);
      std::fesetround(kFeMode[mode]);
      for (size_t k = 0; k < inputs.size(); k += n) {
        uint8_t in[128] = {}, out[64] = {};
        for (int i = 0; i < n; ++i) set_elem(in, 64, i, inputs[(k + i) % inputs.size()]);
        c.call(in, out);
        std::memcpy(&got[k], out, 4 * n);
      }
      std::fesetround(saved);
      int failures = 0;
      for (size_t k = 0; k < inputs.size(); ++k) {
        const uint32_t want = ref_narrow(inputs[k], mode);
        if (got[k] != want && failures++ < 5)
          ADD_FAILURE() << "double 0x" << std::hex << inputs[k] << ": got 0x" << got[k] << ", want 0x" << want;
      }
    }
  }
}

TEST(Builtins, NarrowingExamples) {
  EXPECT_BITS(__ocl_trunc_double_float(1e300), tc_test::bitsf(0x7F800000));
  EXPECT_BITS(__ocl_trunc_double_float(-1e300), tc_test::bitsf(0xFF800000));
  EXPECT_BITS(__ocl_trunc_double_float(-__builtin_nan("")), tc_test::bitsf(0xFFC00000));
  // 1 + 2^-24 lies halfway between 1 and 1 + 2^-23: the even one, 1.
  EXPECT_BITS(__ocl_trunc_double_float(1.0 + 0x1p-24), 1.0f);
  // 1 + 3 * 2^-24 lies halfway between 1 + 2^-23 and 1 + 2^-22: the even one.
  EXPECT_BITS(__ocl_trunc_double_float(1.0 + 0x3p-24), 1.0f + 0x1p-22f);
  EXPECT_BITS(__ocl_trunc_double_float(0x1p-140), tc_test::bitsf(0x00000200));  // subnormal
  EXPECT_BITS(__ocl_trunc_double_float(0x1p-150), 0.0f);  // halfway to the least subnormal: even, zero
}

// ---- Selects ---------------------------------------------------------------

template <class V, V (*F)(V, V, V)>
void check_select(int bits, int count) {
  const u64 top = u64{1} << (bits - 1);
  const u64 specials[] = {0, low_mask(bits), top, top - 1, top | 1, 1, top >> 1};
  for (int round = 0; round < 2000; ++round) {
    uint8_t a[64], b[64], m[64], out[64];
    for (int i = 0; i < count; ++i) {
      set_elem(a, bits, i, rng()());
      set_elem(b, bits, i, rng()());
      const u64 r = rng()();
      set_elem(m, bits, i, round < 500 ? specials[(round + i) % 7] : r);
    }
    V va, vb, vm;
    std::memcpy(&va, a, sizeof va);
    std::memcpy(&vb, b, sizeof vb);
    std::memcpy(&vm, m, sizeof vm);
    const V r = F(va, vb, vm);
    std::memcpy(out, &r, sizeof r);
    for (int i = 0; i < count; ++i) {
      const bool take_b = (get_elem(m, bits, i) >> (bits - 1)) & 1;
      ASSERT_EQ(get_elem(out, bits, i), get_elem(take_b ? b : a, bits, i))
          << "element " << i << " mask 0x" << std::hex << get_elem(m, bits, i);
    }
  }
}

TEST(Builtins, SelectsReadOnlyTheMaskTopBit) {
  check_select<tc_v8i64, __ocl_select_v8i64>(64, 8);
  check_select<tc_v16i32, __ocl_select_v16i32>(32, 16);
}

// ---- Bit counts --------------------------------------------------------------

u64 ref_clz(u64 v, int bits) {
  int n = 0;
  for (int k = bits - 1; k >= 0 && !((v >> k) & 1); --k) ++n;
  return n;
}
u64 ref_ctz(u64 v, int bits) {
  int n = 0;
  for (int k = 0; k < bits && !((v >> k) & 1); ++k) ++n;
  return n;
}

struct BitScan {
  std::string name;
  bool leading;
  int count, bits;
  void (*call)(const uint8_t* in, uint8_t* out);
};
#define TC_BIT_SCAN_CASE(op, N, B)                                                         \
  {"__ocl_helper_" #op "_v" #N "u" #B, std::string(#op) == "clz", N, B,                    \
   call_with_bytes<tc_v##N##u##B, tc_v##N##u##B, __ocl_helper_##op##_v##N##u##B>},
const std::vector<BitScan> kBitScans = {TEXELCALL_BIT_SCANS(TC_BIT_SCAN_CASE)};

TEST(Builtins, BitScanListHas40Members) { EXPECT_EQ(kBitScans.size(), 40u); }

// Every element counted on its own, whatever its neighbours hold; a zero
// element gives the element width.
TEST(Builtins, BitScansMatchScalarCounts) {
  for (const BitScan& c : kBitScans) {
    SCOPED_TRACE(c.name);
    check_elementwise(c.bits, c.bits, c.count, c.call,
                      [&](u64 v) { return c.leading ? ref_clz(v, c.bits) : ref_ctz(v, c.bits); });
    // A zero element between all-ones ones.
    uint8_t in[128], out[128] = {};
    std::memset(in, 0xFF, sizeof in);
    set_elem(in, c.bits, c.count / 2, 0);
    c.call(in, out);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(get_elem(out, c.bits, i), i == c.count / 2 ? static_cast<u64>(c.bits) : 0u) << "element " << i;
  }
}

TEST(Builtins, BitScanExamples) {
  EXPECT_EQ(__ocl_helper_clz_v1u8(1), 7);
  EXPECT_EQ(__ocl_helper_clz_v1u64(u64{1} << 32), 31u);
  EXPECT_EQ(__ocl_helper_ctz_v1u8(0x80), 7);
  EXPECT_EQ(__ocl_helper_ctz_v1u64(u64{1} << 32), 32u);
  EXPECT_EQ(__ocl_helper_clz_v1u64(0), 64u);
  EXPECT_EQ(__ocl_helper_ctz_v1u64(0), 64u);
  EXPECT_EQ(__ocl_helper_clz_v1u32(0), 32u);
  EXPECT_EQ(__ocl_helper_ctz_v1u16(0), 16);
}

// The bit counts read the current rounding mode nowhere: every member gives
// the same counts under each MXCSR rounding mode.
TEST(Builtins, BitScansIgnoreTheRoundingMode) {
  const int saved = std::fegetround();
  for (const BitScan& c : kBitScans) {
    uint8_t in[128], out[4][128] = {};
    for (int i = 0; i < c.count; ++i) set_elem(in, c.bits, i, (low_mask(c.bits) >> (i % c.bits)) & ~u64{1});
    set_elem(in, c.bits, 0, 0);
    for (unsigned mode = 0; mode < 4; ++mode) {
      std::fesetround(kFeMode[mode]);
      c.call(in, out[mode]);
      std::fesetround(saved);
    }
    for (int i = 0; i < c.count; ++i) {
      const u64 v = get_elem(in, c.bits, i);
      const u64 want = c.leading ? ref_clz(v, c.bits) : ref_ctz(v, c.bits);
      for (unsigned mode = 0; mode < 4; ++mode)
        EXPECT_EQ(get_elem(out[mode], c.bits, i), want) << c.name << " element " << i << " mode " << mode;
    }
  }
}

// ---- Mask expansion ----------------------------------------------------------

uint16_t ref_expand(uint16_t m, int j) {
  uint16_t out = 0;
  for (int l = 0; l < 16; ++l)
    if ((m >> (4 * j + l / 4)) & 1) out |= static_cast<uint16_t>(1u << l);
  return out;
}

TEST(Builtins, ExpandMaskOverEveryMask) {
  for (uint32_t m = 0; m <= 0xFFFF; ++m) {
    uint16_t out[4] = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
    __ocl_expand_mask_4x16(static_cast<uint16_t>(m), &out[0], &out[1], &out[2], &out[3]);
    for (int j = 0; j < 4; ++j) ASSERT_EQ(out[j], ref_expand(static_cast<uint16_t>(m), j)) << "m " << m << " out" << j;
  }
}

TEST(Builtins, ExpandMaskExamples) {
  struct Case {
    uint16_t m, out[4];
  } cases[] = {{0x0001, {0x000F, 0, 0, 0}},
               {0x8000, {0, 0, 0, 0xF000}},
               {0x0012, {0x00F0, 0x000F, 0, 0}},
               {0xFFFF, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}};
  for (const Case& c : cases) {
    uint16_t out[4];
    __ocl_expand_mask_4x16(c.m, &out[0], &out[1], &out[2], &out[3]);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], c.out[j]) << "m " << c.m << " out" << j;
  }
}

// Every way of pointing the four outputs at four slots: a slot ends up with
// the value of the highest output pointed at it, and untouched slots keep
// their contents.
TEST(Builtins, ExpandMaskAliasedOutputsKeepTheHigherOne) {
  for (uint16_t m : {uint16_t{0x1234}, uint16_t{0x000F}, uint16_t{0xF0F0}, uint16_t{0x8001}}) {
    for (int assign = 0; assign < 256; ++assign) {
      int slot_of[4];
      for (int j = 0; j < 4; ++j) slot_of[j] = (assign >> (2 * j)) & 3;
      uint16_t slots[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
      __ocl_expand_mask_4x16(m, &slots[slot_of[0]], &slots[slot_of[1]], &slots[slot_of[2]], &slots[slot_of[3]]);
      uint16_t want[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
      for (int j = 0; j < 4; ++j) want[slot_of[j]] = ref_expand(m, j);
      for (int s = 0; s < 4; ++s) ASSERT_EQ(slots[s], want[s]) << "m " << m << " assignment " << assign;
    }
  }
}

// ---- Pipes and samplers ------------------------------------------------------

TEST(Builtins, PipesAndSamplersPassTheirArgumentThrough) {
  for (uintptr_t p : {uintptr_t{0}, uintptr_t{1}, ~uintptr_t{0}, uintptr_t{0x00007FFFDEADBEE8},
                      uintptr_t{1} << (8 * sizeof(void*) - 1)}) {
    void* const handle = reinterpret_cast<void*>(p);
    EXPECT_EQ(__ocl_wpipe2ptr(handle), handle);
    EXPECT_EQ(__ocl_rpipe2ptr(handle), handle);
  }
  for (int32_t s : {0, 1, 0x14, -1, INT32_MIN, INT32_MAX, 0x12345678})
    EXPECT_EQ(__translate_sampler_initializer(s), s);
}

}  // namespace
