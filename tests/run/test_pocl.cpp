// The example kernels on PoCL's CPU device through the OpenCL API, on the
// same inputs as texelcall-run, and the outputs compared: reads at integer
// coordinates and nearest reads equal, linear reads within the conformance
// tolerance for an 8-bit normalised result (one step of the stored byte).
// Where PoCL cannot run a case (it serves no sRGB images) the test says so
// and checks the case against the formulas instead.
#include <CL/cl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/demo/png_io.h"
#include "../../tools/run/images.h"

namespace {

const std::string kRun = TEXELCALL_RUN;
const std::string kExamples = TEXELCALL_EXAMPLES;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One example run: what texelcall-run is given, and the same for PoCL.
struct Case {
  const char* name;
  const char* file;
  const char* run_args;  // besides the input, --out and --size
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
};

// The sRGB transfer functions as OpenCL defines them, in double precision.
double srgb_decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double srgb_encode(double l) {
  l = l < 0 ? 0 : l > 1 ? 1 : l;
  return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

std::vector<Case> cases() {
  return {
      {"rotation", "rotation.cl", "--arg 0.8660254,0.5", 256, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, 256, 256,
       false, 0, 0, 0, {0.8660254f, 0.5f}, true},
      {"tile_repeat_nearest", "tile.cl", "--sampler REPEAT,true,NEAREST --arg 3.5,2.25", 128, 1,
       CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, 512, 384, true, CL_ADDRESS_REPEAT, CL_TRUE, CL_FILTER_NEAREST,
       {3.5f, 2.25f}, false},
      {"tile_mirrored_nearest", "tile.cl", "--sampler MIRRORED_REPEAT,true,NEAREST --arg 3.5,2.25", 128, 1,
       CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, 512, 384, true, CL_ADDRESS_MIRRORED_REPEAT, CL_TRUE,
       CL_FILTER_NEAREST, {3.5f, 2.25f}, false},
      {"tile_repeat_linear", "tile.cl", "--sampler REPEAT,true,LINEAR --arg 3.5,2.25", 128, 1, CL_MEM_OBJECT_IMAGE2D,
       CL_RGBA, CL_UNORM_INT8, 512, 384, true, CL_ADDRESS_REPEAT, CL_TRUE, CL_FILTER_LINEAR, {3.5f, 2.25f}, true},
      {"tile_mirrored_linear", "tile.cl", "--sampler MIRRORED_REPEAT,true,LINEAR --arg 3.5,2.25", 128, 1,
       CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, 512, 384, true, CL_ADDRESS_MIRRORED_REPEAT, CL_TRUE,
       CL_FILTER_LINEAR, {3.5f, 2.25f}, true},
      {"resize", "resize.cl", "", 256, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNORM_INT8, 400, 300, false, 0, 0, 0, {},
       true},
      {"edge", "edge.cl", "--format RGBA_UNSIGNED_INT8", 256, 1, CL_MEM_OBJECT_IMAGE2D, CL_RGBA, CL_UNSIGNED_INT8, 256,
       256, false, 0, 0, 0, {}, false},
      {"srgb", "srgb.cl", "--format sRGBA_UNORM_INT8 --arg 1.5", 256, 1, CL_MEM_OBJECT_IMAGE2D, CL_sRGBA,
       CL_UNORM_INT8, 256, 256, false, 0, 0, 0, {1.5f}, true},
      {"layers", "layers.cl", "--depth 4", 256, 4, CL_MEM_OBJECT_IMAGE2D_ARRAY, CL_RGBA, CL_UNORM_INT8, 256, 64, false,
       0, 0, 0, {}, true},
      {"volume", "volume.cl", "--depth 4", 256, 4, CL_MEM_OBJECT_IMAGE3D, CL_RGBA, CL_UNORM_INT8, 256, 64, false, 0,
       0, 0, {}, true},
      {"generator", "generator.cl", "", 0, 1, 0, CL_RGBA, CL_UNORM_INT8, 300, 200, false, 0, 0, 0, {}, false},
  };
}

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the OpenCL 1.2 calls PoCL serves

#define CL_OK(call)                                           \
  do {                                                        \
    const cl_int status_ = (call);                            \
    ASSERT_EQ(status_, CL_SUCCESS) << #call;                  \
  } while (0)

class Pocl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cl_uint n = 0;
    if (clGetPlatformIDs(0, nullptr, &n) != CL_SUCCESS || n == 0) return;
    std::vector<cl_platform_id> platforms(n);
    clGetPlatformIDs(n, platforms.data(), nullptr);
    for (cl_platform_id p : platforms) {
      char name[256] = {};
      clGetPlatformInfo(p, CL_PLATFORM_NAME, sizeof name, name, nullptr);
      if (std::strstr(name, "Portable Computing Language") &&
          clGetDeviceIDs(p, CL_DEVICE_TYPE_CPU, 1, &device_, nullptr) == CL_SUCCESS)
        break;
    }
    if (!device_) return;
    context_ = clCreateContext(nullptr, 1, &device_, nullptr, nullptr, nullptr);
    queue_ = clCreateCommandQueue(context_, device_, 0, nullptr);
  }
  // Whether PoCL lists the format for read-only and write-only 2D images.
  static bool pocl_serves(cl_channel_order order, cl_channel_type type) {
    for (cl_mem_flags flags : {CL_MEM_READ_ONLY, CL_MEM_WRITE_ONLY}) {
      cl_uint n = 0;
      clGetSupportedImageFormats(context_, flags, CL_MEM_OBJECT_IMAGE2D, 0, nullptr, &n);
      std::vector<cl_image_format> formats(n);
      clGetSupportedImageFormats(context_, flags, CL_MEM_OBJECT_IMAGE2D, n, formats.data(), nullptr);
      bool found = false;
      for (const cl_image_format& f : formats) found |= f.image_channel_order == order && f.image_channel_data_type == type;
      if (!found) return false;
    }
    return true;
  }
  static void TearDownTestSuite() {
    if (queue_) clReleaseCommandQueue(queue_);
    if (context_) clReleaseContext(context_);
  }
  static cl_device_id device_;
  static cl_context context_;
  static cl_command_queue queue_;
};
cl_device_id Pocl::device_ = nullptr;
cl_context Pocl::context_ = nullptr;
cl_command_queue Pocl::queue_ = nullptr;

// Runs the case on PoCL: the output's stored bytes, four a pixel.
void run_pocl(cl_context context, cl_command_queue queue, cl_device_id device, const Case& c,
              std::vector<unsigned char>* out) {
  const std::string source = slurp(kExamples + "/" + c.file);
  const char* text = source.c_str();
  cl_int err = CL_SUCCESS;
  cl_program program = clCreateProgramWithSource(context, 1, &text, nullptr, &err);
  CL_OK(err);
  if (clBuildProgram(program, 1, &device, "", nullptr, nullptr) != CL_SUCCESS) {
    char log[8192] = {};
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, sizeof log, log, nullptr);
    FAIL() << "PoCL cannot build " << c.file << ":\n" << log;
  }
  std::string name = c.file;
  name.resize(name.size() - 3);
  cl_kernel kernel = clCreateKernel(program, name.c_str(), &err);
  if (err != CL_SUCCESS) {
    char names[1024] = {};
    clGetProgramInfo(program, CL_PROGRAM_KERNEL_NAMES, sizeof names, names, nullptr);
    FAIL() << "no kernel '" << name << "' in " << c.file << " on PoCL (" << err << "; kernels: " << names << ")";
  }
  const cl_image_format format{c.order, c.type};
  cl_uint arg = 0;
  cl_mem input = nullptr;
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
    input = clCreateImage(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &format, &desc, pixels.data(), &err);
    CL_OK(err);
    CL_OK(clSetKernelArg(kernel, arg++, sizeof input, &input));
  }
  cl_image_desc out_desc{};
  out_desc.image_type = CL_MEM_OBJECT_IMAGE2D;
  out_desc.image_width = c.out_w;
  out_desc.image_height = c.out_h;
  cl_mem output = clCreateImage(context, CL_MEM_WRITE_ONLY, &format, &out_desc, nullptr, &err);
  CL_OK(err);
  CL_OK(clSetKernelArg(kernel, arg++, sizeof output, &output));
  cl_sampler sampler = nullptr;
  if (c.host_sampler) {
    sampler = clCreateSampler(context, c.normalised, c.addressing, c.filter, &err);
    CL_OK(err);
    CL_OK(clSetKernelArg(kernel, arg++, sizeof sampler, &sampler));
  }
  if (!c.floats.empty()) CL_OK(clSetKernelArg(kernel, arg++, c.floats.size() * sizeof(float), c.floats.data()));
  const size_t global[2] = {c.out_w, c.out_h};
  CL_OK(clEnqueueNDRangeKernel(queue, kernel, 2, nullptr, global, nullptr, 0, nullptr, nullptr));
  out->assign(size_t(c.out_w) * c.out_h * 4, 0);
  const size_t origin[3] = {0, 0, 0}, region[3] = {c.out_w, c.out_h, 1};
  CL_OK(clEnqueueReadImage(queue, output, CL_TRUE, origin, region, 0, 0, out->data(), 0, nullptr, nullptr));
  if (sampler) clReleaseSampler(sampler);
  clReleaseMemObject(output);
  if (input) clReleaseMemObject(input);
  clReleaseKernel(kernel);
  clReleaseProgram(program);
}

TEST_F(Pocl, EveryExampleMatchesTexelcallRun) {
  ASSERT_NE(device_, nullptr) << "no PoCL CPU device (pocl-opencl-icd, installed by tools/install-deps.sh)";
  char dir_name[] = "/tmp/texelcall-pocl.XXXXXX";
  const std::string dir = mkdtemp(dir_name);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string png = dir + "/" + c.name + ".png";
    std::string cmd = kRun + " " + kExamples + "/" + c.file + " " + c.run_args + " --quiet --out " + png + " --size " +
                      std::to_string(c.out_w) + "x" + std::to_string(c.out_h);
    if (c.side) cmd += " --test-picture " + std::to_string(c.side);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    demo::Rgba16Image ours;
    std::string error;
    ASSERT_TRUE(demo::read_png16(png, &ours, &error)) << error;
    ASSERT_EQ(ours.width, c.out_w);
    ASSERT_EQ(ours.height, c.out_h);
    std::vector<unsigned char> theirs;
    if (!pocl_serves(c.order, c.type)) {
      // PoCL lists no sRGB image formats (and clCreateImage answers
      // CL_INVALID_OPERATION for them): the case is checked against the sRGB
      // formulas instead, within the conformance tolerance of one step.
      ASSERT_EQ(c.order, cl_channel_order(CL_sRGBA)) << "PoCL serves no " << c.name << " images";
      std::printf("%s: PoCL serves no sRGB images; compared with the sRGB formulas instead\n", c.name);
      const run::Picture in = run::test_picture(c.side);
      theirs.resize(in.rgba.size());
      for (size_t i = 0; i < in.rgba.size(); ++i)
        theirs[i] = i % 4 == 3 ? in.rgba[i]
                               : (unsigned char)std::lround(255.0 * srgb_encode(c.floats[0] * srgb_decode(in.rgba[i] / 255.0)));
    } else {
      run_pocl(context_, queue_, device_, c, &theirs);
    }
    if (HasFatalFailure()) break;
    size_t differing = 0, beyond = 0;
    int worst = 0;
    for (uint32_t y = 0; y < c.out_h; ++y)
      for (uint32_t x = 0; x < c.out_w; ++x) {
        const size_t i = (size_t(y) * c.out_w + x) * 4;
        int d = 0;
        for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(ours.rgba[i + k]) - int(theirs[i + k])));
        if (d == 0) continue;
        ++differing;
        worst = std::max(worst, d);
        beyond += d > (c.linear ? 1 : 0);
        if (beyond == 1 && d > (c.linear ? 1 : 0))
          ADD_FAILURE() << "first difference at (" << x << ", " << y << "): texelcall " << ours.rgba[i] << " "
                        << ours.rgba[i + 1] << " " << ours.rgba[i + 2] << " " << ours.rgba[i + 3] << ", PoCL "
                        << int(theirs[i]) << " " << int(theirs[i + 1]) << " " << int(theirs[i + 2]) << " "
                        << int(theirs[i + 3]);
      }
    EXPECT_EQ(beyond, 0u) << differing << " pixels differ, by up to " << worst;
    if (differing) std::printf("%s: %zu pixels differ by one step (linear tolerance)\n", c.name, differing);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
