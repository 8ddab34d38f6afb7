// What the platform's tests share: they reach it only through the OpenCL
// API and the ICD loader (OCL_ICD_VENDORS names the build tree's vendor
// directory), never by linking it.
#ifndef TEXELCALL_TESTS_ICD_TEST_H
#define TEXELCALL_TESTS_ICD_TEST_H

#define CL_TARGET_OPENCL_VERSION 300
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#define CL_USE_DEPRECATED_OPENCL_2_0_APIS
#include <CL/cl.h>
#include <CL/cl_ext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tc_icd_test {

inline std::string platform_string(cl_platform_id p, cl_platform_info what) {
  size_t n = 0;
  if (clGetPlatformInfo(p, what, 0, nullptr, &n) != CL_SUCCESS || n == 0) return "";
  std::string s(n, '\0');
  clGetPlatformInfo(p, what, n, s.data(), nullptr);
  s.resize(n - 1);
  return s;
}

// The platform called `name`, or NULL.
inline cl_platform_id find_platform(const char* name) {
  cl_uint n = 0;
  if (clGetPlatformIDs(0, nullptr, &n) != CL_SUCCESS || n == 0) return nullptr;
  std::vector<cl_platform_id> ps(n);
  clGetPlatformIDs(n, ps.data(), nullptr);
  for (cl_platform_id p : ps)
    if (platform_string(p, CL_PLATFORM_NAME) == name) return p;
  return nullptr;
}

inline cl_platform_id texelcall_platform() { return find_platform("texelcall"); }

inline cl_device_id first_device(cl_platform_id p) {
  cl_device_id d = nullptr;
  if (!p || clGetDeviceIDs(p, CL_DEVICE_TYPE_ALL, 1, &d, nullptr) != CL_SUCCESS) return nullptr;
  return d;
}

// A context and an in-order queue (with profiling) on a platform's device.
class Session {
 public:
  explicit Session(cl_platform_id p, cl_command_queue_properties props = CL_QUEUE_PROFILING_ENABLE) {
    platform = p;
    device = first_device(p);
    if (!device) return;
    cl_context_properties cp[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(p), 0};
    cl_int e = CL_SUCCESS;
    context = clCreateContext(cp, 1, &device, nullptr, nullptr, &e);
    if (e == CL_SUCCESS) queue = clCreateCommandQueue(context, device, props, &e);
  }
  ~Session() {
    if (queue) clReleaseCommandQueue(queue);
    if (context) clReleaseContext(context);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool ok() const { return queue != nullptr; }

  cl_platform_id platform = nullptr;
  cl_device_id device = nullptr;
  cl_context context = nullptr;
  cl_command_queue queue = nullptr;
};

// A memory object released at the end of its scope.
struct Mem {
  cl_mem m = nullptr;
  Mem() = default;
  explicit Mem(cl_mem x) : m(x) {}
  ~Mem() {
    if (m) clReleaseMemObject(m);
  }
  Mem(const Mem&) = delete;
  Mem& operator=(const Mem&) = delete;
  operator cl_mem() const { return m; }
};

}  // namespace tc_icd_test

#endif
