// Host threads sharing the platform's objects (run under ThreadSanitizer
// too, with the library's other concurrency tests).
#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>

#include "icd_test.h"

using namespace tc_icd_test;

namespace {

// Two host threads share a context, each with its own queue, and run
// commands at once: writes, fills, copies and reads of their own buffers
// and reads of one shared image.
TEST(Concurrency, PlatformTwoThreadsShareAContext) {
  Session s(texelcall_platform());
  ASSERT_TRUE(s.ok());
  cl_int e = CL_SUCCESS;
  cl_image_format f = {CL_RGBA, CL_UNSIGNED_INT8};
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = 64;
  d.image_height = 64;
  std::vector<uint32_t> pixels(64 * 64);
  std::iota(pixels.begin(), pixels.end(), 1u);
  Mem shared(clCreateImage(s.context, CL_MEM_COPY_HOST_PTR | CL_MEM_READ_ONLY, &f, &d, pixels.data(), &e));
  ASSERT_EQ(e, CL_SUCCESS);
  std::atomic<int> failures{0};
  auto worker = [&](uint32_t seed) {
    cl_int err = CL_SUCCESS;
    cl_command_queue q = clCreateCommandQueue(s.context, s.device, 0, &err);
    cl_mem a = clCreateBuffer(s.context, 0, 4096, nullptr, &err);
    cl_mem b = clCreateBuffer(s.context, 0, 4096, nullptr, &err);
    std::vector<uint32_t> in(1024), out(1024), image_out(64 * 64);
    for (int round = 0; round < 50; ++round) {
      for (size_t i = 0; i < in.size(); ++i) in[i] = seed * 1000003u + uint32_t(round) * 7919u + uint32_t(i);
      cl_event w = nullptr;
      clEnqueueWriteBuffer(q, a, CL_FALSE, 0, 4096, in.data(), 0, nullptr, &w);
      clEnqueueCopyBuffer(q, a, b, 0, 0, 4096, 1, &w, nullptr);
      clEnqueueFillBuffer(q, a, &seed, 4, 0, 4096, 0, nullptr, nullptr);
      clEnqueueReadBuffer(q, b, CL_TRUE, 0, 4096, out.data(), 0, nullptr, nullptr);
      const size_t origin[3] = {0, 0, 0}, region[3] = {64, 64, 1};
      clEnqueueReadImage(q, shared, CL_TRUE, origin, region, 0, 0, image_out.data(), 0, nullptr, nullptr);
      clReleaseEvent(w);
      if (out != in || image_out != pixels) ++failures;
    }
    clReleaseMemObject(a);
    clReleaseMemObject(b);
    clReleaseCommandQueue(q);
  };
  std::thread t1(worker, 1u), t2(worker, 2u);
  t1.join();
  t2.join();
  EXPECT_EQ(failures.load(), 0);
}

// A command of one queue can wait for another queue's event; the one
// thread that completes a user event runs what it released.
TEST(Concurrency, PlatformQueueWaitsForAnotherQueuesEvent) {
  Session s(texelcall_platform());
  ASSERT_TRUE(s.ok());
  cl_int e = CL_SUCCESS;
  cl_command_queue other = clCreateCommandQueue(s.context, s.device, CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE, &e);
  Mem b(clCreateBuffer(s.context, 0, 4, nullptr, &e));
  cl_event gate = clCreateUserEvent(s.context, &e), written = nullptr;
  const uint32_t v = 77;
  uint32_t out = 0;
  clEnqueueWriteBuffer(other, b, CL_FALSE, 0, 4, &v, 1, &gate, &written);
  std::thread opener([&] { clSetUserEventStatus(gate, CL_COMPLETE); });
  EXPECT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, 4, &out, 1, &written, nullptr), CL_SUCCESS);
  opener.join();
  EXPECT_EQ(out, 77u);
  clReleaseEvent(gate);
  clReleaseEvent(written);
  clReleaseCommandQueue(other);
}

}  // namespace

namespace {

// Two host threads, each with a context and queue of its own, build and
// run kernels at once.
TEST(Concurrency, PlatformTwoThreadsRunKernels) {
  std::atomic<int> failures{0};
  auto worker = [&](int seed) {
    Session s(texelcall_platform(), 0);
    if (!s.ok()) return void(++failures);
    const char* src = "kernel void f(global int* a, int v) { a[get_global_id(0)] = v + (int)get_global_id(0); }";
    cl_int e = CL_SUCCESS;
    cl_program p = clCreateProgramWithSource(s.context, 1, &src, nullptr, &e);
    if (clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr) != CL_SUCCESS) return void(++failures);
    cl_kernel k = clCreateKernel(p, "f", &e);
    Mem out(clCreateBuffer(s.context, 0, 4096 * 4, nullptr, &e));
    clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
    std::vector<cl_int> got(4096);
    for (int round = 0; round < 3; ++round) {
      const cl_int v = seed * 100 + round;
      clSetKernelArg(k, 1, sizeof v, &v);
      const size_t g = 4096;
      if (clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr) != CL_SUCCESS) ++failures;
      clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, got.size() * 4, got.data(), 0, nullptr, nullptr);
      for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != v + cl_int(i)) {
          ++failures;
          break;
        }
    }
    clReleaseKernel(k);
    clReleaseProgram(p);
  };
  std::thread t1(worker, 1), t2(worker, 2);
  t1.join();
  t2.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
