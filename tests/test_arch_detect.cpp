// texelcall_detect_arch reports the processor's level: one of the known
// names, the same level that the kernel's view of the processor features
// gives, and at least the level this program was compiled for (it runs).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "texelcall/arch.h"

namespace {

#if defined(__aarch64__)
const std::vector<std::string> kLevels = {"aarch64-nosimd", "aarch64"};
#else
const std::vector<std::string> kLevels = {"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"};
#endif

int rank(const std::string& level) {
  for (size_t i = 0; i < kLevels.size(); ++i)
    if (kLevels[i] == level) return int(i);
  return -1;
}

// The feature flags of the first processor in /proc/cpuinfo (the "flags"
// line on x86-64, "Features" on AArch64); empty when the file has none. The
// kernel lists a feature only when it is usable (AVX state enabled and so
// on). Under qemu-user the file describes the build machine: an AArch64
// program finds no "Features" line there.
#if defined(__aarch64__)
constexpr const char* kFlagsLine = "Features";
#else
constexpr const char* kFlagsLine = "flags";
#endif
std::set<std::string> cpuinfo_flags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kFlagsLine, 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}

// The level those flags give, by the x86-64 psABI definitions (AArch64:
// the floating-point unit and Advanced SIMD).
std::string level_from_flags(const std::set<std::string>& f) {
  auto has = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (!f.count(n)) return false;
    return true;
  };
#if defined(__aarch64__)
  return has({"fp", "asimd"}) ? "aarch64" : "aarch64-nosimd";
#endif
  if (!has({"pni", "ssse3", "sse4_1", "sse4_2", "popcnt", "cx16", "lahf_lm"})) return "x86-64";
  if (!has({"avx", "avx2", "fma", "f16c", "bmi1", "bmi2", "abm", "movbe"})) return "x86-64-v2";
  if (!has({"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"})) return "x86-64-v3";
  return "x86-64-v4";
}

TEST(DetectArch, ReportsAKnownLevelThatRunsThisProgram) {
  const std::string level = texelcall_detect_arch();
  ASSERT_GE(rank(level), 0) << "unknown level " << level;
  // This program is compiled for TEXELCALL_TEST_ARCH and is running.
  EXPECT_GE(rank(level), rank(TEXELCALL_TEST_ARCH)) << level << " < " << TEXELCALL_TEST_ARCH;
  EXPECT_EQ(std::string(texelcall_detect_arch()), level) << "the answer changed between calls";
}

TEST(DetectArch, AgreesWithTheKernelsFeatureFlags) {
  const auto flags = cpuinfo_flags();
  if (flags.empty()) GTEST_SKIP() << "/proc/cpuinfo has no " << kFlagsLine << " line";
  EXPECT_EQ(std::string(texelcall_detect_arch()), level_from_flags(flags));
}

}  // namespace
