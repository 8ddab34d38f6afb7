// The work-group cases (workgroup_cases.h) on an OpenCL device through the
// OpenCL API: the comparison test and the benchmark run PoCL's CPU device.
#ifndef TEXELCALL_TESTS_RUN_WORKGROUP_POCL_H
#define TEXELCALL_TESTS_RUN_WORKGROUP_POCL_H

#define CL_TARGET_OPENCL_VERSION 200
#include <CL/cl.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "workgroup_cases.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the OpenCL 1.2 calls PoCL serves

namespace workgroup_cases {

// Runs the case on `device` `repeat` times: every output buffer's words and
// each run's time in seconds. Returns an empty string, or what failed
// ("PoCL cannot build ...", "PoCL cannot run ..." where it serves no such
// kernel or range).
inline std::string run_pocl(cl_device_id device, cl_context context, cl_command_queue queue, const Case& c, int repeat,
                            std::vector<std::vector<uint32_t>>* outs, std::vector<double>* seconds) {
  struct Releaser {
    std::vector<cl_mem> mems;
    cl_kernel kernel = nullptr;
    cl_program program = nullptr;
    ~Releaser() {
      for (cl_mem m : mems) clReleaseMemObject(m);
      if (kernel) clReleaseKernel(kernel);
      if (program) clReleaseProgram(program);
    }
  } r;
  const char* text = c.source.c_str();
  cl_int err = CL_SUCCESS;
  r.program = clCreateProgramWithSource(context, 1, &text, nullptr, &err);
  if (err != CL_SUCCESS) return "clCreateProgramWithSource: " + std::to_string(err);
  if (clBuildProgram(r.program, 1, &device, "-cl-std=CL2.0", nullptr, nullptr) != CL_SUCCESS) {
    char log[8192] = {};
    clGetProgramBuildInfo(r.program, device, CL_PROGRAM_BUILD_LOG, sizeof log, log, nullptr);
    return "PoCL cannot build " + c.kernel + ":\n" + log;
  }
  r.kernel = clCreateKernel(r.program, c.kernel.c_str(), &err);
  if (err != CL_SUCCESS) return "no kernel '" + c.kernel + "' on PoCL (" + std::to_string(err) + ")";
  std::vector<std::pair<cl_mem, size_t>> out_mems;
  for (cl_uint i = 0; i < c.args.size(); ++i) {
    const Arg& a = c.args[i];
    if (a.kind == Arg::scalar) {
      err = clSetKernelArg(r.kernel, i, 4, &a.value);
    } else if (a.kind == Arg::local) {
      err = clSetKernelArg(r.kernel, i, a.bytes, nullptr);
    } else {
      const size_t bytes = a.kind == Arg::in ? a.words.size() * 4 : a.bytes;
      cl_mem m =
          clCreateBuffer(context, a.kind == Arg::in ? CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR : CL_MEM_READ_WRITE,
                         bytes, a.kind == Arg::in ? const_cast<uint32_t*>(a.words.data()) : nullptr, &err);
      if (err != CL_SUCCESS) return "clCreateBuffer: " + std::to_string(err);
      r.mems.push_back(m);
      if (a.kind == Arg::out) out_mems.emplace_back(m, bytes);
      err = clSetKernelArg(r.kernel, i, sizeof m, &m);
    }
    if (err != CL_SUCCESS) return "clSetKernelArg " + std::to_string(i) + ": " + std::to_string(err);
  }
  for (int k = 0; k < repeat; ++k) {
    // Output buffers start as zeros, as texelcall-run's do, at every run.
    const uint32_t zero = 0;
    for (const auto& [m, bytes] : out_mems)
      if (clEnqueueFillBuffer(queue, m, &zero, 4, 0, bytes, 0, nullptr, nullptr) != CL_SUCCESS || clFinish(queue))
        return "clEnqueueFillBuffer failed";
    const auto t0 = std::chrono::steady_clock::now();
    err = clEnqueueNDRangeKernel(queue, r.kernel, cl_uint(c.global.size()), nullptr, c.global.data(),
                                 c.local.empty() ? nullptr : c.local.data(), 0, nullptr, nullptr);
    bool uniform = true;
    for (size_t d = 0; d < c.local.size(); ++d) uniform &= c.global[d] % c.local[d] == 0;
    if (err == CL_INVALID_WORK_GROUP_SIZE && !uniform) return "PoCL cannot run work-groups of unequal sizes";
    if (err != CL_SUCCESS) return "clEnqueueNDRangeKernel: " + std::to_string(err);
    clFinish(queue);
    seconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  outs->clear();
  for (const auto& [m, bytes] : out_mems) {
    outs->emplace_back(bytes / 4);
    err = clEnqueueReadBuffer(queue, m, CL_TRUE, 0, bytes, outs->back().data(), 0, nullptr, nullptr);
    if (err != CL_SUCCESS) return "clEnqueueReadBuffer: " + std::to_string(err);
  }
  return "";
}

}  // namespace workgroup_cases

#pragma GCC diagnostic pop

#endif
