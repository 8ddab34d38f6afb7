// Times the work-group kernels through texelcall-run and through PoCL's CPU
// device, at one thread and at all cores: the tiled convolution at 2048 x
// 2048 in 16x16 work-groups, the reduction of 2^22 floats in groups of 256,
// the work-group functions' scans of 2^22 ints in groups of 256, a
// histogram of 2^24 words by 16384 work-items in groups of 256, and a 256 x
// 256 copy (a kernel of no barriers: what a launch costs). TEXELCALL_REGIONS=0
// times texelcall-run's barrier kernels on the launcher's fibers.
// Prints a table of median kernel times with texelcall-run's speed-up over
// PoCL. The one-thread PoCL times come from a child process of this program
// with PoCL limited to one compute unit (read when PoCL starts).
//   run_workgroups [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/run/pocl_cases.h"
#include "../tests/run/workgroup_pocl.h"

namespace {

namespace wc = workgroup_cases;
const std::string kRun = TEXELCALL_RUN;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

std::vector<wc::Case> cases() {
  return {wc::tiled_convolution(2048, 2048, 16, 16), wc::reduction(16384, 256), wc::scan(1 << 22, 256),
          wc::histogram(1 << 24, 16384, 256), wc::copy(256, 256)};
}

// texelcall-run's median kernel time over `runs` runs after one warm-up.
double time_run(const wc::Case& c, const std::string& dir, const std::string& extra, int runs) {
  const std::string out =
      capture(kRun + " " + c.command(dir) + " " + extra + " --repeat " + std::to_string(runs + 1) + " 2>&1");
  std::vector<double> t;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    unsigned k = 0;
    double ms = 0;
    const size_t run = line.find(" run ");
    if (run != std::string::npos && std::sscanf(line.c_str() + run, " run %u: %lf ms", &k, &ms) == 2 && k > 1)
      t.push_back(ms / 1e3);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (t.empty()) std::fprintf(stderr, "texelcall-run failed for %s:\n%s", c.name.c_str(), out.c_str());
  return median(t);
}

double time_pocl(const pocl_cases::Device& d, const wc::Case& c, int runs) {
  std::vector<std::vector<uint32_t>> outs;
  std::vector<double> t;
  const std::string failure = wc::run_pocl(d.device, d.context, d.queue, c, runs + 1, &outs, &t);
  if (!failure.empty()) {
    std::fprintf(stderr, "PoCL failed for %s: %s\n", c.name.c_str(), failure.c_str());
    return 0;
  }
  if (outs.empty() || outs[0] != c.want) std::fprintf(stderr, "PoCL's %s differs from its formula\n", c.name.c_str());
  t.erase(t.begin());
  return median(t);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
  if (runs < 1) {
    std::fprintf(stderr, "usage: run_workgroups [RUNS]\n");
    return 2;
  }
  if (argc > 2 && std::string(argv[2]) == "--pocl-child") {
    pocl_cases::Device d;
    for (const wc::Case& c : cases()) std::printf("%.9f\n", time_pocl(d, c, runs));
    return 0;
  }
  std::vector<double> pocl_one;
  {
    const std::string out = capture("POCL_CPU_MAX_CU_NUM=1 POCL_MAX_PTHREAD_COUNT=1 '" + std::string(argv[0]) + "' " +
                                    std::to_string(runs) + " --pocl-child");
    for (size_t at = 0; at < out.size();) {
      pocl_one.push_back(std::atof(out.c_str() + at));
      at = out.find('\n', at);
      if (at == std::string::npos) break;
      ++at;
    }
  }
  char dir_name[] = "/tmp/texelcall-bench-wg.XXXXXX";
  const std::string dir = mkdtemp(dir_name);
  pocl_cases::Device d;
  std::printf("median kernel time of %d runs, ms; ratio = PoCL / texelcall-run\n\n", runs);
  std::printf("| kernel | threads | texelcall-run | PoCL | ratio |\n|---|---|---|---|---|\n");
  const std::vector<wc::Case> all = cases();
  for (size_t i = 0; i < all.size(); ++i)
    for (int every = 0; every < 2; ++every) {
      const double ours = time_run(all[i], dir, every ? "" : "--threads 1", runs);
      const double pocl = every ? time_pocl(d, all[i], runs) : (i < pocl_one.size() ? pocl_one[i] : 0);
      if (pocl > 0)
        std::printf("| %s | %s | %.3f | %.3f | %.2f |\n", all[i].name.c_str(), every ? "all" : "1", ours * 1e3,
                    pocl * 1e3, ours > 0 ? pocl / ours : 0.0);
      else  // PoCL 3.1 links no work-group functions
        std::printf("| %s | %s | %.3f | fails | |\n", all[i].name.c_str(), every ? "all" : "1", ours * 1e3);
      std::fflush(stdout);
    }
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
