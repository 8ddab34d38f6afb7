// The example kernels as cases for texelcall-run and for PoCL's CPU device
// through the OpenCL API, with the same inputs: the comparison test and the
// benchmark both run them from here.
#ifndef TEXELCALL_TESTS_RUN_POCL_CASES_H
#define TEXELCALL_TESTS_RUN_POCL_CASES_H

#define CL_TARGET_OPENCL_VERSION 200
#include <CL/cl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/run/images.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the OpenCL 1.2 calls PoCL serves

namespace pocl_cases {

// One example run: what texelcall-run is given, and the same for PoCL.
struct Case {
  std::string name;
  std::string file;
  std::string run_args;  // besides the input, --out and --size
  uint32_t side;         // test picture side; 0: no input image
  uint32_t depth;        // slices / layers the picture is cut into
  cl_mem_object_type input_type;
  cl_channel_order order;
  cl_channel_type type;
  uint32_t out_w, out_h;
  bool host_sampler;
  cl_addressing_mode addressing;
  cl_bool normalised;
  cl_filter_mode filter;
  std::vector<float> floats;  // float or float2 argument (empty: none)
  bool linear;                // within one step, else equal
  bool sampling;              // most of its time goes to sampled reads

  // texelcall-run's arguments for the case, without --out.
  std::string run_command(const std::string& examples) const {
    std::string cmd = examples + "/" + file + " " + run_args + " --size " + std::to_string(out_w) + "x" +
                      std::to_string(out_h);
    if (side) cmd += " --test-picture " + std::to_string(side);
    return cmd;
  }
};

// The cases with an output of about n x n pixels (n a multiple of 64).
inline std::vector<Case> cases(uint32_t n) {
  const uint32_t q = n / 4, h = n / 4 * 3;
  return {
      {"rotation", "rotation.cl", "--arg 0.8660254,0.5", n, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, n, n,
       false, 0, 0, 0, {0.8660254f, 0.5f}, true, true},
      {"tile_repeat_nearest", "tile.cl", "--sampler REPEAT,true,NEAREST --arg 3.5,2.25", q, 1, CL_MEM_OBJECT_IMAGE2D,
       CL_RGBA, CL_UNORM_INT8, n, h, true, CL_ADDRESS_REPEAT, CL_TRUE, CL_FILTER_NEAREST, {3.5f, 2.25f}, false, true},
      {"tile_mirrored_nearest", "tile.cl", "--sampler MIRRORED_REPEAT,true,NEAREST --arg 3.5,2.25", q, 1,
       CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, n, h, true, CL_ADDRESS_MIRRORED_REPEAT, CL_TRUE,
       CL_FILTER_NEAREST, {3.5f, 2.25f}, false, true},
      {"tile_repeat_linear", "tile.cl", "--sampler REPEAT,true,LINEAR --arg 3.5,2.25", q, 1, CL_MEM_OBJECT_IMAGE2D,
       CL_RGBA, CL_UNORM_INT8, n, h, true, CL_ADDRESS_REPEAT, CL_TRUE, CL_FILTER_LINEAR, {3.5f, 2.25f}, true, true},
      {"tile_mirrored_linear", "tile.cl", "--sampler MIRRORED_REPEAT,true,LINEAR --arg 3.5,2.25", q, 1,
       CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, n, h, true, CL_ADDRESS_MIRRORED_REPEAT, CL_TRUE,
       CL_FILTER_LINEAR, {3.5f, 2.25f}, true, true},
      {"resize", "resize.cl", "", n, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, n / 64 * 100, h, false, 0, 0, 0,
       {}, true, true},
      {"edge", "edge.cl", "--format RGBA_UNSIGNED_INT8", n, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNSIGNED_INT8, n, n,
       false, 0, 0, 0, {}, false, true},
      {"srgb", "srgb.cl", "--format sRGBA_UNORM_INT8 --arg 1.5", n, 1, CL_MEM_OBJECT_IMAGE2D, CL_sRGBA, CL_UNORM_INT8,
       n, n, false, 0, 0, 0, {1.5f}, true, false},
      {"layers", "layers.cl", "--depth 4", n, 4, CL_MEM_OBJECT_IMAGE2D_ARRAY, CL_RGBA, CL_UNORM_INT8, n, q, false, 0,
       0, 0, {}, true, true},
      {"volume", "volume.cl", "--depth 4", n, 4, CL_MEM_OBJECT_IMAGE3D, CL_RGBA, CL_UNORM_INT8, n, q, false, 0, 0, 0,
       {}, true, true},
      {"generator", "generator.cl", "", 0, 1, 0, CL_RGBA, CL_UNORM_INT8, n, h, false, 0, 0, 0, {}, false, false},
  };
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr const char* kPocl = "Portable Computing Language";

// The CPU device of the platform whose name contains `platform` (PoCL's by
// default) and a context and queue on it.
struct Device {
  cl_device_id device = nullptr;
  cl_context context = nullptr;
  cl_command_queue queue = nullptr;
  explicit Device(const char* platform = kPocl) {
    cl_uint n = 0;
    if (clGetPlatformIDs(0, nullptr, &n) != CL_SUCCESS || n == 0) return;
    std::vector<cl_platform_id> platforms(n);
    clGetPlatformIDs(n, platforms.data(), nullptr);
    for (cl_platform_id p : platforms) {
      char name[256] = {};
      clGetPlatformInfo(p, CL_PLATFORM_NAME, sizeof name, name, nullptr);
      if (std::strstr(name, platform) && clGetDeviceIDs(p, CL_DEVICE_TYPE_CPU, 1, &device, nullptr) == CL_SUCCESS)
        break;
      device = nullptr;
    }
    if (!device) return;
    context = clCreateContext(nullptr, 1, &device, nullptr, nullptr, nullptr);
    queue = clCreateCommandQueue(context, device, 0, nullptr);
  }
  ~Device() {
    if (queue) clReleaseCommandQueue(queue);
    if (context) clReleaseContext(context);
  }
  // Whether PoCL lists the format for read-only and write-only 2D images.
  bool serves(cl_channel_order order, cl_channel_type type) const {
    for (cl_mem_flags flags : {CL_MEM_READ_ONLY, CL_MEM_WRITE_ONLY}) {
      cl_uint n = 0;
      clGetSupportedImageFormats(context, flags, CL_MEM_OBJECT_IMAGE2D, 0, nullptr, &n);
      std::vector<cl_image_format> formats(n);
      clGetSupportedImageFormats(context, flags, CL_MEM_OBJECT_IMAGE2D, n, formats.data(), nullptr);
      bool found = false;
      for (const cl_image_format& f : formats) found |= f.image_channel_order == order && f.image_channel_data_type == type;
      if (!found) return false;
    }
    return true;
  }
};

// Runs the case on the device `repeat` times: the output's stored bytes (four a
// pixel) and each run's time in seconds. Returns an empty string, or what
// failed.
inline std::string run(const Device& d, const Case& c, const std::string& examples, int repeat,
                       std::vector<unsigned char>* out, std::vector<double>* seconds) {
  struct Releaser {
    std::vector<cl_mem> mems;
    cl_sampler sampler = nullptr;
    cl_kernel kernel = nullptr;
    cl_program program = nullptr;
    ~Releaser() {
      for (cl_mem m : mems) clReleaseMemObject(m);
      if (sampler) clReleaseSampler(sampler);
      if (kernel) clReleaseKernel(kernel);
      if (program) clReleaseProgram(program);
    }
  } r;
  const std::string source = slurp(examples + "/" + c.file);
  const char* text = source.c_str();
  cl_int err = CL_SUCCESS;
  r.program = clCreateProgramWithSource(d.context, 1, &text, nullptr, &err);
  if (err != CL_SUCCESS) return "clCreateProgramWithSource: " + std::to_string(err);
  if (clBuildProgram(r.program, 1, &d.device, "", nullptr, nullptr) != CL_SUCCESS) {
    char log[8192] = {};
    clGetProgramBuildInfo(r.program, d.device, CL_PROGRAM_BUILD_LOG, sizeof log, log, nullptr);
    return "cannot build " + c.file + ":\n" + log;
  }
  const std::string name = c.file.substr(0, c.file.size() - 3);
  r.kernel = clCreateKernel(r.program, name.c_str(), &err);
  if (err != CL_SUCCESS) return "no kernel '" + name + "' (" + std::to_string(err) + ")";
  const cl_image_format format{c.order, c.type};
  cl_uint arg = 0;
  std::vector<unsigned char> pixels;
  if (c.side) {
    const run::Picture picture = run::test_picture(c.side);
    pixels.assign(picture.rgba.begin(), picture.rgba.end());  // 8-bit values
    cl_image_desc desc{};
    desc.image_type = c.input_type;
    desc.image_width = c.side;
    desc.image_height = c.side / c.depth;
    if (c.input_type == CL_MEM_OBJECT_IMAGE3D) desc.image_depth = c.depth;
    if (c.input_type == CL_MEM_OBJECT_IMAGE2D_ARRAY) desc.image_array_size = c.depth;
    cl_mem input = clCreateImage(d.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &format, &desc, pixels.data(), &err);
    if (err != CL_SUCCESS) return "clCreateImage (input): " + std::to_string(err);
    r.mems.push_back(input);
    clSetKernelArg(r.kernel, arg++, sizeof input, &input);
  }
  cl_image_desc out_desc{};
  out_desc.image_type = CL_MEM_OBJECT_IMAGE2D;
  out_desc.image_width = c.out_w;
  out_desc.image_height = c.out_h;
  cl_mem output = clCreateImage(d.context, CL_MEM_WRITE_ONLY, &format, &out_desc, nullptr, &err);
  if (err != CL_SUCCESS) return "clCreateImage (output): " + std::to_string(err);
  r.mems.push_back(output);
  clSetKernelArg(r.kernel, arg++, sizeof output, &output);
  if (c.host_sampler) {
    r.sampler = clCreateSampler(d.context, c.normalised, c.addressing, c.filter, &err);
    if (err != CL_SUCCESS) return "clCreateSampler: " + std::to_string(err);
    clSetKernelArg(r.kernel, arg++, sizeof r.sampler, &r.sampler);
  }
  if (!c.floats.empty()) clSetKernelArg(r.kernel, arg++, c.floats.size() * sizeof(float), c.floats.data());
  const size_t global[2] = {c.out_w, c.out_h};
  for (int k = 0; k < repeat; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    err = clEnqueueNDRangeKernel(d.queue, r.kernel, 2, nullptr, global, nullptr, 0, nullptr, nullptr);
    if (err != CL_SUCCESS) return "clEnqueueNDRangeKernel: " + std::to_string(err);
    clFinish(d.queue);
    seconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  out->assign(size_t(c.out_w) * c.out_h * 4, 0);
  const size_t origin[3] = {0, 0, 0}, region[3] = {c.out_w, c.out_h, 1};
  err = clEnqueueReadImage(d.queue, output, CL_TRUE, origin, region, 0, 0, out->data(), 0, nullptr, nullptr);
  if (err != CL_SUCCESS) return "clEnqueueReadImage: " + std::to_string(err);
  return "";
}

// Two outputs of a case (four bytes a pixel) compared: equal, or for a
// linear case within one step of the stored byte.
struct Difference {
  size_t differing = 0, beyond = 0;  // pixels that differ; beyond the tolerance
  int worst = 0;
  std::string first;  // the first pixel beyond the tolerance
};
inline Difference compare(const Case& c, const unsigned char* ours, const unsigned char* theirs, bool exact = false) {
  Difference r;
  const int tolerance = exact || !c.linear ? 0 : 1;
  for (uint32_t y = 0; y < c.out_h; ++y)
    for (uint32_t x = 0; x < c.out_w; ++x) {
      const size_t i = (size_t(y) * c.out_w + x) * 4;
      int d = 0;
      for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(ours[i + k]) - int(theirs[i + k])));
      if (d == 0) continue;
      ++r.differing;
      r.worst = std::max(r.worst, d);
      if (d > tolerance && r.beyond++ == 0) {
        r.first = "(" + std::to_string(x) + ", " + std::to_string(y) + "):";
        for (int k = 0; k < 4; ++k) r.first += " " + std::to_string(ours[i + k]);
        r.first += " vs";
        for (int k = 0; k < 4; ++k) r.first += " " + std::to_string(theirs[i + k]);
      }
    }
  return r;
}

}  // namespace pocl_cases

#pragma GCC diagnostic pop

#endif
