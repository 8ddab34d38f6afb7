// Kernels that work as work-groups, through texelcall-run: each case's
// output is its formula's, to the bit, at one thread and at every core; a
// barrier kernel without --local runs in the launcher's work-groups; and
// kernels without barriers keep their coarsening.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "texelcall/launch.h"
#include "workgroup_cases.h"

namespace {

namespace wc = workgroup_cases;
const std::string kRun = TEXELCALL_RUN;

class Dir {
 public:
  Dir() {
    char name[] = "/tmp/texelcall-workgroups.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Dir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint32_t> words_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  std::vector<uint32_t> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// The first index where `got` and `want` differ, or -1.
long first_difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  if (got.size() != want.size()) return long(std::min(got.size(), want.size()));
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) return long(i);
  return -1;
}

int run(const std::string& args) { return std::system((kRun + " " + args + " --quiet").c_str()); }

TEST(RunWorkGroups, EachCaseIsItsFormulaAtOneThreadAndAtAll) {
  Dir dir;
  for (const wc::Case& c : wc::cases()) {
    SCOPED_TRACE(c.name);
    for (const char* threads : {"1", "0"}) {
      SCOPED_TRACE(threads);
      const std::string cmd = c.command(dir.path()) + " --threads " + threads;
      ASSERT_EQ(run(cmd), 0) << cmd;
      EXPECT_EQ(first_difference(words_of(wc::Case::output(dir.path(), 0)), c.want), -1) << cmd;
    }
  }
}

// Without --local a barrier kernel runs in the work-groups the launcher
// chooses: the scan's groups are those.
TEST(RunWorkGroups, TheLaunchersWorkGroupsServeWhereNoLocalSizeIsGiven) {
  Dir dir;
  const uint32_t n = 3000;
  texelcall_ndrange range = texelcall::ndrange(n);
  size_t local[3];
  texelcall_default_local_size(&range, local);
  ASSERT_GT(local[0], 1u);
  const wc::Case c = wc::scan(n, uint32_t(local[0]));
  std::string cmd = c.command(dir.path());
  cmd = cmd.substr(0, cmd.rfind(" --local "));
  ASSERT_EQ(run(cmd), 0) << cmd;
  EXPECT_EQ(first_difference(words_of(wc::Case::output(dir.path(), 0)), c.want), -1) << cmd;
}

// The optimised module: a kernel without barriers or __local memory stays
// coarsened (a loop of 16 work-items up to the range's end, no __local
// block); the reduction asks for its block.
TEST(RunWorkGroups, OnlyKernelsThatNeedWorkGroupsLoseCoarsening) {
  Dir dir;
  const std::string plain = dir.path() + "/plain.cl";
  std::ofstream(plain) << "__kernel void plain(__global uint* p) { p[get_global_id(0)] = 3 * get_global_id(0); }\n";
  const std::string ll = dir.path() + "/plain.ll";
  ASSERT_EQ(run(plain + " --out-buffer " + dir.path() + "/p.bin:4096 --global 1024 --emit-llvm " + ll), 0);
  std::ifstream in(ll);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("texelcall_local_memory"), std::string::npos);
  // The coarsened loop stops at the range's end, a constant of the module.
  EXPECT_NE(text.str().find("i64 1024\n"), std::string::npos);
  std::vector<uint32_t> want(1024);
  for (uint32_t i = 0; i < 1024; ++i) want[i] = 3 * i;
  EXPECT_EQ(words_of(dir.path() + "/p.bin"), want);

  const wc::Case r = wc::reduction(4, 64);
  const std::string rll = dir.path() + "/reduce.ll";
  ASSERT_EQ(run(r.command(dir.path()) + " --emit-llvm " + rll), 0);
  std::ifstream rin(rll);
  std::stringstream rtext;
  rtext << rin.rdbuf();
  // (256 bytes on the fibers; more as a work-group function, whose storage
  // follows the __local memory.)
  const size_t call = rtext.str().find("call nonnull align 128 dereferenceable(");
  ASSERT_NE(call, std::string::npos);
  const std::string callee = ") i8* @texelcall_local_memory()";
  EXPECT_EQ(rtext.str().compare(rtext.str().find(')', call), callee.size(), callee), 0);
  EXPECT_EQ(first_difference(words_of(wc::Case::output(dir.path(), 0)), r.want), -1);
}

// A work-item's private array used across a barrier: 32 KiB fits (16 of
// them in the work-group function's storage, or each on its fiber stack)
// and gives its sums; 384 KiB is more than that storage holds and stays on
// its fiber stack (64 KiB, four times that in sanitized builds, a 64 KiB
// guard below), larger than the stack and its guard in every build: it
// would reach over the guard into another work-item's stack, but the stack
// probes fault on the guard first.
TEST(RunWorkGroups, APrivateArrayBeyondTheStackFaultsOnItsGuard) {
  Dir dir;
  const std::string k = dir.path() + "/private.cl";
  std::ofstream(k) << "__kernel void private_sum(__global uint* out) {\n"
                      "  volatile uint a[WORDS];\n"
                      "  const uint g = get_global_id(0);\n"
                      "  for (uint i = 0; i < 64; ++i) a[i * (WORDS / 64) + g % 8] = g + i;\n"
                      "  barrier(CLK_GLOBAL_MEM_FENCE);\n"
                      "  uint s = 0;\n"
                      "  for (uint i = 0; i < 64; ++i) s += a[i * (WORDS / 64) + g % 8];\n"
                      "  out[g] = s; }\n";
  const std::string out = dir.path() + "/sums.bin";
  ASSERT_EQ(run(k + " -DWORDS=8192 --out-buffer " + out + ":1024 --global 256 --local 16"), 0);
  std::vector<uint32_t> want(256);
  for (uint32_t g = 0; g < 256; ++g) want[g] = 64 * g + 63 * 32;
  EXPECT_EQ(words_of(out), want);
  std::remove(out.c_str());
  EXPECT_NE(run(k + " -DWORDS=98304 --out-buffer " + out + ":1024 --global 256 --local 16 2>/dev/null"), 0);
  struct stat st;
  EXPECT_NE(stat(out.c_str(), &st), 0);
}

}  // namespace
