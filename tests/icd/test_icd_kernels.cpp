// Programs and kernels on the platform: builds with options and their logs,
// program and kernel queries, binaries, argument kinds, ranges with offsets
// and local sizes, and builds kept per argument set.
#include <cmath>
#include <cstring>
#include <numeric>

#include "address_spaces.h"
#include "icd_test.h"

using namespace tc_icd_test;

namespace {

// Builds small OpenCL C programs on the platform, runs their kernels and compares the results with
// values computed on the host. The fixture opens a session for each test and supplies helpers that
// build a program, fetch its build strings and read floats back. A typical test builds, creates a
// kernel, sets its arguments, enqueues a range and then makes a blocking read before it compares.
// Kernels and programs are raw handles that each test releases itself, while buffers and images
// sit in Mem wrappers. Several tests run one kernel again with changed arguments, because a result
// must follow the arguments of its own enqueue.
class Kernels : public ::testing::Test {
 protected:
  Session s{texelcall_platform()};
  void SetUp() override { ASSERT_TRUE(s.ok()); }

  // A program of `source` built with `options`; the build's result in `status`.
  cl_program program(const char* source, const char* options, cl_int* status) {
    // A null length array means the source ends at its terminating zero.
    cl_program p = clCreateProgramWithSource(s.context, 1, &source, nullptr, nullptr);
    *status = clBuildProgram(p, 1, &s.device, options, nullptr, nullptr);
    // Returned after a failed build too, so that the caller can still read the log and the status.
    // The caller releases it.
    return p;
  }
  std::string build_string(cl_program p, cl_program_build_info what) {
    // The first query fetches the size and the second the text. The size counts the terminating
    // zero, which is cut off at the end; the test for n == 0 keeps n - 1 from wrapping.
    size_t n = 0;
    clGetProgramBuildInfo(p, s.device, what, 0, nullptr, &n);
    std::string out(n, '\0');
    clGetProgramBuildInfo(p, s.device, what, n, out.data(), nullptr);
    return out.substr(0, n ? n - 1 : 0);
  }
  std::vector<float> read(cl_mem b, size_t n) {
    // n counts floats, hence the 4 bytes each. The blocking read makes the data valid on return.
    std::vector<float> out(n);
    EXPECT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, n * 4, out.data(), 0, nullptr, nullptr), CL_SUCCESS);
    return out;
  }
};

// OFFSET is left undefined, so the build options decide whether this compiles. Each output packs
// several facts into one number: id times scale, the last lane of pick, and 1000 times the local
// size. Subtracting the global offset makes the output start at 0: with offset 16, work-item 20
// writes out[4].
const char* const kIndexed =
    "kernel void index(global float* out, float scale, int4 pick) {\n"
    "  const size_t i = get_global_id(0) + get_global_id(1) * get_global_size(0);\n"
    "  out[i - get_global_offset(0)] = (float)get_global_id(0) * scale + (float)pick.w + (float)get_local_size(0) * "
    "1000.0f + OFFSET;\n"
    "}\n"
    "kernel void other(global int* a) { a[0] = 5; }\n";

TEST_F(Kernels, OptionsDefinesAndLogs) {
  cl_int st;
  cl_program p = program(kIndexed, "-D OFFSET=0.5f -cl-fast-relaxed-math -cl-kernel-arg-info -w -cl-std=CL1.2", &st);
  EXPECT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  // The options must come back exactly as they were passed, spaces included.
  EXPECT_EQ(build_string(p, CL_PROGRAM_BUILD_OPTIONS), "-D OFFSET=0.5f -cl-fast-relaxed-math -cl-kernel-arg-info -w -cl-std=CL1.2");
  cl_build_status status;
  clGetProgramBuildInfo(p, s.device, CL_PROGRAM_BUILD_STATUS, sizeof status, &status, nullptr);
  EXPECT_EQ(status, CL_BUILD_SUCCESS);
  char names[64] = {};
  size_t count = 0;
  EXPECT_EQ(clGetProgramInfo(p, CL_PROGRAM_KERNEL_NAMES, sizeof names, names, nullptr), CL_SUCCESS);
  // The names are joined by semicolons and expected in the order of the source.
  EXPECT_STREQ(names, "index;other");
  EXPECT_EQ(clGetProgramInfo(p, CL_PROGRAM_NUM_KERNELS, sizeof count, &count, nullptr), CL_SUCCESS);
  EXPECT_EQ(count, 2u);
  clReleaseProgram(p);

  // Without the define the source does not compile: clang's diagnostic is the log.
  p = program(kIndexed, "", &st);
  EXPECT_EQ(st, CL_BUILD_PROGRAM_FAILURE);
  EXPECT_NE(build_string(p, CL_PROGRAM_BUILD_LOG).find("OFFSET"), std::string::npos);
  // A program that failed to build is still a valid object: its status and log can be queried, and
  // just the creation of a kernel is refused.
  clGetProgramBuildInfo(p, s.device, CL_PROGRAM_BUILD_STATUS, sizeof status, &status, nullptr);
  EXPECT_EQ(status, CL_BUILD_ERROR);
  cl_int e;
  EXPECT_EQ(clCreateKernel(p, "index", &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_PROGRAM_EXECUTABLE);
  clReleaseProgram(p);

  // -Werror makes a warning fail the build.
  const char* warns = "kernel void k(global int* a) { int unused; a[0] = 1; }";
  // The unused variable is harmless by itself; the two options together turn its warning into an
  // error.
  p = program(warns, "-Wunused-variable -Werror", &st);
  EXPECT_EQ(st, CL_BUILD_PROGRAM_FAILURE);
  clReleaseProgram(p);
}

TEST_F(Kernels, RangesOffsetsLocalSizesAndScalars) {
  cl_int st, e;
  // OpenCL C 2.0 and later programs may have a smaller last work-group.
  cl_program p = program(kIndexed, "-DOFFSET=0.0f -cl-std=CL3.0", &st);
  ASSERT_EQ(st, CL_SUCCESS);
  cl_kernel k = clCreateKernel(p, "index", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  Mem out(clCreateBuffer(s.context, 0, 64 * 4, nullptr, &e));
  const float scale = 0.25f;
  const cl_int4 pick = {{1, 2, 3, 40}};
  // Arguments stay set on the kernel, so the ranges below all run with these three.
  ASSERT_EQ(clSetKernelArg(k, 0, sizeof(cl_mem), &out.m), CL_SUCCESS);
  ASSERT_EQ(clSetKernelArg(k, 1, sizeof scale, &scale), CL_SUCCESS);
  ASSERT_EQ(clSetKernelArg(k, 2, sizeof pick, &pick), CL_SUCCESS);
  struct Range {
    size_t offset, global, local;  // local 0: none given
  };
  for (const Range& r : {Range{0, 64, 0}, Range{0, 64, 8}, Range{16, 48, 0}, Range{3, 30, 7}}) {
    SCOPED_TRACE(std::to_string(r.offset) + " " + std::to_string(r.global) + " " + std::to_string(r.local));
    // Despite its name this holds -1, a value the kernel cannot produce here because its results
    // are at least 40. Elements beyond the range must still hold it afterwards.
    const std::vector<float> zero(64, -1.0f);
    clEnqueueWriteBuffer(s.queue, out, CL_TRUE, 0, 256, zero.data(), 0, nullptr, nullptr);
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, r.offset ? &r.offset : nullptr, &r.global,
                                     r.local ? &r.local : nullptr, 0, nullptr, nullptr),
              CL_SUCCESS);
    const std::vector<float> got = read(out, 64);
    for (size_t i = 0; i < 64; ++i) {
      if (i >= r.global) {
        EXPECT_EQ(got[i], -1.0f) << i;
        continue;
      }
      const size_t id = i + r.offset;
      // The last work-group of a local size that does not divide the range is smaller.
      size_t local = r.local;
      // With a range of 30 and groups of 7, element 28 is in group 4, the last one, and expects 30
      // - 28 = 2. Element 27 is in group 3 and keeps 7. When the size divides the range, the
      // formula gives the full size again.
      if (r.local && i / r.local == (r.global - 1) / r.local) local = r.global - i / r.local * r.local;
      if (!r.local) continue;  // the launcher's choice
      // For offset 3 and groups of 7, element 0 has id 3 and expects 3 * 0.25 + 40 + 7000 =
      // 7040.75. These values are exact in a float, so equality is the right test.
      EXPECT_EQ(got[i], float(id) * scale + 40.0f + float(local) * 1000.0f) << i;
    }
    if (!r.local) {
      // The local size is unknown here but adds a multiple of 1000, so the remainder after taking
      // off the id and pick terms must be 0.
      for (size_t i = 0; i < r.global; ++i)
        EXPECT_EQ(std::fmod(got[i] - float(i + r.offset) * scale - 40.0f, 1000.0f), 0.0f) << i;
    }
  }
  // A scalar changed between enqueues gives a new build; the first value's still runs.
  const float scales[] = {2.0f, 0.25f, 2.0f};
  // Going back to 2.0 after 0.25 shows that a value used before still gives its own result:
  // element 3 is 8046, then 8040.75, then 8046 again.
  for (float sc : scales) {
    clSetKernelArg(k, 1, sizeof sc, &sc);
    // The local size is given, so that its share of the result is a known 8000.
    const size_t g = 8, l = 8;
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, &l, 0, nullptr, nullptr), CL_SUCCESS);
    EXPECT_EQ(read(out, 8)[3], 3.0f * sc + 40.0f + 8000.0f);
  }
  clReleaseKernel(k);
  clReleaseProgram(p);
}

// An image kernel with a sampler: the arguments' images may change, the
// build follows (an image released and another made at its address with
// another size still reads right).
TEST_F(Kernels, ImagesAndSamplersAndImagesThatChange) {
  const char* src =
      "kernel void copy(read_only image2d_t in, write_only image2d_t out, sampler_t s) {\n"
      "  int2 at = (int2)(get_global_id(0), get_global_id(1));\n"
      "  write_imageui(out, at, read_imageui(in, s, at + (int2)(1, 0)) + (uint4)(get_image_width(in)));\n"
      "}\n";
  cl_int st, e;
  cl_program p = program(src, nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_kernel k = clCreateKernel(p, "copy", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  // Coordinates are in pixels, and clamping makes the read one pixel to the right return the last
  // column at the edge.
  cl_sampler sm = clCreateSampler(s.context, CL_FALSE, CL_ADDRESS_CLAMP_TO_EDGE, CL_FILTER_NEAREST, &e);
  const cl_image_format f = {CL_R, CL_UNSIGNED_INT32};
  // The width changes and then returns, and the kernel adds the width to each pixel, so a build
  // that kept an old size would give wrong numbers.
  for (size_t w : {5u, 9u, 5u}) {
    SCOPED_TRACE(w);
    cl_image_desc d = {};
    d.image_type = CL_MEM_OBJECT_IMAGE2D;
    d.image_width = w;
    d.image_height = 3;
    std::vector<uint32_t> px(w * 3);
    std::iota(px.begin(), px.end(), 100u);
    // Both images are released at the end of each pass, which is what lets a later one reuse their
    // addresses.
    Mem in(clCreateImage(s.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &f, &d, px.data(), &e));
    Mem out(clCreateImage(s.context, CL_MEM_WRITE_ONLY, &f, &d, nullptr, &e));
    ASSERT_EQ(clSetKernelArg(k, 0, sizeof(cl_mem), &in.m), CL_SUCCESS);
    ASSERT_EQ(clSetKernelArg(k, 1, sizeof(cl_mem), &out.m), CL_SUCCESS);
    // The image's access must suit the parameter's.
    EXPECT_EQ(clSetKernelArg(k, 1, sizeof(cl_mem), &in.m), CL_INVALID_ARG_VALUE);
    // The refused call above must leave argument 1 set to out, because the run below writes there.
    ASSERT_EQ(clSetKernelArg(k, 2, sizeof sm, &sm), CL_SUCCESS);
    const size_t g[2] = {w, 3};
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 2, nullptr, g, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
    std::vector<uint32_t> got(w * 3);
    const size_t origin[3] = {0, 0, 0}, region[3] = {w, 3, 1};
    ASSERT_EQ(clEnqueueReadImage(s.queue, out, CL_TRUE, origin, region, 0, 0, got.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    // For width 5, x = 0 in the first row reads 101 and adds 5 for 106. At x = 4 the read is
    // clamped to 104, which gives 109.
    for (size_t y = 0; y < 3; ++y)
      for (size_t x = 0; x < w; ++x) EXPECT_EQ(got[y * w + x], px[y * w + std::min(x + 1, w - 1)] + w) << x << "," << y;
  }
  clReleaseSampler(sm);
  clReleaseKernel(k);
  clReleaseProgram(p);
}

TEST_F(Kernels, InfoArgumentInfoCloneAndTask) {
  cl_int st, e;
  // The body does not use the image parameter, yet the kernel may not run until it is set. The
  // clone checks below rest on that.
  cl_program p = program(
      "kernel void t(global float* restrict out, constant int* c, const float v, read_only image2d_t im) "
      "{ out[0] = v + (float)c[0]; }",
      nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS);
  cl_kernel k = clCreateKernel(p, "t", &e);
  char name[32] = {};
  cl_uint args = 0;
  clGetKernelInfo(k, CL_KERNEL_FUNCTION_NAME, sizeof name, name, nullptr);
  clGetKernelInfo(k, CL_KERNEL_NUM_ARGS, sizeof args, &args, nullptr);
  EXPECT_STREQ(name, "t");
  EXPECT_EQ(args, 4u);
  cl_kernel_arg_address_qualifier space;
  cl_kernel_arg_access_qualifier access;
  cl_kernel_arg_type_qualifier quals;
  // The program was built without -cl-kernel-arg-info, so these queries expect the argument
  // details to be there without it.
  clGetKernelArgInfo(k, 1, CL_KERNEL_ARG_ADDRESS_QUALIFIER, sizeof space, &space, nullptr);
  EXPECT_EQ(space, cl_kernel_arg_address_qualifier(CL_KERNEL_ARG_ADDRESS_CONSTANT));
  clGetKernelArgInfo(k, 3, CL_KERNEL_ARG_ACCESS_QUALIFIER, sizeof access, &access, nullptr);
  EXPECT_EQ(access, cl_kernel_arg_access_qualifier(CL_KERNEL_ARG_ACCESS_READ_ONLY));
  clGetKernelArgInfo(k, 0, CL_KERNEL_ARG_TYPE_QUALIFIER, sizeof quals, &quals, nullptr);
  EXPECT_EQ(quals, cl_kernel_arg_type_qualifier(CL_KERNEL_ARG_TYPE_RESTRICT));
  clGetKernelArgInfo(k, 2, CL_KERNEL_ARG_NAME, sizeof name, name, nullptr);
  EXPECT_STREQ(name, "v");
  clGetKernelArgInfo(k, 0, CL_KERNEL_ARG_TYPE_NAME, sizeof name, name, nullptr);
  // The type name has no space before the star, and the address space and restrict are not part of
  // it.
  EXPECT_STREQ(name, "float*");
  size_t wg = 0;
  clGetKernelWorkGroupInfo(k, s.device, CL_KERNEL_WORK_GROUP_SIZE, sizeof wg, &wg, nullptr);
  size_t device_wg = 0;
  clGetDeviceInfo(s.device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof device_wg, &device_wg, nullptr);
  // The kernel has no limit of its own, so it reports the device's maximum.
  EXPECT_EQ(wg, device_wg);

  Mem out(clCreateBuffer(s.context, 0, 4, nullptr, &e));
  const cl_int c = 7;
  // The buffer copies the value when it is created, so the constant is read and not written, and
  // the cast is harmless.
  Mem cb(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, 4, const_cast<cl_int*>(&c), &e));
  const float v = 1.5f;
  clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
  clSetKernelArg(k, 1, sizeof(cl_mem), &cb.m);
  clSetKernelArg(k, 2, sizeof v, &v);
  // A clone has the arguments set so far; its own are its own.
  cl_kernel clone = clCloneKernel(k, &e);
  ASSERT_EQ(e, CL_SUCCESS);
  EXPECT_EQ(clEnqueueTask(s.queue, clone, 0, nullptr, nullptr), CL_INVALID_KERNEL_ARGS);
  cl_image_format f = {CL_RGBA, CL_UNORM_INT8};
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = d.image_height = 2;
  Mem im(clCreateImage(s.context, CL_MEM_READ_ONLY, &f, &d, nullptr, &e));
  clSetKernelArg(clone, 3, sizeof(cl_mem), &im.m);
  // The image was set on the clone alone. If the two shared their arguments, this call would
  // succeed.
  EXPECT_EQ(clEnqueueTask(s.queue, k, 0, nullptr, nullptr), CL_INVALID_KERNEL_ARGS);
  cl_event done = nullptr;
  ASSERT_EQ(clEnqueueTask(s.queue, clone, 0, nullptr, &done), CL_SUCCESS);
  cl_command_type type = 0;
  clGetEventInfo(done, CL_EVENT_COMMAND_TYPE, sizeof type, &type, nullptr);
  // A task is a range of one work-item, and its event reports the range command rather than
  // CL_COMMAND_TASK.
  EXPECT_EQ(type, cl_command_type(CL_COMMAND_NDRANGE_KERNEL));
  clReleaseEvent(done);
  // v + c[0] is 1.5 + 7 = 8.5, with both values taken over from the original kernel.
  EXPECT_EQ(read(out, 1)[0], 8.5f);
  clReleaseKernel(clone);
  clReleaseKernel(k);
  clReleaseProgram(p);
}

// Structs by value, in the kernel's layout: a second value runs too (the
// unspecialised build reads it from the argument block).
TEST_F(Kernels, StructsByValue) {
  const char* src =
      "typedef struct { float scale; int add; float4 v; char tag; } Params;\n"
      "kernel void s(global float* out, Params p) {\n"
      "  out[get_global_id(0)] = p.v.y * p.scale + (float)p.add + (float)p.tag;\n"
      "}\n";
  cl_int st, e;
  cl_program p = program(src, nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_kernel k = clCreateKernel(p, "s", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  // Must match the kernel's struct byte for byte. The float4 needs 16-byte alignment, which puts
  // scale at 0, add at 4, v at 16 and tag at 32, and rounds the size up to 48.
  struct alignas(16) Params {
    cl_float scale;
    cl_int add;
    cl_float4 v;
    cl_char tag;
  };
  Mem out(clCreateBuffer(s.context, 0, 16, nullptr, &e));
  clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
  // A null value is an error for a struct argument; it is allowed for __local parameters and
  // memory objects.
  EXPECT_EQ(clSetKernelArg(k, 1, sizeof(Params) - 16, nullptr), CL_INVALID_ARG_VALUE);
  for (cl_int add : {3, 5}) {
    // p.v.y * p.scale is 1.5 * 2 = 3. With tag 7 the results are 13 for add = 3 and 15 for add =
    // 5, so each field read contributes to the number.
    Params v = {2.0f, add, {{0.0f, 1.5f, 0.0f, 0.0f}}, 7};
    // One byte short must be refused: the size has to be exactly that of the struct, padding
    // included.
    EXPECT_EQ(clSetKernelArg(k, 1, sizeof v - 1, &v), CL_INVALID_ARG_SIZE);
    ASSERT_EQ(clSetKernelArg(k, 1, sizeof v, &v), CL_SUCCESS);
    const size_t g = 4;
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
    for (float x : read(out, 4)) EXPECT_EQ(x, 3.0f + float(add) + 7.0f);
  }
  clReleaseKernel(k);
  clReleaseProgram(p);
}

// A work-group reduction through a __local parameter and barriers, with
// work-group sizes given and a __local size that changes.
TEST_F(Kernels, LocalMemoryAndBarriers) {
  // Each round adds the upper half of the remaining values onto the lower half. With 1, 2, 3, 4
  // the step of 2 gives 4, 6 and the step of 1 gives 10 in t[0]. The barriers keep a round from
  // reading sums the previous one has not finished. Halving reaches all the values only if the
  // group size is a power of two.
  const char* src =
      "kernel void sum(global const int* in, global int* out, local int* t) {\n"
      "  const size_t l = get_local_id(0), n = get_local_size(0);\n"
      "  t[l] = in[get_global_id(0)];\n"
      "  barrier(CLK_LOCAL_MEM_FENCE);\n"
      "  for (size_t s = n / 2; s > 0; s /= 2) {\n"
      "    if (l < s) t[l] += t[l + s];\n"
      "    barrier(CLK_LOCAL_MEM_FENCE);\n"
      "  }\n"
      "  if (l == 0) out[get_group_id(0)] = t[0];\n"
      "}\n";
  cl_int st, e;
  cl_program p = program(src, nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_kernel k = clCreateKernel(p, "sum", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  std::vector<cl_int> in(1024);
  std::iota(in.begin(), in.end(), 1);
  Mem a(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, in.size() * 4, in.data(), &e));
  Mem out(clCreateBuffer(s.context, 0, in.size() * 4, nullptr, &e));
  clSetKernelArg(k, 0, sizeof(cl_mem), &a.m);
  clSetKernelArg(k, 1, sizeof(cl_mem), &out.m);
  // Powers of two, as the kernel's halving needs, and divisors of 1024, so that there is no
  // partial group.
  for (size_t group : {64u, 256u, 16u}) {
    SCOPED_TRACE(group);
    // A __local argument is given as a size with a null pointer. It must grow with the group,
    // since each work-item uses one int.
    ASSERT_EQ(clSetKernelArg(k, 2, group * sizeof(cl_int), nullptr), CL_SUCCESS);
    const size_t g = in.size();
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, &group, 0, nullptr, nullptr), CL_SUCCESS);
    // One sum per group, so 16, 4 and 64 results for the three sizes.
    std::vector<cl_int> got(g / group);
    clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, got.size() * 4, got.data(), 0, nullptr, nullptr);
    for (size_t w = 0; w < got.size(); ++w) {
      cl_int want = 0;
      // The first group of 16 sums 1 to 16 and expects 136.
      for (size_t i = w * group; i < (w + 1) * group; ++i) want += in[i];
      EXPECT_EQ(got[w], want) << w;
    }
  }
  clReleaseKernel(k);
  clReleaseProgram(p);
}

// The launcher's 2.0 work-group functions, work_group_barrier and the fences
// reach a kernel of the platform; the exact integer sums are the same at one
// thread (icd.Kernels.OneThread) and at all cores.
TEST_F(Kernels, WorkGroupFunctionsAndFences) {
  // Each work-item reads the element mirrored within its group, which the barrier must have made
  // visible. Reversing the order leaves the group's sum unchanged. The doubled sum has a free
  // lowest bit, which carries the parity of the item's own mirrored value.
  const char* src =
      "kernel void sums(global const int* in, global int* out, local int* t) {\n"
      "  const size_t l = get_local_id(0), n = get_local_size(0);\n"
      "  t[l] = in[get_global_id(0)];\n"
      "  atomic_work_item_fence(CLK_LOCAL_MEM_FENCE, memory_order_release, memory_scope_work_group);\n"
      "  work_group_barrier(CLK_LOCAL_MEM_FENCE);\n"
      "  const int mirrored = t[n - 1 - l];\n"
      "  work_group_barrier(CLK_LOCAL_MEM_FENCE, memory_scope_work_group);\n"
      "  out[get_global_id(0)] = work_group_reduce_add(mirrored) * 2 + (mirrored & 1);\n"
      "}\n";
  cl_int st, e;
  // The device does not list the work-group collective functions among its
  // OpenCL C 3.0 features yet, so the kernel turns on clang's declarations.
  cl_program p = program(src, "-cl-std=CL3.0 -D__opencl_c_work_group_collective_functions=1", &st);
  ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_kernel k = clCreateKernel(p, "sums", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  std::vector<cl_int> in(4096);
  // The product is computed in 64 bits and does not wrap. Values run from -500000 to 500002, so
  // the doubled sum of 256 of them stays within an int.
  for (size_t i = 0; i < in.size(); ++i) in[i] = cl_int(i * 2654435761u % 1000003u) - 500000;
  Mem a(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, in.size() * 4, in.data(), &e));
  Mem out(clCreateBuffer(s.context, 0, in.size() * 4, nullptr, &e));
  clSetKernelArg(k, 0, sizeof(cl_mem), &a.m);
  clSetKernelArg(k, 1, sizeof(cl_mem), &out.m);
  // The 7 covers a size that is odd and no power of two, which the reduction must also handle.
  for (size_t group : {64u, 256u, 7u}) {
    SCOPED_TRACE(group);
    ASSERT_EQ(clSetKernelArg(k, 2, group * sizeof(cl_int), nullptr), CL_SUCCESS);
    // Rounded down to whole groups: for 7 this is 585 * 7 = 4095 of the 4096 elements.
    const size_t g = in.size() / group * group;
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, &group, 0, nullptr, nullptr), CL_SUCCESS);
    std::vector<cl_int> got(g);
    ASSERT_EQ(clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, g * 4, got.data(), 0, nullptr, nullptr), CL_SUCCESS);
    for (size_t w = 0; w < g / group; ++w) {
      cl_int sum = 0;
      for (size_t i = w * group; i < (w + 1) * group; ++i) sum += in[i];
      for (size_t l = 0; l < group; ++l) {
        const cl_int mirrored = in[w * group + group - 1 - l];
        // A wrong sum and a wrong mirrored element both fail here, the latter when its parity
        // differs.
        ASSERT_EQ(got[w * group + l], sum * 2 + (mirrored & 1)) << w << " " << l;
      }
    }
  }
  clReleaseKernel(k);
  clReleaseProgram(p);
}

// Generic pointers into every address space through to_global, to_local,
// to_private and get_fence (OpenCL C 3.0, the device's only version with
// them), without a barrier and with one (a work-group function, or fibers in
// icd.Kernels.Fibers), at one thread too (icd.Kernels.OneThread).
TEST_F(Kernels, AddressSpacesOfGenericPointers) {
  // 16384 work-items in groups of 64 make 256 groups, enough to spread over several threads.
  constexpr size_t kItems = 16384, kGroup = 64;
  std::vector<cl_int> in(kItems);
  for (size_t i = 0; i < kItems; ++i) in[i] = cl_int(i * 2654435761u % 1000003u);
  cl_int e;
  Mem a(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, in.size() * 4, in.data(), &e));
  // Each work-item writes a block of kSpacesWords words, so the buffer grows with that constant.
  Mem out(clCreateBuffer(s.context, 0, kItems * tc_test::kSpacesWords * 4, nullptr, &e));
  // The same source is built twice; the WAIT define selects the variant with a barrier.
  for (const char* options : {"-cl-std=CL3.0", "-cl-std=CL3.0 -DWAIT"}) {
    SCOPED_TRACE(options);
    cl_int st;
    cl_program p = program(tc_test::kSpacesSource, options, &st);
    ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
    cl_kernel k = clCreateKernel(p, "spaces", &e);
    ASSERT_EQ(e, CL_SUCCESS);
    clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
    clSetKernelArg(k, 1, sizeof(cl_mem), &a.m);
    clSetKernelArg(k, 2, kGroup * sizeof(cl_float), nullptr);
    const size_t g = kItems, l = kGroup;
    ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, &l, 0, nullptr, nullptr), CL_SUCCESS);
    std::vector<cl_uint> got(kItems * tc_test::kSpacesWords);
    ASSERT_EQ(clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, got.size() * 4, got.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    for (size_t i = 0; i < kItems; ++i)
      for (unsigned w = 0; w < tc_test::kSpacesWords; ++w)
        ASSERT_EQ(got[i * tc_test::kSpacesWords + w], tc_test::want_spaces(w, i, in[i]))
            << "work-item " << i << ", word " << w;
    clReleaseKernel(k);
    clReleaseProgram(p);
  }
}

// A program's binary is its bitcode; a program made from it builds and runs.
TEST_F(Kernels, BinariesRoundTrip) {
  cl_int st, e;
  cl_program p = program("kernel void b(global int* a, int v) { a[get_global_id(0)] = v * 3; }", nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS);
  size_t n = 0;
  // The query returns one size per device, and this program has a single device, so one size_t is
  // enough.
  clGetProgramInfo(p, CL_PROGRAM_BINARY_SIZES, sizeof n, &n, nullptr);
  ASSERT_GT(n, 4u);
  std::vector<unsigned char> bytes(n);
  // CL_PROGRAM_BINARIES fills an array of pointers, here of one element. It takes the address of
  // the pointer and the size of that array, not the size of the binary.
  unsigned char* to = bytes.data();
  ASSERT_EQ(clGetProgramInfo(p, CL_PROGRAM_BINARIES, sizeof to, &to, nullptr), CL_SUCCESS);
  EXPECT_EQ(std::memcmp(bytes.data(), "BC\xC0\xDE", 4), 0);
  // Released before the new program is made, so what follows has just the saved bytes to work
  // from.
  clReleaseProgram(p);
  const unsigned char* from = bytes.data();
  // Starts as an error code, so that success below must have been written by the call.
  cl_int status = CL_INVALID_VALUE;
  cl_program q = clCreateProgramWithBinary(s.context, 1, &s.device, &n, &from, &status, &e);
  ASSERT_EQ(e, CL_SUCCESS);
  EXPECT_EQ(status, CL_SUCCESS);
  // No device list means all the devices of the program. A program made from a binary still has to
  // be built before it has kernels.
  ASSERT_EQ(clBuildProgram(q, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS);
  cl_kernel k = clCreateKernel(q, "b", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  Mem out(clCreateBuffer(s.context, 0, 16, nullptr, &e));
  // The kernel multiplies by 3, so each element must be 42.
  const cl_int v = 14;
  clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
  clSetKernelArg(k, 1, sizeof v, &v);
  const size_t g = 4;
  ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  cl_int got[4] = {};
  clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, 16, got, 0, nullptr, nullptr);
  for (cl_int x : got) EXPECT_EQ(x, 42);
  clReleaseKernel(k);
  clReleaseProgram(q);
}

// Compile and link: one compiled program links into one that runs.
TEST_F(Kernels, CompileThenLink) {
  const char* src = "kernel void c(global int* a) { a[0] = VALUE; }";
  cl_program p = clCreateProgramWithSource(s.context, 1, &src, nullptr, nullptr);
  // VALUE is fixed at this step; linking gets no options and must carry the 9 through to the
  // kernel.
  ASSERT_EQ(clCompileProgram(p, 0, nullptr, "-DVALUE=9", 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS);
  cl_int e;
  cl_program linked = clLinkProgram(s.context, 0, nullptr, nullptr, 1, &p, nullptr, nullptr, &e);
  ASSERT_EQ(e, CL_SUCCESS);
  cl_kernel k = clCreateKernel(linked, "c", &e);
  // Four bytes are enough, because a task runs one work-item and the kernel writes a[0].
  Mem out(clCreateBuffer(s.context, 0, 4, nullptr, &e));
  clSetKernelArg(k, 0, sizeof(cl_mem), &out.m);
  ASSERT_EQ(clEnqueueTask(s.queue, k, 0, nullptr, nullptr), CL_SUCCESS);
  cl_int got = 0;
  clEnqueueReadBuffer(s.queue, out, CL_TRUE, 0, 4, &got, 0, nullptr, nullptr);
  EXPECT_EQ(got, 9);
  clReleaseKernel(k);
  clReleaseProgram(linked);
  clReleaseProgram(p);
}

// The atomics extensions the device lists work on every core at once:
// counts of 32-bit atomic_inc and 64-bit atom_add are exact.
TEST_F(Kernels, ListedGlobalAtomicsCountExactly) {
  // The extensions are one string separated by spaces, fetched by its size first and then searched
  // name by name.
  size_t n = 0;
  clGetDeviceInfo(s.device, CL_DEVICE_EXTENSIONS, 0, nullptr, &n);
  std::string extensions(n, '\0');
  clGetDeviceInfo(s.device, CL_DEVICE_EXTENSIONS, n, extensions.data(), nullptr);
  for (const char* e : {"cl_khr_global_int32_base_atomics", "cl_khr_global_int32_extended_atomics",
                        "cl_khr_int64_base_atomics", "cl_khr_int64_extended_atomics"})
    EXPECT_NE(extensions.find(e), std::string::npos) << e;
  // The kernel runs an add and a maximum in both widths. The 64-bit add changes both halves of the
  // number at once, so an update split into two 32-bit parts could lose a count or a carry.
  const char* src =
      "#pragma OPENCL EXTENSION cl_khr_int64_base_atomics : enable\n"
      "#pragma OPENCL EXTENSION cl_khr_int64_extended_atomics : enable\n"
      "kernel void count(volatile global int* c, volatile global long* big) {\n"
      "  atomic_inc(c);\n"
      "  atomic_max(c + 1, (int)get_global_id(0));\n"
      "  atom_add(big, 0x100000000L + 1);\n"
      "  atom_max(big + 1, (long)get_global_id(0) << 33);\n"
      "}\n";
  cl_int st, e;
  cl_program p = program(src, nullptr, &st);
  ASSERT_EQ(st, CL_SUCCESS) << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_kernel k = clCreateKernel(p, "count", &e);
  ASSERT_EQ(e, CL_SUCCESS);
  const cl_int zero32[2] = {0, 0};
  const cl_long zero64[2] = {0, 0};
  // The buffers start from these zeros, so the results are pure counts and maxima.
  Mem c(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, sizeof zero32, const_cast<cl_int*>(zero32), &e));
  Mem big(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, sizeof zero64, const_cast<cl_long*>(zero64), &e));
  clSetKernelArg(k, 0, sizeof(cl_mem), &c.m);
  clSetKernelArg(k, 1, sizeof(cl_mem), &big.m);
  // 1048576 work-items all hit the same four numbers, which makes lost updates likely to show if
  // the operations were not atomic.
  const size_t g = 1 << 20;
  ASSERT_EQ(clEnqueueNDRangeKernel(s.queue, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  cl_int got32[2];
  cl_long got64[2];
  clEnqueueReadBuffer(s.queue, c, CL_TRUE, 0, sizeof got32, got32, 0, nullptr, nullptr);
  clEnqueueReadBuffer(s.queue, big, CL_TRUE, 0, sizeof got64, got64, 0, nullptr, nullptr);
  EXPECT_EQ(got32[0], cl_int(g));
  // The maximum is the highest id, 1048575, whatever order the work-items ran in.
  EXPECT_EQ(got32[1], cl_int(g - 1));
  // Each work-item adds 2^32 + 1, so both the upper and the lower half of the result must equal
  // 1048576.
  EXPECT_EQ(got64[0], cl_long(g) * (0x100000000LL + 1));
  // The ids are shifted by 33 bits, so these values lie wholly in the upper half and a comparison
  // of the lower 32 bits would see just zeros.
  EXPECT_EQ(got64[1], cl_long(g - 1) << 33);
  clReleaseKernel(k);
  clReleaseProgram(p);
}

}  // namespace
