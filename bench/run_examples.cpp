// Times every example kernel at about 2048 x 2048 through texelcall-run
// (bitcode linked, the archives' built-ins called, nothing specialised) and
// through PoCL's CPU device, at one thread and at all cores, and prints the
// table in Mpixel/s with texelcall-run's speed-up over PoCL.
//   run_examples [SIDE] [RUNS]
// The PoCL runs at one thread are made by a child process of this program
// with PoCL's device limited to one compute unit (POCL_CPU_MAX_CU_NUM=1 and
// POCL_MAX_PTHREAD_COUNT=1, read when PoCL starts).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/run/pocl_cases.h"

namespace {

const std::string kRun = TEXELCALL_RUN;
const std::string kExamples = TEXELCALL_EXAMPLES;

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

// texelcall-run's median kernel time in seconds over `runs` runs after one
// warm-up run.
double time_run(const pocl_cases::Case& c, const std::string& extra, int runs) {
  const std::string out = capture(kRun + " " + c.run_command(kExamples) + " --out /dev/null " + extra +
                                  " --repeat " + std::to_string(runs + 1) + " 2>&1");
  // Lines "<kernel> run <k>: <ms> ms, <rate> Mpixel/s"; the first is the warm-up.
  std::vector<double> t;
  size_t at = 0;
  while (at < out.size()) {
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

// PoCL in this process: the median over `runs` runs after one warm-up run.
double time_pocl(const pocl_cases::Device& d, const pocl_cases::Case& c, int runs) {
  if (!d.serves(c.order, c.type)) return 0;
  std::vector<unsigned char> out;
  std::vector<double> t;
  const std::string failure = pocl_cases::run(d, c, kExamples, runs + 1, &out, &t);
  if (!failure.empty()) {
    std::fprintf(stderr, "PoCL failed for %s: %s\n", c.name.c_str(), failure.c_str());
    return 0;
  }
  t.erase(t.begin());
  return median(t);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t side = argc > 1 ? uint32_t(std::atoi(argv[1])) / 64 * 64 : 2048;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (side < 64 || runs < 1) {
    std::fprintf(stderr, "usage: run_examples [SIDE (>= 64)] [RUNS]\n");
    return 2;
  }
  const std::vector<pocl_cases::Case> cases = pocl_cases::cases(side);
  // Child mode: PoCL times of every case, one a line.
  if (argc > 3 && std::string(argv[3]) == "--pocl-child") {
    pocl_cases::Device d;
    for (const pocl_cases::Case& c : cases) std::printf("%.9f\n", time_pocl(d, c, runs));
    return 0;
  }
  std::vector<double> pocl_one;
  {
    const std::string out = capture("POCL_CPU_MAX_CU_NUM=1 POCL_MAX_PTHREAD_COUNT=1 '" + std::string(argv[0]) + "' " +
                                    std::to_string(side) + " " + std::to_string(runs) + " --pocl-child");
    size_t at = 0;
    while (at < out.size()) {
      pocl_one.push_back(std::atof(out.c_str() + at));
      at = out.find('\n', at);
      if (at == std::string::npos) break;
      ++at;
    }
  }
  std::unique_ptr<pocl_cases::Device> d(new pocl_cases::Device);
  std::printf("Mpixel/s at %u x ~%u (median of %d runs); ratio = texelcall-run (bitcode) / PoCL; * sampling-heavy\n\n",
              side, side, runs);
  std::printf("| example | threads | bitcode | unspecialised | archives | PoCL | ratio |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    const pocl_cases::Case& c = cases[i];
    const double pixels = double(c.out_w) * c.out_h / 1e6;
    for (int all = 0; all < 2; ++all) {
      const std::string threads = all ? "" : "--threads 1";
      const double linked = time_run(c, threads, runs);
      const double plain = time_run(c, threads + " --no-specialise", runs);
      const double archives = time_run(c, threads + " --archives", runs);
      const double pocl = all ? time_pocl(*d, c, runs) : (i < pocl_one.size() ? pocl_one[i] : 0);
      auto rate = [&](double s) { return s > 0 ? pixels / s : 0.0; };
      char pocl_text[32] = "n/a", ratio[32] = "n/a";
      if (pocl > 0) {
        std::snprintf(pocl_text, sizeof pocl_text, "%.1f", rate(pocl));
        std::snprintf(ratio, sizeof ratio, "%.2f", pocl / linked);
      }
      std::printf("| %s%s | %s | %.1f | %.1f | %.1f | %s | %s |\n", c.name.c_str(), c.sampling ? " *" : "",
                  all ? "all" : "1", rate(linked), rate(plain), rate(archives), pocl_text, ratio);
      std::fflush(stdout);
    }
  }
  return 0;
}
