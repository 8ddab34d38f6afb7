// The OpenCL platform beside PoCL's, both through the ICD loader: every
// example kernel at about 2048 x 2048 (median kernel time, enqueue to
// finish, after a warm-up that builds it), and the enqueue-to-finish time of
// an empty kernel and of a 256 x 256 image copy kernel (mean of many).
//   icd_examples [--threads N] [SIDE] [RUNS]
// --threads N limits both platforms to N threads (TEXELCALL_THREADS and
// POCL_MAX_PTHREAD_COUNT / POCL_CPU_MAX_CU_NUM, set before either starts);
// run it with OCL_ICD_VENDORS naming a directory with both vendor files
// (the build's tests/icd/vendors-with-pocl).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/run/pocl_cases.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

const std::string kExamples = TEXELCALL_EXAMPLES;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Mean microseconds of enqueue + clFinish of `kernel` over a range, after a
// warm-up.
double overhead_us(const pocl_cases::Device& d, cl_kernel kernel, cl_uint dims, const size_t* global) {
  auto once = [&] {
    clEnqueueNDRangeKernel(d.queue, kernel, dims, nullptr, global, nullptr, 0, nullptr, nullptr);
    clFinish(d.queue);
  };
  for (int i = 0; i < 20; ++i) once();
  const int n = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) once();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
}

// The empty kernel's and the copy's overheads, or negative when the device
// cannot run them.
std::pair<double, double> overheads(const pocl_cases::Device& d) {
  const char* src =
      "kernel void empty() {}\n"
      "kernel void copy(read_only image2d_t in, write_only image2d_t out) {\n"
      "  int2 at = (int2)(get_global_id(0), get_global_id(1));\n"
      "  write_imageui(out, at, read_imageui(in, at));\n"
      "}\n";
  cl_int e = CL_SUCCESS;
  cl_program p = clCreateProgramWithSource(d.context, 1, &src, nullptr, &e);
  if (clBuildProgram(p, 1, &d.device, nullptr, nullptr, nullptr) != CL_SUCCESS) return {-1, -1};
  cl_kernel empty = clCreateKernel(p, "empty", &e), copy = clCreateKernel(p, "copy", &e);
  const cl_image_format f = {CL_RGBA, CL_UNSIGNED_INT8};
  cl_image_desc desc = {};
  desc.image_type = CL_MEM_OBJECT_IMAGE2D;
  desc.image_width = desc.image_height = 256;
  std::vector<unsigned char> pixels(256 * 256 * 4, 7);
  cl_mem in = clCreateImage(d.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &f, &desc, pixels.data(), &e);
  cl_mem out = clCreateImage(d.context, CL_MEM_WRITE_ONLY, &f, &desc, nullptr, &e);
  clSetKernelArg(copy, 0, sizeof in, &in);
  clSetKernelArg(copy, 1, sizeof out, &out);
  const size_t one = 1, side[2] = {256, 256};
  const double a = overhead_us(d, empty, 1, &one), b = overhead_us(d, copy, 2, side);
  clReleaseMemObject(in);
  clReleaseMemObject(out);
  clReleaseKernel(empty);
  clReleaseKernel(copy);
  clReleaseProgram(p);
  return {a, b};
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  std::string threads;
  if (arg + 1 < argc && std::string(argv[arg]) == "--threads") {
    threads = argv[arg + 1];
    arg += 2;
    setenv("TEXELCALL_THREADS", threads.c_str(), 1);
    setenv("POCL_MAX_PTHREAD_COUNT", threads.c_str(), 1);
    setenv("POCL_CPU_MAX_CU_NUM", threads.c_str(), 1);
  }
  const uint32_t side = arg < argc ? uint32_t(std::atoi(argv[arg++])) / 64 * 64 : 2048;
  const int runs = arg < argc ? std::atoi(argv[arg]) : 5;
  pocl_cases::Device ours("texelcall"), pocl;
  if (!ours.device || !pocl.device) {
    std::fprintf(stderr, "icd_examples: needs the texelcall and PoCL platforms (OCL_ICD_VENDORS)\n");
    return 1;
  }
  std::printf("threads: %s; Mpixel/s, median of %d runs\n", threads.empty() ? "all" : threads.c_str(), runs);
  std::printf("%-24s %10s %10s %8s\n", "kernel", "texelcall", "PoCL", "ratio");
  for (const pocl_cases::Case& c : pocl_cases::cases(side)) {
    std::vector<unsigned char> out;
    std::vector<double> t_ours, t_pocl;
    const double pixels = double(c.out_w) * c.out_h / 1e6;
    const std::string a = pocl_cases::run(ours, c, kExamples, runs + 1, &out, &t_ours);
    t_ours.erase(t_ours.begin(), t_ours.begin() + std::min<size_t>(1, t_ours.size()));  // the build
    std::string b = "PoCL serves no such images";
    if (pocl.serves(c.order, c.type)) {
      b = pocl_cases::run(pocl, c, kExamples, runs + 1, &out, &t_pocl);
      t_pocl.erase(t_pocl.begin(), t_pocl.begin() + std::min<size_t>(1, t_pocl.size()));
    }
    const double mo = a.empty() ? pixels / median(t_ours) : 0, mp = t_pocl.empty() ? 0 : pixels / median(t_pocl);
    if (mp > 0)
      std::printf("%-24s %10.1f %10.1f %7.2fx\n", c.name.c_str(), mo, mp, mo / mp);
    else
      std::printf("%-24s %10.1f %10s %8s\n", c.name.c_str(), mo, "-", "-");
    if (!a.empty()) std::printf("  texelcall: %s\n", a.c_str());
  }
  const auto [e1, c1] = overheads(ours);
  const auto [e2, c2] = overheads(pocl);
  std::printf("%-24s %10.1f %10.1f   (us, enqueue to finish)\n", "empty kernel", e1, e2);
  std::printf("%-24s %10.1f %10.1f   (us, enqueue to finish)\n", "256x256 copy", c1, c2);
  return 0;
}
