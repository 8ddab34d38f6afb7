/* A plain OpenCL host program, in C, that needs nothing but the OpenCL
   headers and the ICD loader (-lOpenCL): it finds the texelcall platform,
   prints its device's name, and runs an image kernel (a nearest read with a
   sampler, shifted one pixel and clamped to the edge, written to a second
   image), checking every byte read back. The install test builds it against
   the installed tree alone; the level tests run it on emulated processors.
     image_host            exit 0: the kernel's bytes are right
     image_host --device   prints the device's name, or "none"; exit 0 */
#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>
#include <stdio.h>
#include <string.h>

enum { W = 37, H = 23 };

static const char* source =
    "__constant sampler_t s = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;\n"
    "__kernel void shift(__read_only image2d_t in, __write_only image2d_t out) {\n"
    "  int2 p = (int2)(get_global_id(0), get_global_id(1));\n"
    "  write_imagef(out, p, read_imagef(in, s, (float2)(p.x + 1.5f, p.y + 0.5f)));\n"
    "}\n";

static int fail(const char* what, cl_int err) {
  fprintf(stderr, "image_host: %s failed (%d)\n", what, (int)err);
  return 1;
}

int main(int argc, char** argv) {
  const int device_only = argc == 2 && strcmp(argv[1], "--device") == 0;
  cl_platform_id platforms[16];
  cl_uint n = 0;
  cl_device_id device = NULL;
  if (clGetPlatformIDs(16, platforms, &n) != CL_SUCCESS) n = 0;
  for (cl_uint i = 0; i < n && i < 16 && !device; ++i) {
    char name[64] = "";
    clGetPlatformInfo(platforms[i], CL_PLATFORM_NAME, sizeof name, name, NULL);
    if (strcmp(name, "texelcall") == 0 &&
        clGetDeviceIDs(platforms[i], CL_DEVICE_TYPE_CPU, 1, &device, NULL) != CL_SUCCESS)
      device = NULL;
  }
  if (!device) {
    printf("none\n");
    return device_only ? 0 : 1;
  }
  char device_name[256] = "";
  clGetDeviceInfo(device, CL_DEVICE_NAME, sizeof device_name, device_name, NULL);
  printf("%s\n", device_name);
  if (device_only) return 0;

  cl_int err = CL_SUCCESS;
  cl_context context = clCreateContext(NULL, 1, &device, NULL, NULL, &err);
  if (err != CL_SUCCESS) return fail("clCreateContext", err);
  cl_command_queue queue = clCreateCommandQueue(context, device, 0, &err);
  if (err != CL_SUCCESS) return fail("clCreateCommandQueue", err);
  static unsigned char in[H][W][4], out[H][W][4];
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c) in[y][x][c] = (unsigned char)(x * 7 + y * 11 + c * 64);
  const cl_image_format format = {CL_RGBA, CL_UNORM_INT8};
  cl_image_desc desc;
  memset(&desc, 0, sizeof desc);
  desc.image_type = CL_MEM_OBJECT_IMAGE2D;
  desc.image_width = W;
  desc.image_height = H;
  cl_mem src = clCreateImage(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &format, &desc, in, &err);
  if (err != CL_SUCCESS) return fail("clCreateImage (input)", err);
  cl_mem dst = clCreateImage(context, CL_MEM_WRITE_ONLY, &format, &desc, NULL, &err);
  if (err != CL_SUCCESS) return fail("clCreateImage (output)", err);
  cl_program program = clCreateProgramWithSource(context, 1, &source, NULL, &err);
  if (err != CL_SUCCESS) return fail("clCreateProgramWithSource", err);
  if ((err = clBuildProgram(program, 1, &device, "", NULL, NULL)) != CL_SUCCESS) {
    char log[4096] = "";
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, sizeof log, log, NULL);
    fprintf(stderr, "%s\n", log);
    return fail("clBuildProgram", err);
  }
  cl_kernel kernel = clCreateKernel(program, "shift", &err);
  if (err != CL_SUCCESS) return fail("clCreateKernel", err);
  clSetKernelArg(kernel, 0, sizeof src, &src);
  clSetKernelArg(kernel, 1, sizeof dst, &dst);
  const size_t global[2] = {W, H}, origin[3] = {0, 0, 0}, region[3] = {W, H, 1};
  if ((err = clEnqueueNDRangeKernel(queue, kernel, 2, NULL, global, NULL, 0, NULL, NULL)) != CL_SUCCESS)
    return fail("clEnqueueNDRangeKernel", err);
  if ((err = clEnqueueReadImage(queue, dst, CL_TRUE, origin, region, 0, 0, out, 0, NULL, NULL)) != CL_SUCCESS)
    return fail("clEnqueueReadImage", err);

  int wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c) {
        const unsigned char want = in[y][x + 1 < W ? x + 1 : W - 1][c];
        if (out[y][x][c] != want && wrong++ == 0)
          fprintf(stderr, "image_host: pixel (%d, %d) channel %d is %d, not %d\n", x, y, c, out[y][x][c], want);
      }
  clReleaseKernel(kernel);
  clReleaseProgram(program);
  clReleaseMemObject(dst);
  clReleaseMemObject(src);
  clReleaseCommandQueue(queue);
  clReleaseContext(context);
  if (wrong) return fprintf(stderr, "image_host: %d bytes wrong\n", wrong), 1;
  return 0;
}
