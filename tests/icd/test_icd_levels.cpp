// The platform's instruction-set levels. A process runs one level, so each
// run is a child process with TEXELCALL_ARCH set: this program
// (`--outputs DIR`), or, where a processor of a lower level is needed, the
// plain C host program image_host (built for the baseline level) under
// qemu-x86_64 with that processor's model:
//   - every example kernel gives the same bytes at every level this machine
//     runs, specialised and unspecialised (TEXELCALL_SPECIALISE=0: the
//     kernel calls the level's archive code through the image record);
//   - the device names its level, and without TEXELCALL_ARCH it is the
//     highest level both built and run by the processor;
//   - an override the processor lacks, or that names no level built, is
//     refused with one line and no platform;
//   - a processor of the lowest level runs that level's kernels: no
//     instruction of a higher level anywhere on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "../run/pocl_cases.h"

namespace {

const std::string kExamples = TEXELCALL_EXAMPLES;
const std::string kImageHost = TEXELCALL_IMAGE_HOST;

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream s(list);
  for (std::string item; std::getline(s, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// The levels built that this machine runs, lowest first.
const std::vector<std::string> kLevels = split(TEXELCALL_ICD_TEST_LEVELS);

std::string device_name(const pocl_cases::Device& d) {
  char name[256] = {};
  clGetDeviceInfo(d.device, CL_DEVICE_NAME, sizeof name, name, nullptr);
  return name;
}

// Child: every example kernel's output into DIR/<case>, and the device's
// name into DIR/device.
int write_outputs(const std::string& dir) {
  pocl_cases::Device ours("texelcall");
  if (!ours.device) return std::fprintf(stderr, "no texelcall platform\n"), 1;
  std::ofstream(dir + "/device") << device_name(ours);
  for (const pocl_cases::Case& c : pocl_cases::cases(64)) {
    std::vector<unsigned char> out;
    std::vector<double> seconds;
    const std::string failed = pocl_cases::run(ours, c, kExamples, 1, &out, &seconds);
    if (!failed.empty()) return std::fprintf(stderr, "%s: %s\n", c.name.c_str(), failed.c_str()), 1;
    std::ofstream(dir + "/" + c.name, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
  }
  return 0;
}

std::string self() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : "";
}

struct Dir {
  std::string path;
  Dir() {
    char name[] = "/tmp/texelcall-icd-levels.XXXXXX";
    path = mkdtemp(name);
  }
  ~Dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// A child process: its environment (assignments, or "" for none), the
// program and its arguments, and the processor model qemu emulates for it
// ("": none, this machine).
struct Child {
  Child(std::string e, std::string p, std::string a, std::string c)
      : env(std::move(e)), program(std::move(p)), args(std::move(a)), cpu(std::move(c)) {}
  std::string env, program, args, cpu;
  int status = -1;
  std::string out, err;  // without qemu's warnings of features it does not emulate
};

// Runs the children at once and waits for them all.
void run(const Dir& dir, std::vector<Child>& children) {
  std::string script;
  for (size_t i = 0; i < children.size(); ++i) {
    const Child& c = children[i];
    const std::string at = dir.path + "/child" + std::to_string(i);
    const std::string qemu = c.cpu.empty() ? "" : std::string(TEXELCALL_QEMU_X86_64) + " -cpu " + c.cpu + " ";
    script += "(env -u TEXELCALL_ARCH -u TEXELCALL_SPECIALISE " + c.env + " " + qemu + "'" + c.program + "' " + c.args +
              " > '" + at + ".out' 2> '" + at + ".err'; echo $? > '" + at + ".status') &\n";
  }
  ASSERT_EQ(std::system((script + "wait\n").c_str()), 0);
  for (size_t i = 0; i < children.size(); ++i) {
    Child& c = children[i];
    const std::string at = dir.path + "/child" + std::to_string(i);
    c.status = std::atoi(pocl_cases::slurp(at + ".status").c_str());
    c.out = pocl_cases::slurp(at + ".out");
    std::stringstream err(pocl_cases::slurp(at + ".err"));
    for (std::string line; std::getline(err, line);)
      if (line.rfind("qemu-x86_64: warning: TCG doesn't support requested feature", 0) != 0) c.err += line + "\n";
  }
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(IcdLevels, ExampleKernelsGiveTheSameBytesAtEveryLevel) {
  ASSERT_FALSE(kLevels.empty());
  Dir dir;
  std::vector<Child> runs;
  std::vector<std::string> levels;
  for (const std::string& level : kLevels)
    for (const char* specialise : {"", " TEXELCALL_SPECIALISE=0"}) {
      const std::string out = dir.path + "/" + std::to_string(runs.size());
      ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
      runs.emplace_back("TEXELCALL_ARCH=" + level + specialise, self(), "--outputs '" + out + "'", "");
      levels.push_back(level);
    }
  run(dir, runs);
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(runs[r].env);
    ASSERT_EQ(runs[r].status, 0) << runs[r].err;
    const std::string out = dir.path + "/" + std::to_string(r);
    EXPECT_TRUE(ends_with(pocl_cases::slurp(out + "/device"), " (" + levels[r] + ")"))
        << pocl_cases::slurp(out + "/device");
    for (const pocl_cases::Case& c : pocl_cases::cases(64)) {
      const std::string first = pocl_cases::slurp(dir.path + "/0/" + c.name);
      EXPECT_FALSE(first.empty()) << c.name;
      EXPECT_TRUE(pocl_cases::slurp(out + "/" + c.name) == first) << c.name << " differs from " << runs[0].env;
    }
  }
}

// Each case: the processor (a qemu model, or this machine), TEXELCALL_ARCH,
// and the level the device then runs or, refused, the one line on stderr.
TEST(IcdLevels, AnOverrideIsRefusedWhereTheProcessorLacksItOrNoSuchLevelIsBuilt) {
  const bool v2 = std::find(kLevels.begin(), kLevels.end(), "x86-64-v2") != kLevels.end();
  const bool v3 = std::find(kLevels.begin(), kLevels.end(), "x86-64-v3") != kLevels.end();
  struct Case {
    std::string cpu, arch, level, refusal;
    bool needs;  // the levels and qemu it needs are there
  };
  const bool qemu = TEXELCALL_QEMU_X86_64[0] != '\0';
  const Case cases[] = {
      {"", "x86-64-v9", "", "TEXELCALL_ARCH=x86-64-v9 is not a level of this build", true},
      {"", "x86-64", "", "TEXELCALL_ARCH=x86-64 is not a level of this build", true},
      {"", "", kLevels.back(), "", true},
      // SSE4.2 without AVX: x86-64-v2.
      {"Nehalem", "", "x86-64-v2", "", qemu && v2},
      {"Nehalem", "x86-64-v2", "x86-64-v2", "", qemu && v2},
      {"Nehalem", "x86-64-v3", "", "TEXELCALL_ARCH=x86-64-v3 needs a processor of that level; this one runs x86-64-v2",
       qemu && v2 && v3},
      // AVX2 and FMA without AVX-512: x86-64-v3.
      {"Haswell", "", "x86-64-v3", "", qemu && v3},
  };
  Dir dir;
  std::vector<Child> children;
  std::vector<const Case*> asked;
  for (const Case& c : cases)
    if (c.needs) {
      children.emplace_back(c.arch.empty() ? "" : "TEXELCALL_ARCH=" + c.arch, kImageHost, "--device", c.cpu);
      asked.push_back(&c);
    }
  ASSERT_GE(asked.size(), 3u);
  run(dir, children);
  for (size_t i = 0; i < asked.size(); ++i) {
    const Case& c = *asked[i];
    const Child& child = children[i];
    SCOPED_TRACE((c.cpu.empty() ? "this machine" : c.cpu) + ", TEXELCALL_ARCH=" + c.arch);
    ASSERT_EQ(child.status, 0) << child.err;
    if (c.level.empty()) {
      EXPECT_EQ(child.out, "none\n");
      // One line, which names the fault.
      EXPECT_EQ(child.err.rfind("texelcall: " + c.refusal, 0), 0u) << child.err;
      EXPECT_TRUE(ends_with(child.err, ": the platform is not offered\n")) << child.err;
      EXPECT_EQ(std::count(child.err.begin(), child.err.end(), '\n'), 1) << child.err;
    } else {
      EXPECT_TRUE(ends_with(child.out, " (" + c.level + ")\n")) << child.out;
      EXPECT_EQ(child.err, "");
    }
  }
}

TEST(IcdLevels, TheLowestLevelRunsAnImageKernelOnItsOwnProcessor) {
  if (TEXELCALL_QEMU_X86_64[0] == '\0' || kLevels.front() != "x86-64-v2")
    GTEST_SKIP() << "needs qemu-x86_64 and x86-64-v2";
  Dir dir;
  std::vector<Child> child = {Child("", kImageHost, "", "Nehalem")};
  run(dir, child);
  EXPECT_EQ(child[0].status, 0) << child[0].err;
  EXPECT_TRUE(ends_with(child[0].out, " (x86-64-v2)\n")) << child[0].out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--outputs") return write_outputs(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
