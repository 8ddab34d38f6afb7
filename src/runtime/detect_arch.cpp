// Level detection: cpuid and xgetbv on x86-64, the kernel's hardware
// capabilities on AArch64. Built for the baseline level: it must run, and
// answer, on a processor that no build of the library suits.
#include "common/export.h"
#include "texelcall/arch.h"

#if defined(__aarch64__)

#include <asm/hwcap.h>
#include <sys/auxv.h>

// The one AArch64 level needs the floating-point unit and Advanced SIMD,
// which every Linux AArch64 processor has in practice.
TC_EXPORT const char* texelcall_detect_arch(void) {
  const unsigned long caps = getauxval(AT_HWCAP);
  const unsigned long needed = HWCAP_FP | HWCAP_ASIMD;
  return (caps & needed) == needed ? "aarch64" : "aarch64-nosimd";
}

#else

#include <cpuid.h>
#include <stdint.h>

namespace {

struct Regs {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

Regs cpuid(unsigned leaf, unsigned subleaf = 0) {
  Regs r;
  if (!__get_cpuid_count(leaf, subleaf, &r.a, &r.b, &r.c, &r.d)) return Regs{};
  return r;
}

// The register state the operating system saves and restores (XCR0).
uint64_t enabled_state() {
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t(hi) << 32) | lo;
}

constexpr bool all(unsigned reg, unsigned bits) { return (reg & bits) == bits; }
constexpr unsigned bit(int n) { return 1u << n; }

}  // namespace

TC_EXPORT const char* texelcall_detect_arch(void) {
  const Regs l1 = cpuid(1);
  const Regs l7 = cpuid(7, 0);
  const Regs ext = cpuid(0x80000001u);

  // SSE3, SSSE3, CMPXCHG16B, SSE4.1, SSE4.2, POPCNT; LAHF/SAHF in 64-bit mode.
  const bool v2 = all(l1.c, bit(0) | bit(9) | bit(13) | bit(19) | bit(20) | bit(23)) && all(ext.c, bit(0));
  if (!v2) return "x86-64";

  // AVX, FMA, F16C, MOVBE, and the OS saving the SSE and AVX registers
  // (OSXSAVE set, XCR0 bits 1 and 2).
  const bool osxsave = all(l1.c, bit(27));
  const uint64_t xcr0 = osxsave ? enabled_state() : 0;
  const bool v3 = osxsave && (xcr0 & 0x6) == 0x6 && all(l1.c, bit(12) | bit(22) | bit(28) | bit(29)) &&
                  all(l7.b, bit(3) | bit(5) | bit(8)) &&  // BMI1, AVX2, BMI2
                  all(ext.c, bit(5));                     // LZCNT
  if (!v3) return "x86-64-v2";

  // AVX-512 F, DQ, CD, BW, VL, and the OS saving the opmask and ZMM
  // registers (XCR0 bits 5, 6 and 7).
  const bool v4 = (xcr0 & 0xE0) == 0xE0 && all(l7.b, bit(16) | bit(17) | bit(28) | bit(30) | bit(31));
  return v4 ? "x86-64-v4" : "x86-64-v3";
}

#endif
