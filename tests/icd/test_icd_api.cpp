// The platform through the plain OpenCL API and the ICD loader: the
// queries, the errors of bad inputs (under ASan with leak checking, each
// refused call leaves nothing behind), reference counting, events, buffers
// and two threads sharing a context.
#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "icd_test.h"
// After icd_test.h, which sets the OpenCL version macros.
#include <CL/cl_icd.h>

using namespace tc_icd_test;

namespace {

// The fixture owns one platform handle and one session per test. GoogleTest builds a new Api
// object for each TEST_F, so a context, queue or failed event from one test is not seen by the
// next. Tests that use plain TEST instead fetch the platform themselves and must check it for
// NULL.
class Api : public ::testing::Test {
 protected:
  // The checks sit here because a fatal assertion in SetUp skips the test body, which a
  // constructor cannot do. By this time the session has already been constructed, from a NULL
  // platform too, so the platform is tested first to give the more useful message.
  void SetUp() override {
    ASSERT_NE(platform, nullptr) << "the texelcall platform is not found (OCL_ICD_VENDORS?)";
    ASSERT_TRUE(s.ok());
  }
  // Must stay declared before the session: members are initialised in declaration order, and the
  // session is built from this handle.
  cl_platform_id platform = texelcall_platform();
  Session s{platform};
};

// ---- Platform and device ----------------------------------------------------

TEST(IcdPlatform, TheLoaderFindsItWithItsSuffixAndIcdExtension) {
  // Uses no fixture, so a missing platform shows up here on its own, before a context or queue is
  // involved.
  cl_platform_id p = texelcall_platform();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform_string(p, CL_PLATFORM_ICD_SUFFIX_KHR), "texelcall");
  EXPECT_NE(platform_string(p, CL_PLATFORM_EXTENSIONS).find("cl_khr_icd"), std::string::npos);
  // rfind with position 0 can match at the very start alone, so this is a prefix test. The
  // trailing space belongs to the version format, in which free platform text follows the number.
  EXPECT_EQ(platform_string(p, CL_PLATFORM_VERSION).rfind("OpenCL 3.0 ", 0), 0u);
  // A loader obtains the platforms of a driver through this extension function, so it must be
  // reachable by name. The next line checks the opposite: an unknown name gives NULL, not a stub.
  EXPECT_NE(clGetExtensionFunctionAddressForPlatform(p, "clIcdGetPlatformIDsKHR"), nullptr);
  EXPECT_EQ(clGetExtensionFunctionAddressForPlatform(p, "clNoSuchFunction"), nullptr);
}

// Every slot of the dispatch table holds a function, and entries the
// platform does not serve refuse with CL_INVALID_OPERATION.
TEST_F(Api, EverySlotOfTheDispatchTableIsFilled) {
  // An object that works with the ICD loader begins with a pointer to its dispatch table. The
  // context handle is therefore read as a pointer to that pointer, and one dereference yields the
  // array of function pointers. A change that moves the table pointer away from the start of the
  // object breaks this line and the loader alike.
  auto* table = *reinterpret_cast<void* const* const*>(s.context);
  // The number of slots comes from the struct in the installed OpenCL headers, which is made of
  // pointers alone. Newer headers with more entries lengthen the loop, and the platform's table
  // has to grow with them.
  for (size_t i = 0; i < sizeof(cl_icd_dispatch) / sizeof(void*); ++i) EXPECT_NE(table[i], nullptr) << "slot " << i;
  // Starts as success so that an entry returning NULL without writing the error code is noticed.
  cl_int e = CL_SUCCESS;
  EXPECT_EQ(clCreatePipe(s.context, 0, 4, 4, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_OPERATION);
  // This call has no error output, so a NULL result is the whole of its refusal.
  EXPECT_EQ(clSVMAlloc(s.context, CL_MEM_READ_WRITE, 64, 0), nullptr);
  // The lambda captures nothing and converts to a plain function pointer. A real function is
  // passed because a NULL one would be a bad argument in its own right and could give
  // CL_INVALID_VALUE.
  EXPECT_EQ(clEnqueueNativeKernel(
                s.queue, [](void*) {}, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr),
            CL_INVALID_OPERATION);
  EXPECT_EQ(clSetDefaultDeviceCommandQueue(s.context, s.device, s.queue), CL_INVALID_OPERATION);
}

// Takes each query through three steps: ask for the size, read with exactly that size, then read
// with one byte less and expect a refusal. This fixes the rule that a short output is an error and
// is not filled with a cut-off value.
TEST(IcdPlatform, EveryPlatformQueryAnswers) {
  cl_platform_id p = texelcall_platform();
  ASSERT_NE(p, nullptr);
  for (cl_platform_info q : {CL_PLATFORM_PROFILE, CL_PLATFORM_VERSION, CL_PLATFORM_NAME, CL_PLATFORM_VENDOR,
                             CL_PLATFORM_EXTENSIONS, CL_PLATFORM_HOST_TIMER_RESOLUTION, CL_PLATFORM_NUMERIC_VERSION,
                             CL_PLATFORM_EXTENSIONS_WITH_VERSION, CL_PLATFORM_ICD_SUFFIX_KHR}) {
    size_t n = 0;
    // Fatal, because the later steps depend on the size reported here.
    ASSERT_EQ(clGetPlatformInfo(p, q, 0, nullptr, &n), CL_SUCCESS) << std::hex << q;
    // One byte more than needed, so that data() points at real storage even when the query reports
    // size 0.
    std::vector<char> v(n + 1);
    EXPECT_EQ(clGetPlatformInfo(p, q, n, v.data(), nullptr), CL_SUCCESS);
    // With size 0 there is no shorter output to try, and n - 1 would wrap round to the largest
    // size_t.
    if (n > 0) {
      EXPECT_EQ(clGetPlatformInfo(p, q, n - 1, v.data(), nullptr), CL_INVALID_VALUE) << std::hex << q;
    }
  }
  // An unknown query must be refused even though no output is asked for, so the name has to be
  // checked before the pointers are.
  EXPECT_EQ(clGetPlatformInfo(p, 0x7777, 0, nullptr, nullptr), CL_INVALID_VALUE);
}

// The queries that EveryDeviceQueryAnswers walks through. An entry belongs here only if the device
// answers it with CL_SUCCESS, even when the answer is zero or empty, because an unsupported
// feature is still a valid question. CL_DEVICE_QUEUE_PROPERTIES and
// CL_DEVICE_QUEUE_ON_HOST_PROPERTIES are an old and a new name for one value, so that query runs
// twice.
constexpr cl_device_info device_queries[] = {
    CL_DEVICE_TYPE,
    CL_DEVICE_VENDOR_ID,
    CL_DEVICE_MAX_COMPUTE_UNITS,
    CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS,
    CL_DEVICE_MAX_WORK_GROUP_SIZE,
    CL_DEVICE_MAX_WORK_ITEM_SIZES,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE,
    CL_DEVICE_MAX_CLOCK_FREQUENCY,
    CL_DEVICE_ADDRESS_BITS,
    CL_DEVICE_MAX_READ_IMAGE_ARGS,
    CL_DEVICE_MAX_WRITE_IMAGE_ARGS,
    CL_DEVICE_MAX_MEM_ALLOC_SIZE,
    CL_DEVICE_IMAGE2D_MAX_WIDTH,
    CL_DEVICE_IMAGE2D_MAX_HEIGHT,
    CL_DEVICE_IMAGE3D_MAX_WIDTH,
    CL_DEVICE_IMAGE3D_MAX_HEIGHT,
    CL_DEVICE_IMAGE3D_MAX_DEPTH,
    CL_DEVICE_IMAGE_SUPPORT,
    CL_DEVICE_MAX_PARAMETER_SIZE,
    CL_DEVICE_MAX_SAMPLERS,
    CL_DEVICE_MEM_BASE_ADDR_ALIGN,
    CL_DEVICE_MIN_DATA_TYPE_ALIGN_SIZE,
    CL_DEVICE_SINGLE_FP_CONFIG,
    CL_DEVICE_GLOBAL_MEM_CACHE_TYPE,
    CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE,
    CL_DEVICE_GLOBAL_MEM_CACHE_SIZE,
    CL_DEVICE_GLOBAL_MEM_SIZE,
    CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE,
    CL_DEVICE_MAX_CONSTANT_ARGS,
    CL_DEVICE_LOCAL_MEM_TYPE,
    CL_DEVICE_LOCAL_MEM_SIZE,
    CL_DEVICE_ERROR_CORRECTION_SUPPORT,
    CL_DEVICE_PROFILING_TIMER_RESOLUTION,
    CL_DEVICE_ENDIAN_LITTLE,
    CL_DEVICE_AVAILABLE,
    CL_DEVICE_COMPILER_AVAILABLE,
    CL_DEVICE_EXECUTION_CAPABILITIES,
    CL_DEVICE_QUEUE_PROPERTIES,
    CL_DEVICE_QUEUE_ON_HOST_PROPERTIES,
    CL_DEVICE_NAME,
    CL_DEVICE_VENDOR,
    CL_DRIVER_VERSION,
    CL_DEVICE_PROFILE,
    CL_DEVICE_VERSION,
    CL_DEVICE_EXTENSIONS,
    CL_DEVICE_PLATFORM,
    CL_DEVICE_DOUBLE_FP_CONFIG,
    CL_DEVICE_HALF_FP_CONFIG,
    CL_DEVICE_PREFERRED_VECTOR_WIDTH_HALF,
    CL_DEVICE_HOST_UNIFIED_MEMORY,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_CHAR,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_SHORT,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_INT,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_LONG,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_FLOAT,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_DOUBLE,
    CL_DEVICE_NATIVE_VECTOR_WIDTH_HALF,
    CL_DEVICE_OPENCL_C_VERSION,
    CL_DEVICE_LINKER_AVAILABLE,
    CL_DEVICE_BUILT_IN_KERNELS,
    CL_DEVICE_IMAGE_MAX_BUFFER_SIZE,
    CL_DEVICE_IMAGE_MAX_ARRAY_SIZE,
    CL_DEVICE_PARENT_DEVICE,
    CL_DEVICE_PARTITION_MAX_SUB_DEVICES,
    CL_DEVICE_PARTITION_PROPERTIES,
    CL_DEVICE_PARTITION_AFFINITY_DOMAIN,
    CL_DEVICE_PARTITION_TYPE,
    CL_DEVICE_REFERENCE_COUNT,
    CL_DEVICE_PREFERRED_INTEROP_USER_SYNC,
    CL_DEVICE_PRINTF_BUFFER_SIZE,
    CL_DEVICE_IMAGE_PITCH_ALIGNMENT,
    CL_DEVICE_IMAGE_BASE_ADDRESS_ALIGNMENT,
    CL_DEVICE_MAX_READ_WRITE_IMAGE_ARGS,
    CL_DEVICE_MAX_GLOBAL_VARIABLE_SIZE,
    CL_DEVICE_QUEUE_ON_DEVICE_PROPERTIES,
    CL_DEVICE_QUEUE_ON_DEVICE_PREFERRED_SIZE,
    CL_DEVICE_QUEUE_ON_DEVICE_MAX_SIZE,
    CL_DEVICE_MAX_ON_DEVICE_QUEUES,
    CL_DEVICE_MAX_ON_DEVICE_EVENTS,
    CL_DEVICE_SVM_CAPABILITIES,
    CL_DEVICE_GLOBAL_VARIABLE_PREFERRED_TOTAL_SIZE,
    CL_DEVICE_MAX_PIPE_ARGS,
    CL_DEVICE_PIPE_MAX_ACTIVE_RESERVATIONS,
    CL_DEVICE_PIPE_MAX_PACKET_SIZE,
    CL_DEVICE_PREFERRED_PLATFORM_ATOMIC_ALIGNMENT,
    CL_DEVICE_PREFERRED_GLOBAL_ATOMIC_ALIGNMENT,
    CL_DEVICE_PREFERRED_LOCAL_ATOMIC_ALIGNMENT,
    CL_DEVICE_IL_VERSION,
    CL_DEVICE_MAX_NUM_SUB_GROUPS,
    CL_DEVICE_SUB_GROUP_INDEPENDENT_FORWARD_PROGRESS,
    CL_DEVICE_NUMERIC_VERSION,
    CL_DEVICE_EXTENSIONS_WITH_VERSION,
    CL_DEVICE_ILS_WITH_VERSION,
    CL_DEVICE_BUILT_IN_KERNELS_WITH_VERSION,
    CL_DEVICE_ATOMIC_MEMORY_CAPABILITIES,
    CL_DEVICE_ATOMIC_FENCE_CAPABILITIES,
    CL_DEVICE_NON_UNIFORM_WORK_GROUP_SUPPORT,
    CL_DEVICE_OPENCL_C_ALL_VERSIONS,
    CL_DEVICE_PREFERRED_WORK_GROUP_SIZE_MULTIPLE,
    CL_DEVICE_WORK_GROUP_COLLECTIVE_FUNCTIONS_SUPPORT,
    CL_DEVICE_GENERIC_ADDRESS_SPACE_SUPPORT,
    CL_DEVICE_OPENCL_C_FEATURES,
    CL_DEVICE_DEVICE_ENQUEUE_CAPABILITIES,
    CL_DEVICE_PIPE_SUPPORT,
    CL_DEVICE_LATEST_CONFORMANCE_VERSION_PASSED,
    CL_DEVICE_OPENCL_C_NUMERIC_VERSION_KHR,
};

// Follows the same size, exact read and short read pattern as the platform test, over the
// device_queries array. The query is printed in hexadecimal on failure, which is how the OpenCL
// headers list these constants.
TEST_F(Api, EveryDeviceQueryAnswers) {
  for (cl_device_info q : device_queries) {
    size_t n = 0;
    ASSERT_EQ(clGetDeviceInfo(s.device, q, 0, nullptr, &n), CL_SUCCESS) << std::hex << q;
    std::vector<unsigned char> v(n + 1);
    // An empty answer is read with size 0 and a NULL pointer, so the platform must accept that
    // pair as a query without output and not report an error.
    EXPECT_EQ(clGetDeviceInfo(s.device, q, n, n ? v.data() : nullptr, nullptr), CL_SUCCESS) << std::hex << q;
    if (n > 0) {
      EXPECT_EQ(clGetDeviceInfo(s.device, q, n - 1, v.data(), nullptr), CL_INVALID_VALUE) << std::hex << q;
    }
  }
  EXPECT_EQ(clGetDeviceInfo(s.device, 0x7777, 0, nullptr, nullptr), CL_INVALID_VALUE);
}

// Reads one fixed-size device value. T has to be at least as large as the value the query returns:
// a smaller type is refused with CL_INVALID_VALUE, and the caller then gets the zero that v
// started with. EXPECT is used because the fatal ASSERT macros can't be used in a function that
// returns a value.
template <class T>
T device_value(cl_device_id d, cl_device_info q) {
  T v{};
  EXPECT_EQ(clGetDeviceInfo(d, q, sizeof v, &v, nullptr), CL_SUCCESS);
  return v;
}

// The image limits are images the platform creates: the largest 2D image
// of the largest pixel, the largest 2D array of one-byte pixels, and a 1D
// buffer image of the largest width.
TEST_F(Api, TheReportedImageLimitsAreCreated) {
  const size_t w = device_value<size_t>(s.device, CL_DEVICE_IMAGE2D_MAX_WIDTH);
  const size_t h = device_value<size_t>(s.device, CL_DEVICE_IMAGE2D_MAX_HEIGHT);
  // This alignment is counted in pixels, so 1 means that a 2D image over a buffer may have a row
  // pitch of any whole number of pixels.
  EXPECT_EQ(device_value<cl_uint>(s.device, CL_DEVICE_IMAGE_PITCH_ALIGNMENT), 1u);
  // Four floats make 16 bytes per pixel, so the full-size image needs w * h * 16 bytes. Width,
  // height and memory limits have to agree for the creation to succeed.
  cl_image_format rgba_float = {CL_RGBA, CL_FLOAT};
  cl_image_desc d = {};
  d.image_type = CL_MEM_OBJECT_IMAGE2D;
  d.image_width = w;
  d.image_height = h;
  cl_int e = CL_SUCCESS;
  {
    // The block ends the life of this very large image before the next creation is tried.
    Mem big(clCreateImage(s.context, CL_MEM_READ_ONLY, &rgba_float, &d, nullptr, &e));
    EXPECT_EQ(e, CL_SUCCESS);
  }
  // One pixel past the limit, with the rest of the descriptor unchanged, so the width alone can be
  // the reason for the refusal. Together the two creations pin the reported limit from both sides.
  d.image_width = w + 1;
  EXPECT_EQ(clCreateImage(s.context, CL_MEM_READ_ONLY, &rgba_float, &d, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_IMAGE_SIZE);
}

// ---- Bad inputs -----------------------------------------------------------------

struct BadCase {
  // Printed when the case fails; with a single loop running the whole table, this text is what
  // tells the cases apart.
  const char* what;
  // Must not be CL_SUCCESS for a case wrapped in refused(), since that helper returns CL_SUCCESS
  // to say that an object came back.
  cl_int expected;
  // Holds the call back until the loop at the end of the test runs it. It takes no arguments, so
  // whatever the call needs is captured by the lambda.
  std::function<cl_int()> call;
};

// A program of `source` built with no options (NULL when the build fails).
cl_program built_program(cl_context ctx, const char* source) {
  // The lengths are NULL, so the source must end with a NUL character. The caller owns the
  // returned program and has to release it.
  cl_program p = clCreateProgramWithSource(ctx, 1, &source, nullptr, nullptr);
  // No device list is given, which means the build is for the devices of the program, and without
  // a callback the call returns when the build is done. A failed program is released here so that
  // the caller has nothing to clean up after NULL.
  if (clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr) != CL_SUCCESS) {
    clReleaseProgram(p);
    return nullptr;
  }
  return p;
}

// A case calling `f` with the first kernel of `source`, released afterwards.
template <class F>
std::function<cl_int()> with_program(cl_context ctx, const char* source, F f) {
  // Captures by value because the returned function runs long after this call has ended. The
  // source is copied as a pointer only, so its text must live as long as the case does; string
  // literals do. References held inside f must likewise stay valid until then.
  return [ctx, source, f] {
    cl_program p = built_program(ctx, source);
    // No case that uses this helper expects this error, so a kernel source that stops building
    // makes its case fail instead of passing by accident.
    if (!p) return CL_BUILD_PROGRAM_FAILURE;
    cl_kernel k = nullptr;
    // Fetching the kernel without its name lets the sources call it what they like. There is room
    // for one, so the source must define exactly one kernel: with two the call is refused, as the
    // case with too small an array shows, and k stays NULL.
    clCreateKernelsInProgram(p, 1, &k, nullptr);
    // The result is kept in a variable so that kernel and program can be released before it is
    // returned. The callback must not release the kernel itself.
    const cl_int r = f(k);
    clReleaseKernel(k);
    clReleaseProgram(p);
    return r;
  };
}

// ... with a kernel taking a buffer, an int, a 2D image and a sampler.
template <class F>
std::function<cl_int()> with_kernel(cl_context ctx, F f) {
  // The order of the parameters fixes the indices used by the cases: 0 is the buffer, 1 the int, 2
  // the image and 3 the sampler, so 4 is the first index out of range. Changing this signature
  // means changing those cases.
  return with_program(ctx, "kernel void k(global int* b, int v, read_only image2d_t im, sampler_t s) { b[0] = v; }", f);
}

// Entries that return an object report the error through errcode_ret and
// return NULL.
template <class F>
std::function<cl_int()> refused(F make) {
  // The case gets the reported error when the call returned NULL, and CL_SUCCESS when it returned
  // an object, whatever error was written beside it. Both halves of the rule are thus needed to
  // pass. The result type is left open, so the wrapper serves handles and the pointers returned by
  // the map calls alike.
  return [make] {
    cl_int e = CL_SUCCESS;
    auto object = make(&e);
    return object == nullptr ? e : CL_SUCCESS;
  };
}

// Builds a small set of valid objects, then a table of calls that each go wrong in a chosen way,
// and runs the table in one loop. The remaining arguments of a call are kept valid where possible,
// so that the expected code points to one cause. The cases share the context, queue and memory
// objects and must leave them usable for the cases that follow.
TEST_F(Api, BadInputsGiveTheirErrors) {
  cl_int e = CL_SUCCESS;
  // The range cases depend on this size of 1024 bytes: a read of 100 bytes at offset 1000 would
  // end at 1100, and a 1D image of 257 four-byte pixels needs 1028.
  Mem buffer(clCreateBuffer(s.context, CL_MEM_READ_WRITE, 1024, nullptr, &e));
  // The host may read this buffer but not write it, which serves the cases for writes, write
  // mappings and sub-buffers with the opposite flag.
  Mem host_read_only(clCreateBuffer(s.context, CL_MEM_HOST_READ_ONLY, 64, nullptr, &e));
  cl_image_format rgba8 = {CL_RGBA, CL_UNORM_INT8};
  cl_image_desc d2 = {};
  d2.image_type = CL_MEM_OBJECT_IMAGE2D;
  // At 4 bytes per pixel a row of 16 takes 64 bytes and the 8 rows take 512. The pitch, region and
  // copy cases below are computed from these numbers.
  d2.image_width = 16;
  d2.image_height = 8;
  Mem image(clCreateImage(s.context, CL_MEM_READ_WRITE, &rgba8, &d2, nullptr, &e));
  ASSERT_EQ(e, CL_SUCCESS);
  cl_image_format r8 = {CL_R, CL_UNORM_INT8};
  // Same size as the image above but one channel instead of four, so a copy between the two can
  // fail on the format alone.
  Mem other_format(clCreateImage(s.context, CL_MEM_READ_WRITE, &r8, &d2, nullptr, &e));
  // Larger than the transfers the cases describe. It also stands in wherever a call needs some
  // non-NULL host pointer.
  char host[4096] = {};
  // The region fits the image exactly; too_far is one pixel wider than its 16, and flat has a
  // depth of 0, which is wrong even for a 2D image, where the depth must be 1.
  const size_t origin[3] = {0, 0, 0}, region[3] = {16, 8, 1}, too_far[3] = {17, 8, 1}, flat[3] = {16, 8, 0};
  cl_context ctx = s.context;
  cl_device_id dev = s.device;
  cl_command_queue q = s.queue;
  // Plain handles, because some cases need the address of a cl_mem for clSetKernelArg or
  // reinterpret the handle as another type.
  cl_mem buf = buffer, img = image;
  // The value in slot 1 becomes the second platform in the case that names the platform twice.
  cl_context_properties bad_platform[] = {CL_CONTEXT_PLATFORM, 0x1234, 0};
  cl_context_properties unknown_property[] = {0x7777, 1, 0};
  // Two different refusals: the first has a channel order that does not exist, so the descriptor
  // is invalid, while the second is a well-formed pair that the platform does not offer.
  cl_image_format bad_order = {0x1234, CL_UNORM_INT8}, unsupported = {CL_RGB, CL_UNORM_SHORT_565};
  cl_image_desc mipmapped = d2;
  mipmapped.num_mip_levels = 2;
  cl_image_desc pitched = d2;
  // Exactly the natural pitch of 16 * 4 bytes, so the number itself is right. What is wrong is
  // giving a pitch without host memory.
  pitched.image_row_pitch = 64;
  cl_image_desc small_pitch = d2;
  // Four bytes less than a row needs, yet still a whole number of pixels, so that being too small
  // is the one thing wrong with it.
  small_pitch.image_row_pitch = 60;
  // Offset and size in bytes. The first starts at 4, below the alignment a sub-buffer needs; the
  // second ends at 1100 of 1024 bytes. Offset 1000 is no multiple of 128 either, so with an
  // alignment of that size the range must be checked before the alignment. The empty region also
  // goes with the image, where the kind of object has to be checked before the size.
  cl_buffer_region misaligned = {4, 16}, outside = {1000, 100}, empty = {0, 0};
  cl_queue_properties on_device[] = {CL_QUEUE_PROPERTIES, CL_QUEUE_ON_DEVICE, 0};
  cl_sampler_properties bad_sampler[] = {0x7777, 0, 0};
  const char* src = "kernel void k() {}";
  // Compiled but not linked, so it is valid input for clLinkProgram and has no kernels to offer
  // yet. The link cases share it, and it is released after the loop.
  cl_program compiled = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
  ASSERT_EQ(clCompileProgram(compiled, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS);

  // Filling the table runs none of the calls. The lambdas capture the locals above by reference,
  // so those must stay alive and unchanged until the loop has finished.
  const std::vector<BadCase> cases = {
      {"clGetDeviceIDs type 0", CL_INVALID_DEVICE_TYPE, [&] { return clGetDeviceIDs(platform, 0, 1, &dev, nullptr); }},
      {"clGetDeviceIDs no output", CL_INVALID_VALUE,
       [&] { return clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, nullptr); }},
      {"clGetDeviceIDs GPU", CL_DEVICE_NOT_FOUND,
       [&] {
         // Gives the call a valid place to write the count, so the missing GPU is the only reason
         // left to refuse.
         cl_uint n = 7;
         return clGetDeviceIDs(platform, CL_DEVICE_TYPE_GPU, 0, nullptr, &n);
       }},
      {"clCreateContext no devices", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateContext(nullptr, 0, &dev, nullptr, nullptr, err); })},
      {"clCreateContext user data without callback", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateContext(nullptr, 1, &dev, nullptr, host, err); })},
      {"clCreateContext unknown property", CL_INVALID_PROPERTY,
       refused([&](cl_int* err) { return clCreateContext(unknown_property, 1, &dev, nullptr, nullptr, err); })},
      {"clCreateContextFromType GPU", CL_DEVICE_NOT_FOUND, refused([&](cl_int* err) {
         // Names the platform explicitly so that the request goes to this one, where a machine
         // with several OpenCL platforms might otherwise find a GPU elsewhere.
         cl_context_properties p[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform), 0};
         return clCreateContextFromType(p, CL_DEVICE_TYPE_GPU, nullptr, nullptr, err);
       })},
      {"clCreateContextFromType platform given twice", CL_INVALID_PROPERTY, refused([&](cl_int* err) {
         // The first entry is valid and the CPU type would find a device, so the repeated property
         // is what has to be noticed. The expected code is the one for properties and not for
         // platforms, so the repetition has to win over the bad second value.
         cl_context_properties p[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform),
                                      CL_CONTEXT_PLATFORM, bad_platform[1], 0};
         return clCreateContextFromType(p, CL_DEVICE_TYPE_CPU, nullptr, nullptr, err);
       })},
      {"clGetContextInfo unknown", CL_INVALID_VALUE,
       [&] { return clGetContextInfo(ctx, 0x7777, 0, nullptr, nullptr); }},
      {"clCreateCommandQueue bad properties", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateCommandQueue(ctx, dev, 1u << 20, err); })},
      {"clCreateCommandQueue on device", CL_INVALID_QUEUE_PROPERTIES,
       refused([&](cl_int* err) { return clCreateCommandQueueWithProperties(ctx, dev, on_device, err); })},
      {"clGetCommandQueueInfo CL_QUEUE_SIZE", CL_INVALID_COMMAND_QUEUE,
       [&] { return clGetCommandQueueInfo(q, CL_QUEUE_SIZE, 0, nullptr, nullptr); }},
      {"clCreateBuffer size 0", CL_INVALID_BUFFER_SIZE,
       refused([&](cl_int* err) { return clCreateBuffer(ctx, 0, 0, nullptr, err); })},
      {"clCreateBuffer beyond the largest allocation", CL_INVALID_BUFFER_SIZE,
       refused([&](cl_int* err) { return clCreateBuffer(ctx, 0, size_t(1) << 40, nullptr, err); })},
      {"clCreateBuffer two accesses", CL_INVALID_VALUE, refused([&](cl_int* err) {
         // The access flags exclude each other, so the pair is wrong although either alone would
         // be accepted.
         return clCreateBuffer(ctx, CL_MEM_READ_ONLY | CL_MEM_WRITE_ONLY, 64, nullptr, err);
       })},
      {"clCreateBuffer USE and ALLOC", CL_INVALID_VALUE, refused([&](cl_int* err) {
         // Size and host pointer are valid here. The conflict is between using the caller's memory
         // and asking the platform to allocate its own.
         return clCreateBuffer(ctx, CL_MEM_USE_HOST_PTR | CL_MEM_ALLOC_HOST_PTR, 64, host, err);
       })},
      {"clCreateBuffer USE without pointer", CL_INVALID_HOST_PTR,
       refused([&](cl_int* err) { return clCreateBuffer(ctx, CL_MEM_USE_HOST_PTR, 64, nullptr, err); })},
      {"clCreateBuffer pointer without USE or COPY", CL_INVALID_HOST_PTR,
       refused([&](cl_int* err) { return clCreateBuffer(ctx, 0, 64, host, err); })},
      {"clCreateBuffer on a queue handle", CL_INVALID_CONTEXT,
       refused([&](cl_int* err) { return clCreateBuffer(reinterpret_cast<cl_context>(q), 0, 64, nullptr, err); })},
      {"clCreateSubBuffer misaligned", CL_MISALIGNED_SUB_BUFFER_OFFSET,
       refused([&](cl_int* err) { return clCreateSubBuffer(buf, 0, CL_BUFFER_CREATE_TYPE_REGION, &misaligned, err); })},
      {"clCreateSubBuffer outside", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateSubBuffer(buf, 0, CL_BUFFER_CREATE_TYPE_REGION, &outside, err); })},
      {"clCreateSubBuffer empty", CL_INVALID_BUFFER_SIZE,
       refused([&](cl_int* err) { return clCreateSubBuffer(buf, 0, CL_BUFFER_CREATE_TYPE_REGION, &empty, err); })},
      {"clCreateSubBuffer of an image", CL_INVALID_MEM_OBJECT,
       refused([&](cl_int* err) { return clCreateSubBuffer(img, 0, CL_BUFFER_CREATE_TYPE_REGION, &empty, err); })},
      {"clCreateSubBuffer host read of host write-only", CL_INVALID_VALUE, refused([&](cl_int* err) {
         // The region covers the whole 64-byte parent and is valid. The refusal comes from the
         // flag, which asks for host writes on a parent that allows the host only to read.
         cl_buffer_region r = {0, 64};
         return clCreateSubBuffer(host_read_only, CL_MEM_HOST_WRITE_ONLY, CL_BUFFER_CREATE_TYPE_REGION, &r, err);
       })},
      {"clCreateImage no format", CL_INVALID_IMAGE_FORMAT_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, nullptr, &d2, nullptr, err); })},
      {"clCreateImage unknown order", CL_INVALID_IMAGE_FORMAT_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, &bad_order, &d2, nullptr, err); })},
      {"clCreateImage unsupported format", CL_IMAGE_FORMAT_NOT_SUPPORTED,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, &unsupported, &d2, nullptr, err); })},
      {"clCreateImage no descriptor", CL_INVALID_IMAGE_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, &rgba8, nullptr, nullptr, err); })},
      {"clCreateImage mipmapped", CL_INVALID_IMAGE_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, &rgba8, &mipmapped, nullptr, err); })},
      {"clCreateImage pitch without host memory", CL_INVALID_IMAGE_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, 0, &rgba8, &pitched, nullptr, err); })},
      {"clCreateImage row pitch too small", CL_INVALID_IMAGE_DESCRIPTOR,
       refused([&](cl_int* err) { return clCreateImage(ctx, CL_MEM_USE_HOST_PTR, &rgba8, &small_pitch, host, err); })},
      {"clCreateImage DEPTH in 3D", CL_IMAGE_FORMAT_NOT_SUPPORTED, refused([&](cl_int* err) {
         // Depth with float is a real format, so the expected error is the one for an unsupported
         // format and not the one for a bad descriptor. The image has two valid slices to keep its
         // size out of question.
         cl_image_format depth = {CL_DEPTH, CL_FLOAT};
         cl_image_desc d3 = d2;
         d3.image_type = CL_MEM_OBJECT_IMAGE3D;
         d3.image_depth = 2;
         return clCreateImage(ctx, 0, &depth, &d3, nullptr, err);
       })},
      {"clCreateImage 1D buffer without a buffer", CL_INVALID_IMAGE_DESCRIPTOR, refused([&](cl_int* err) {
         // Zero initialisation leaves the buffer member NULL, which is the mistake under test.
         cl_image_desc d = {};
         d.image_type = CL_MEM_OBJECT_IMAGE1D_BUFFER;
         d.image_width = 16;
         return clCreateImage(ctx, 0, &rgba8, &d, nullptr, err);
       })},
      {"clCreateImage 1D buffer larger than the buffer", CL_INVALID_IMAGE_SIZE, refused([&](cl_int* err) {
         cl_image_desc d = {};
         d.image_type = CL_MEM_OBJECT_IMAGE1D_BUFFER;
         // 257 pixels of 4 bytes need 1028 bytes, one pixel more than the 1024-byte buffer holds;
         // 256 would fit exactly.
         d.image_width = 257;
         d.buffer = buf;
         return clCreateImage(ctx, 0, &rgba8, &d, nullptr, err);
       })},
      {"clCreateImage 2D of width 0 from a buffer", CL_INVALID_IMAGE_SIZE, refused([&](cl_int* err) {
         cl_image_desc d = d2;
         // The height of 8 and the buffer remain valid, so the empty width must be caught instead
         // of being treated as an image that needs no memory.
         d.image_width = 0;
         d.buffer = buf;
         return clCreateImage(ctx, 0, &rgba8, &d, nullptr, err);
       })},
      {"clCreateImage 2D from buffer with a host pointer flag", CL_INVALID_VALUE, refused([&](cl_int* err) {
         cl_image_desc d = d2;
         // The 512 bytes of the image fit in the buffer, which leaves the flag as the reason: the
         // image uses the buffer's memory, so it can't ask for an allocation.
         d.buffer = buf;
         return clCreateImage(ctx, CL_MEM_ALLOC_HOST_PTR, &rgba8, &d, nullptr, err);
       })},
      {"clGetSupportedImageFormats unknown type", CL_INVALID_VALUE,
       [&] { return clGetSupportedImageFormats(ctx, 0, CL_MEM_OBJECT_BUFFER, 0, nullptr, nullptr); }},
      {"clGetImageInfo of a buffer", CL_INVALID_MEM_OBJECT,
       [&] { return clGetImageInfo(buf, CL_IMAGE_WIDTH, 0, nullptr, nullptr); }},
      {"clCreateSampler bad addressing", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateSampler(ctx, CL_TRUE, 0x7777, CL_FILTER_NEAREST, err); })},
      {"clCreateSampler bad normalised flag", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateSampler(ctx, 7, CL_ADDRESS_CLAMP, CL_FILTER_NEAREST, err); })},
      {"clCreateSamplerWithProperties unknown", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateSamplerWithProperties(ctx, bad_sampler, err); })},
      {"clEnqueueReadBuffer outside", CL_INVALID_VALUE,
       [&] { return clEnqueueReadBuffer(q, buf, CL_TRUE, 1000, 100, host, 0, nullptr, nullptr); }},
      {"clEnqueueReadBuffer NULL", CL_INVALID_VALUE,
       [&] { return clEnqueueReadBuffer(q, buf, CL_TRUE, 0, 4, nullptr, 0, nullptr, nullptr); }},
      {"clEnqueueReadBuffer wait list", CL_INVALID_EVENT_WAIT_LIST,
       [&] { return clEnqueueReadBuffer(q, buf, CL_TRUE, 0, 4, host, 1, nullptr, nullptr); }},
      {"clEnqueueReadBuffer of an image", CL_INVALID_MEM_OBJECT,
       [&] { return clEnqueueReadBuffer(q, img, CL_TRUE, 0, 4, host, 0, nullptr, nullptr); }},
      {"clEnqueueWriteBuffer host read-only", CL_INVALID_OPERATION,
       [&] { return clEnqueueWriteBuffer(q, host_read_only, CL_TRUE, 0, 4, host, 0, nullptr, nullptr); }},
      {"clEnqueueCopyBuffer overlap", CL_MEM_COPY_OVERLAP,
       [&] { return clEnqueueCopyBuffer(q, buf, buf, 0, 8, 16, 0, nullptr, nullptr); }},
      {"clEnqueueFillBuffer pattern size 3", CL_INVALID_VALUE,
       [&] { return clEnqueueFillBuffer(q, buf, host, 3, 0, 12, 0, nullptr, nullptr); }},
      {"clEnqueueFillBuffer unaligned offset", CL_INVALID_VALUE,
       [&] { return clEnqueueFillBuffer(q, buf, host, 4, 2, 8, 0, nullptr, nullptr); }},
      {"clEnqueueReadBufferRect outside", CL_INVALID_VALUE,
       [&] {
         // Seventeen rows with a pitch of 64 end at 16 * 64 + 64 = 1088 bytes, beyond the 1024 of
         // the buffer. Sixteen rows would fill it exactly.
         const size_t r[3] = {64, 17, 1};
         return clEnqueueReadBufferRect(q, buf, CL_TRUE, origin, origin, r, 64, 0, 64, 0, host, 0, nullptr, nullptr);
       }},
      {"clEnqueueWriteBufferRect origin whose offset overflows", CL_INVALID_VALUE,
       [&] {
         // With a slice pitch of 256 the offset is 2^60 * 2^8 = 2^68, which wraps to 0 in 64 bits.
         // A range check done on the wrapped product would take this for the start of the buffer
         // and accept it, so the multiplication itself has to be checked.
         const size_t far[3] = {0, 0, size_t(1) << 60}, r[3] = {4, 1, 1};
         return clEnqueueWriteBufferRect(q, buf, CL_TRUE, far, origin, r, 64, 256, 0, 0, host, 0, nullptr, nullptr);
       }},
      {"clEnqueueCopyBufferRect slice pitch whose product overflows", CL_INVALID_VALUE,
       [&] {
         // A slice pitch of 0 means the platform computes it as rows times row pitch. Here that is
         // 2^62 * 16 = 2^66, which also wraps to 0, so the derived pitch needs an overflow check
         // just as the given ones do.
         const size_t r[3] = {4, size_t(1) << 62, 1};
         return clEnqueueCopyBufferRect(q, buf, host_read_only, origin, origin, r, 16, 0, 16, 0, 0, nullptr, nullptr);
       }},
      {"clEnqueueMapBuffer invalidate with read", CL_INVALID_VALUE, refused([&](cl_int* err) {
         // The range of 4 bytes is valid. Invalidating says that the old contents are not wanted,
         // which contradicts mapping them for reading.
         return clEnqueueMapBuffer(q, buf, CL_TRUE, CL_MAP_READ | CL_MAP_WRITE_INVALIDATE_REGION, 0, 4, 0, nullptr,
                                   nullptr, err);
       })},
      {"clEnqueueMapBuffer write of host read-only", CL_INVALID_OPERATION, refused([&](cl_int* err) {
         // The same buffer could be mapped for reading; the write access is what its creation
         // flags forbid.
         return clEnqueueMapBuffer(q, host_read_only, CL_TRUE, CL_MAP_WRITE, 0, 4, 0, nullptr, nullptr, err);
       })},
      {"clEnqueueUnmapMemObject of a pointer never mapped", CL_INVALID_VALUE,
       [&] { return clEnqueueUnmapMemObject(q, buf, host, 0, nullptr, nullptr); }},
      {"clEnqueueReadImage region outside", CL_INVALID_VALUE,
       [&] { return clEnqueueReadImage(q, img, CL_TRUE, origin, too_far, 0, 0, host, 0, nullptr, nullptr); }},
      {"clEnqueueReadImage empty region", CL_INVALID_VALUE,
       [&] { return clEnqueueReadImage(q, img, CL_TRUE, origin, flat, 0, 0, host, 0, nullptr, nullptr); }},
      {"clEnqueueReadImage slice pitch of a 2D image", CL_INVALID_VALUE,
       [&] { return clEnqueueReadImage(q, img, CL_TRUE, origin, region, 0, 4096, host, 0, nullptr, nullptr); }},
      {"clEnqueueReadImage of a buffer", CL_INVALID_MEM_OBJECT,
       [&] { return clEnqueueReadImage(q, buf, CL_TRUE, origin, region, 0, 0, host, 0, nullptr, nullptr); }},
      {"clEnqueueCopyImage format mismatch", CL_IMAGE_FORMAT_MISMATCH,
       [&] { return clEnqueueCopyImage(q, img, other_format, origin, origin, region, 0, nullptr, nullptr); }},
      {"clEnqueueCopyImage overlap", CL_MEM_COPY_OVERLAP,
       [&] {
         // The source covers columns 0 to 7 and the destination 1 to 8, so they share columns 1 to
         // 7. Both lie within the 16-pixel width, which keeps the overlap as the sole cause.
         const size_t o2[3] = {1, 0, 0}, r2[3] = {8, 8, 1};
         return clEnqueueCopyImage(q, img, img, origin, o2, r2, 0, nullptr, nullptr);
       }},
      {"clEnqueueCopyImageToBuffer beyond the buffer", CL_INVALID_VALUE,
       [&] { return clEnqueueCopyImageToBuffer(q, img, buf, origin, region, 600, 0, nullptr, nullptr); }},
      {"clEnqueueFillImage no colour", CL_INVALID_VALUE,
       [&] { return clEnqueueFillImage(q, img, nullptr, origin, region, 0, nullptr, nullptr); }},
      {"clEnqueueMapImage without row pitch", CL_INVALID_VALUE, refused([&](cl_int* err) {
         // The first NULL after the region is the row pitch output, which is required because the
         // caller cannot walk the mapped rows without it. The second is the slice pitch, which a
         // 2D image may leave out.
         return clEnqueueMapImage(q, img, CL_TRUE, CL_MAP_READ, origin, region, nullptr, nullptr, 0, nullptr, nullptr,
                                  err);
       })},
      {"clWaitForEvents none", CL_INVALID_VALUE, [&] { return clWaitForEvents(0, nullptr); }},
      {"clSetUserEventStatus of a queue event", CL_INVALID_EVENT,
       [&] {
         // A marker gives a valid event that belongs to a command. Its status is set by the queue,
         // so the application must not be able to set it.
         cl_event marker = nullptr;
         clEnqueueMarkerWithWaitList(q, 0, nullptr, &marker);
         cl_int r = clSetUserEventStatus(marker, CL_COMPLETE);
         clReleaseEvent(marker);
         return r;
       }},
      {"clSetUserEventStatus positive", CL_INVALID_VALUE,
       [&] {
         cl_event u = clCreateUserEvent(ctx, nullptr);
         // CL_SUBMITTED is a positive status. A user event can be set to CL_COMPLETE, which is 0,
         // or to a negative error and to nothing else.
         cl_int r = clSetUserEventStatus(u, CL_SUBMITTED);
         // The refused call must have left the event unset, so it is completed here and not
         // released while still pending.
         clSetUserEventStatus(u, CL_COMPLETE);
         clReleaseEvent(u);
         return r;
       }},
      {"clSetUserEventStatus twice", CL_INVALID_OPERATION,
       [&] {
         cl_event u = clCreateUserEvent(ctx, nullptr);
         clSetUserEventStatus(u, CL_COMPLETE);
         // The status of a user event can be set once. Repeating even the same value is an error.
         cl_int r = clSetUserEventStatus(u, CL_COMPLETE);
         clReleaseEvent(u);
         return r;
       }},
      {"clSetEventCallback bad type", CL_INVALID_VALUE,
       [&] {
         cl_event u = clCreateUserEvent(ctx, nullptr);
         // A callback may be registered for submitted, running or complete. Queued is refused
         // because an event has that state from the start.
         cl_int r = clSetEventCallback(
             u, CL_QUEUED, [](cl_event, cl_int, void*) {}, nullptr);
         clSetUserEventStatus(u, CL_COMPLETE);
         clReleaseEvent(u);
         return r;
       }},
      {"clGetEventProfilingInfo of a user event", CL_PROFILING_INFO_NOT_AVAILABLE,
       [&] {
         cl_event u = clCreateUserEvent(ctx, nullptr);
         // Completed first, so that the missing profiling data comes from the kind of event and
         // not from unfinished work.
         clSetUserEventStatus(u, CL_COMPLETE);
         cl_ulong t = 0;
         cl_int r = clGetEventProfilingInfo(u, CL_PROFILING_COMMAND_END, sizeof t, &t, nullptr);
         clReleaseEvent(u);
         return r;
       }},
      {"clCreateProgramWithSource no strings", CL_INVALID_VALUE,
       refused([&](cl_int* err) { return clCreateProgramWithSource(ctx, 1, nullptr, nullptr, err); })},
      {"clBuildProgram an unknown option", CL_INVALID_BUILD_OPTIONS,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The first option is valid on purpose: the parser has to go through the whole string and
         // find the unknown one behind it.
         cl_int r = clBuildProgram(p, 0, nullptr, "-cl-std=CL1.2 -fno-such-option", nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clBuildProgram an OpenCL C version the device lacks", CL_INVALID_BUILD_OPTIONS,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The platform reports OpenCL 3.0, under which support for OpenCL C 2.0 is optional, so a
         // well-formed version can still be refused as an option.
         cl_int r = clBuildProgram(p, 0, nullptr, "-cl-std=CL2.0", nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clBuildProgram a source with an error", CL_BUILD_PROGRAM_FAILURE,
       [&] {
         // The use of an undeclared name passes the argument checks and fails in the compiler,
         // which separates a build failure from a bad call.
         const char* bad = "kernel void k() { undeclared = 1; }";
         cl_program p = clCreateProgramWithSource(ctx, 1, &bad, nullptr, nullptr);
         cl_int r = clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clBuildProgram user data without a callback", CL_INVALID_VALUE,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The address alone matters, since user data without a callback has no receiver and is
         // refused.
         int data = 0;
         cl_int r = clBuildProgram(p, 0, nullptr, nullptr, nullptr, &data);
         clReleaseProgram(p);
         return r;
       }},
      {"clBuildProgram with a kernel attached", CL_INVALID_OPERATION,
       [&] {
         cl_program p = built_program(ctx, src);
         // The kernel k refers to the built code, so the program must not be rebuilt while it
         // exists. Dropping this line would turn the second build into a success.
         cl_kernel k = clCreateKernel(p, "k", nullptr);
         cl_int r = clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseKernel(k);
         clReleaseProgram(p);
         return r;
       }},
      {"clGetProgramInfo kernel names unbuilt", CL_INVALID_PROGRAM_EXECUTABLE,
       [&] {
         // The program exists but has not been built, and kernel names are known only after a
         // build, so even asking for their size is an error.
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         size_t n = 0;
         cl_int r = clGetProgramInfo(p, CL_PROGRAM_KERNEL_NAMES, 0, nullptr, &n);
         clReleaseProgram(p);
         return r;
       }},
      {"clLinkProgram of a program never compiled", CL_INVALID_OPERATION, refused([&](cl_int* err) {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // Linking takes compiled programs, and this one has source only. It can be released
         // before the return because refused() looks at nothing but the result and the error code.
         cl_program linked = clLinkProgram(ctx, 0, nullptr, nullptr, 1, &p, nullptr, nullptr, err);
         clReleaseProgram(p);
         return linked;
       })},
      {"clCompileProgram headers without names", CL_INVALID_VALUE,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The program is passed as its own header, with a count of 1 but no array of include
         // names, so the two arrays do not match.
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 1, &p, nullptr, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram a header that is no program", CL_INVALID_VALUE,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // A real object of the wrong kind. The platform must tell the kinds of handle apart, as a
         // NULL check alone would let this through. The expected code is CL_INVALID_VALUE, not
         // CL_INVALID_PROGRAM, since the fault is in the header list.
         cl_program header = reinterpret_cast<cl_program>(buf);
         const char* name = "h.h";
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 1, &header, &name, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram a header name leaving the program", CL_COMPILE_PROGRAM_FAILURE,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The arguments are well formed, so the refusal is reported as a failed compile and not
         // as a bad value. A header name must not climb out of the set of names given to the call.
         const char* name = "../h.h";
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 1, &p, &name, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram an unknown option", CL_INVALID_COMPILER_OPTIONS,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // A valid option of the linker but not of the compiler, so the two option sets have to be
         // kept apart.
         cl_int r = clCompileProgram(p, 0, nullptr, "-create-library", 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram a source with an error", CL_COMPILE_PROGRAM_FAILURE,
       [&] {
         const char* bad = "kernel void k() { undeclared = 1; }";
         cl_program p = clCreateProgramWithSource(ctx, 1, &bad, nullptr, nullptr);
         // The same source as in the build case, but a separate compile has its own failure code.
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram user data without a callback", CL_INVALID_VALUE,
       [&] {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         int data = 0;
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, &data);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram with a kernel attached", CL_INVALID_OPERATION,
       [&] {
         cl_program p = built_program(ctx, src);
         cl_kernel k = clCreateKernel(p, "k", nullptr);
         // The rule for attached kernels holds for compiling as it does for building, since both
         // would replace the code that the kernel refers to.
         cl_int r = clCompileProgram(p, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseKernel(k);
         clReleaseProgram(p);
         return r;
       }},
      {"clCompileProgram a program of a binary", CL_INVALID_OPERATION,
       [&] {
         cl_program p = built_program(ctx, src);
         size_t n = 0;
         // The answer is an array with one size per device. One size_t is enough here because the
         // program has a single device, and the same assumption holds for the pointer below.
         clGetProgramInfo(p, CL_PROGRAM_BINARY_SIZES, sizeof n, &n, nullptr);
         std::vector<unsigned char> bytes(n);
         unsigned char* to = bytes.data();
         // This query takes an array of pointers and writes the binary through them, so the size
         // passed is that of one pointer and not of the bytes. The vector must already have the
         // size read above.
         clGetProgramInfo(p, CL_PROGRAM_BINARIES, sizeof to, &to, nullptr);
         const unsigned char* from = bytes.data();
         cl_program b = clCreateProgramWithBinary(ctx, 1, &dev, &n, &from, nullptr, nullptr);
         // A program made from a binary has no source to compile. Both programs are released
         // afterwards, the copy and the one it came from.
         cl_int r = clCompileProgram(b, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
         clReleaseProgram(b);
         clReleaseProgram(p);
         return r;
       }},
      {"clLinkProgram a NULL context", CL_INVALID_CONTEXT, refused([&](cl_int* err) {
         return clLinkProgram(nullptr, 0, nullptr, nullptr, 1, &compiled, nullptr, nullptr, err);
       })},
      {"clLinkProgram no programs", CL_INVALID_VALUE, refused([&](cl_int* err) {
         return clLinkProgram(ctx, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, err);
       })},
      {"clLinkProgram a count without programs", CL_INVALID_VALUE, refused([&](cl_int* err) {
         return clLinkProgram(ctx, 0, nullptr, nullptr, 1, nullptr, nullptr, nullptr, err);
       })},
      {"clLinkProgram devices without a count", CL_INVALID_VALUE, refused([&](cl_int* err) {
         return clLinkProgram(ctx, 0, &dev, nullptr, 1, &compiled, nullptr, nullptr, err);
       })},
      {"clLinkProgram a device that is no device", CL_INVALID_DEVICE, refused([&](cl_int* err) {
         // Passes a live memory object as a device, to check that the entries of the device list
         // are looked at for their kind before use.
         cl_device_id not_device = reinterpret_cast<cl_device_id>(buf);
         return clLinkProgram(ctx, 1, &not_device, nullptr, 1, &compiled, nullptr, nullptr, err);
       })},
      {"clLinkProgram a memory object as a program", CL_INVALID_PROGRAM, refused([&](cl_int* err) {
         // The same mix-up in the program list, where the expected code names the program.
         cl_program not_program = reinterpret_cast<cl_program>(buf);
         return clLinkProgram(ctx, 0, nullptr, nullptr, 1, &not_program, nullptr, nullptr, err);
       })},
      {"clLinkProgram user data without a callback", CL_INVALID_VALUE, refused([&](cl_int* err) {
         int data = 0;
         return clLinkProgram(ctx, 0, nullptr, nullptr, 1, &compiled, nullptr, &data, err);
       })},
      {"clLinkProgram an unknown option", CL_INVALID_LINKER_OPTIONS, refused([&](cl_int* err) {
         // A macro definition means something to the compiler only, so the linker must refuse it
         // and not ignore it.
         return clLinkProgram(ctx, 0, nullptr, "-DX=1", 1, &compiled, nullptr, nullptr, err);
       })},
      {"clLinkProgram -enable-link-options without -create-library", CL_INVALID_LINKER_OPTIONS,
       refused([&](cl_int* err) {
         // The option is a known one but has a meaning only when a library is being created, so
         // the options must be checked in combination.
         return clLinkProgram(ctx, 0, nullptr, "-enable-link-options", 1, &compiled, nullptr, nullptr, err);
       })},
      {"clLinkProgram an executable", CL_INVALID_OPERATION, refused([&](cl_int* err) {
         // A built program is already an executable, whereas linking expects compiled objects or
         // libraries.
         cl_program p = built_program(ctx, src);
         cl_program linked = clLinkProgram(ctx, 0, nullptr, nullptr, 1, &p, nullptr, nullptr, err);
         clReleaseProgram(p);
         return linked;
       })},
      {"clLinkProgram a program whose compile failed", CL_INVALID_OPERATION, refused([&](cl_int* err) {
         const char* bad = "kernel void k() { undeclared = 1; }";
         cl_program p = clCreateProgramWithSource(ctx, 1, &bad, nullptr, nullptr);
         // The result is ignored because the failure is wanted: the program is left in a
         // compiled-with-error state, which must not count as a compiled object.
         clCompileProgram(p, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
         cl_program linked = clLinkProgram(ctx, 0, nullptr, nullptr, 1, &p, nullptr, nullptr, err);
         clReleaseProgram(p);
         return linked;
       })},
      {"clLinkProgram a definition twice (the program comes back)", CL_LINK_PROGRAM_FAILURE,
       [&] {
         // Naming one object twice defines its kernel k twice. The arguments are valid, so the
         // error arises in the linker itself. In that case clLinkProgram returns a program that
         // carries the failure, which is why this case does not use refused() and releases what it
         // gets.
         cl_program twice[] = {compiled, compiled};
         cl_int r = CL_SUCCESS;
         cl_program linked = clLinkProgram(ctx, 0, nullptr, nullptr, 2, twice, nullptr, nullptr, &r);
         if (linked) clReleaseProgram(linked);
         // Without a program the case reports CL_SUCCESS and so fails, since the test demands both
         // the error and the returned program.
         return linked ? r : CL_SUCCESS;
       }},
      {"clCreateKernel of a compiled object", CL_INVALID_PROGRAM_EXECUTABLE,
       refused([&](cl_int* err) { return clCreateKernel(compiled, "k", err); })},
      {"clEnqueueNDRangeKernel another size than the required one", CL_INVALID_WORK_GROUP_SIZE,
       with_program(ctx, "kernel __attribute__((reqd_work_group_size(4, 1, 1))) void r(global int* b) { b[0] = 1; }",
                    [&](cl_kernel k) {
                      // The local size 2 divides 8 evenly and would suit a kernel without the
                      // attribute. It differs from the required 4, and that is the error.
                      size_t g = 8, l = 2;
                      // The argument is set so that the enqueue can't be refused for an unset
                      // argument instead. The two cases below do the same.
                      clSetKernelArg(k, 0, sizeof buf, &buf);
                      return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, &l, 0, nullptr, nullptr);
                    })},
      {"clEnqueueNDRangeKernel a range the required size does not divide", CL_INVALID_WORK_GROUP_SIZE,
       with_program(ctx, "kernel __attribute__((reqd_work_group_size(4, 1, 1))) void r(global int* b) { b[0] = 1; }",
                    [&](cl_kernel k) {
                      // No local size is passed, so the required 4 applies, and 6 leaves a
                      // remainder of 2.
                      size_t g = 6;
                      clSetKernelArg(k, 0, sizeof buf, &buf);
                      return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr);
                    })},
      {"clEnqueueNDRangeKernel a smaller last work-group in OpenCL C 1.2", CL_INVALID_WORK_GROUP_SIZE,
       with_program(ctx, "kernel void u(global int* b) { b[0] = 1; }",
                    [&](cl_kernel k) {
                      // 6 items in groups of 4 would leave a last group of 2. Smaller last groups
                      // came with OpenCL C 2.0, and this program is built without a version
                      // option.
                      size_t g = 6, l = 4;
                      clSetKernelArg(k, 0, sizeof buf, &buf);
                      return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, &l, 0, nullptr, nullptr);
                    })},
      {"clCreateKernel an unknown name", CL_INVALID_KERNEL_NAME, refused([&](cl_int* err) {
         // The program is built and does contain a kernel, so the name alone is at fault. An
         // unbuilt program would give a different code.
         cl_program p = built_program(ctx, src);
         cl_kernel k = clCreateKernel(p, "nope", err);
         clReleaseProgram(p);
         return k;
       })},
      {"clSetKernelArg a __local pointer with a value", CL_INVALID_ARG_VALUE,
       with_program(ctx, "kernel void l(local int* t) { t[0] = 1; }",
                    [](cl_kernel k) {
                      // A local pointer gets a size and a NULL value, because the memory belongs
                      // to the work-group and there is nothing to copy in.
                      cl_int v = 0;
                      return clSetKernelArg(k, 0, sizeof v, &v);
                    })},
      {"clSetKernelArg a __local pointer of size 0", CL_INVALID_ARG_SIZE,
       with_program(ctx, "kernel void l(local int* t) { t[0] = 1; }",
                    [](cl_kernel k) { return clSetKernelArg(k, 0, 0, nullptr); })},
      {"clCreateKernelsInProgram too small an array", CL_INVALID_VALUE,
       [&] {
         // Two kernels but room for one. The call must refuse instead of filling part of the
         // array, so there are no kernels to release afterwards.
         cl_program p = built_program(ctx, "kernel void a() {} kernel void b() {}");
         cl_kernel ks[1] = {};
         cl_int r = clCreateKernelsInProgram(p, 1, ks, nullptr);
         clReleaseProgram(p);
         return r;
       }},
      {"clSetKernelArg index out of range", CL_INVALID_ARG_INDEX,
       with_kernel(ctx,
                   [](cl_kernel k) {
                     // The helper's kernel has parameters 0 to 3, so 4 is the first index past the
                     // end.
                     cl_int v = 0;
                     return clSetKernelArg(k, 4, sizeof v, &v);
                   })},
      {"clSetKernelArg a scalar of the wrong size", CL_INVALID_ARG_SIZE,
       with_kernel(ctx,
                   [](cl_kernel k) {
                     // Two bytes for a four-byte int: the size has to match exactly and is not
                     // widened.
                     cl_short v = 0;
                     return clSetKernelArg(k, 1, sizeof v, &v);
                   })},
      {"clSetKernelArg a scalar without a value", CL_INVALID_ARG_VALUE,
       with_kernel(ctx, [](cl_kernel k) { return clSetKernelArg(k, 1, sizeof(cl_int), nullptr); })},
      {"clSetKernelArg a sampler handle for a buffer", CL_INVALID_MEM_OBJECT,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // A sampler handle has the size of a buffer handle, so the size check passes.
                     // Only a look at what the handle refers to can find the mistake.
                     cl_sampler sm = clCreateSampler(ctx, CL_TRUE, CL_ADDRESS_CLAMP, CL_FILTER_NEAREST, nullptr);
                     cl_int r = clSetKernelArg(k, 0, sizeof sm, &sm);
                     clReleaseSampler(sm);
                     return r;
                   })},
      {"clSetKernelArg a buffer for an image", CL_INVALID_MEM_OBJECT,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // A valid memory object, but the parameter needs an image, so knowing that
                     // the handle is a cl_mem is not enough.
                     cl_mem b = clCreateBuffer(ctx, 0, 64, nullptr, nullptr);
                     cl_int r = clSetKernelArg(k, 2, sizeof b, &b);
                     clReleaseMemObject(b);
                     return r;
                   })},
      {"clSetKernelArg a buffer for a sampler", CL_INVALID_SAMPLER,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // The error follows the type of the parameter and not that of the handle: a
                     // wrong handle for a sampler parameter gives CL_INVALID_SAMPLER, where a
                     // wrong one for a buffer gives CL_INVALID_MEM_OBJECT.
                     cl_mem b = clCreateBuffer(ctx, 0, 64, nullptr, nullptr);
                     cl_int r = clSetKernelArg(k, 3, sizeof b, &b);
                     clReleaseMemObject(b);
                     return r;
                   })},
      {"clSetKernelArg a buffer of the wrong size", CL_INVALID_ARG_SIZE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     cl_mem b = clCreateBuffer(ctx, 0, 64, nullptr, nullptr);
                     // One byte less than a handle, with a valid buffer behind it, so the size
                     // must be checked before the value is read.
                     cl_int r = clSetKernelArg(k, 0, sizeof b - 1, &b);
                     clReleaseMemObject(b);
                     return r;
                   })},
      {"clGetKernelArgInfo index out of range", CL_INVALID_ARG_INDEX,
       with_kernel(ctx,
                   [](cl_kernel k) {
                     char name[16];
                     return clGetKernelArgInfo(k, 4, CL_KERNEL_ARG_NAME, sizeof name, name, nullptr);
                   })},
      {"clGetKernelWorkGroupInfo global size of a kernel", CL_INVALID_VALUE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // This query is meant for built-in kernels and custom devices. The output is
                     // large enough, so the ordinary kernel is the reason for the refusal.
                     size_t g[3];
                     return clGetKernelWorkGroupInfo(k, dev, CL_KERNEL_GLOBAL_WORK_SIZE, sizeof g, g, nullptr);
                   })},
      {"clEnqueueNDRangeKernel arguments unset", CL_INVALID_KERNEL_ARGS,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // The range is valid and none of the four arguments is set, which makes this
                     // the reference for the cases below.
                     size_t g = 4;
                     return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, nullptr, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel work dimension 4", CL_INVALID_WORK_DIMENSION,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // From here to the offset case the kernel's arguments are unset as well, yet
                     // another error is expected. The dimensions, sizes and offset must therefore
                     // be checked before the arguments; the other order would give
                     // CL_INVALID_KERNEL_ARGS in each of these cases.
                     size_t g[4] = {1, 1, 1, 1};
                     return clEnqueueNDRangeKernel(q, k, 4, nullptr, g, nullptr, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel no global size", CL_INVALID_VALUE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     return clEnqueueNDRangeKernel(q, k, 1, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel too large a work-group", CL_INVALID_WORK_GROUP_SIZE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // The local sizes divide the global ones, 2048 / 512 and 64 / 4, and neither
                     // is too large by itself. Their product of 2048 work-items is what exceeds
                     // the group limit.
                     size_t g[2] = {2048, 64}, l[2] = {512, 4};
                     return clEnqueueNDRangeKernel(q, k, 2, nullptr, g, l, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel a local size of 0", CL_INVALID_WORK_GROUP_SIZE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // Has to be caught before the test whether the local size divides the range,
                     // which would otherwise divide by zero.
                     size_t g = 16, l = 0;
                     return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, &l, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel a work-item size beyond the device's", CL_INVALID_WORK_ITEM_SIZE,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // A single dimension of 2048 goes beyond the limit per dimension, which has
                     // its own error code. The product is as large as in the two-dimensional case
                     // above, so the limit per dimension must be checked before the one for the
                     // whole group.
                     size_t g = 4096, l = 2048;
                     return clEnqueueNDRangeKernel(q, k, 1, nullptr, &g, &l, 0, nullptr, nullptr);
                   })},
      {"clEnqueueNDRangeKernel an offset past the range", CL_INVALID_GLOBAL_OFFSET,
       with_kernel(ctx,
                   [&](cl_kernel k) {
                     // Adding the 16 work-items to this offset passes the largest size_t: the sum
                     // wraps round to 11. A check on the plain sum would see a small number, so
                     // the overflow must be tested for.
                     size_t g = 16, o = SIZE_MAX - 4;
                     return clEnqueueNDRangeKernel(q, k, 1, &o, &g, nullptr, 0, nullptr, nullptr);
                   })},
      {"clEnqueueTask a NULL kernel", CL_INVALID_KERNEL,
       [&] { return clEnqueueTask(q, nullptr, 0, nullptr, nullptr); }},
      {"clCreateKernel of an unbuilt program", CL_INVALID_PROGRAM_EXECUTABLE, refused([&](cl_int* err) {
         cl_program p = clCreateProgramWithSource(ctx, 1, &src, nullptr, nullptr);
         // The name is right, but there is no executable to look it up in, so the state of the
         // program is reported and not the name.
         cl_kernel k = clCreateKernel(p, "k", err);
         clReleaseProgram(p);
         return k;
       })},
      {"clCreateProgramWithBinary not bitcode", CL_INVALID_BINARY, refused([&](cl_int* err) {
         // The source text stands in as a binary: readable bytes with a correct length that do not
         // form a program. The status output is given too, so that path runs as well.
         const unsigned char* bin = reinterpret_cast<const unsigned char*>(src);
         size_t len = std::strlen(src);
         cl_int status = CL_SUCCESS;
         return clCreateProgramWithBinary(ctx, 1, &dev, &len, &bin, &status, err);
       })},
      {"clReleaseMemObject of a sampler handle", CL_INVALID_MEM_OBJECT,
       [&] {
         cl_sampler sm = clCreateSampler(ctx, CL_TRUE, CL_ADDRESS_CLAMP, CL_FILTER_NEAREST, nullptr);
         // A release through the wrong function must leave the sampler's reference alone.
         // Otherwise the proper release on the next line would act on an object already gone.
         cl_int r = clReleaseMemObject(reinterpret_cast<cl_mem>(sm));
         clReleaseSampler(sm);
         return r;
       }},
  };
  // EXPECT keeps the loop going after a failed case, so one run reports the whole table. The cases
  // run in table order on the same objects.
  for (const BadCase& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // Must come after the loop, since the link cases refer to this program.
  clReleaseProgram(compiled);
}

// ---- Reference counts and callbacks -----------------------------------------------

TEST_F(Api, ReferenceCountsAndDestructorCallbacksInReverseOrder) {
  cl_int e = CL_SUCCESS;
  cl_mem b = clCreateBuffer(s.context, 0, 64, nullptr, &e);
  ASSERT_EQ(e, CL_SUCCESS);
  // Asks the platform anew at each use. The zero start value makes a failed query show as a wrong
  // count.
  auto count = [&] {
    cl_uint n = 0;
    clGetMemObjectInfo(b, CL_MEM_REFERENCE_COUNT, sizeof n, &n, nullptr);
    return n;
  };
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(clRetainMemObject(b), CL_SUCCESS);
  EXPECT_EQ(count(), 2u);
  // A sub-buffer holds its buffer without showing in the count.
  cl_buffer_region r = {0, 32};
  cl_mem sub = clCreateSubBuffer(b, 0, CL_BUFFER_CREATE_TYPE_REGION, &r, &e);
  EXPECT_EQ(count(), 2u);
  // The callbacks write into this vector through the user pointer, so it has to outlive the
  // buffer.
  std::vector<int> order;
  // The two callbacks differ in the number they append. The one that appends 0 is registered first
  // and the one that appends 1 second; since the last registered runs first, the expected order is
  // 1, 0.
  auto note = [](cl_mem, void* data) { static_cast<std::vector<int>*>(data)->push_back(0); };
  auto note_first = [](cl_mem, void* data) { static_cast<std::vector<int>*>(data)->push_back(1); };
  clSetMemObjectDestructorCallback(b, note, &order);
  clSetMemObjectDestructorCallback(b, note_first, &order);
  // Two releases match the creation and the retain above, which brings the application's count to
  // zero.
  clReleaseMemObject(b);
  clReleaseMemObject(b);
  EXPECT_TRUE(order.empty());  // the sub-buffer still holds it
  // Released by the application, held by the sub-buffer: no longer a handle.
  EXPECT_EQ(clReleaseMemObject(b), CL_INVALID_MEM_OBJECT);
  EXPECT_EQ(clGetMemObjectInfo(b, CL_MEM_SIZE, 0, nullptr, nullptr), CL_INVALID_MEM_OBJECT);
  // Dropping the sub-buffer drops the last hold on the parent, which is destroyed within this
  // call. The order is checked directly afterwards, so the callbacks must have run by the time the
  // release returns.
  clReleaseMemObject(sub);
  EXPECT_EQ(order, (std::vector<int>{1, 0}));
}

// Shows that a queue and a sampler keep their context alive after the application has released it.
// The destructor callback sets a flag, which has to be clear after the context's own release and
// set after the last dependent object has gone.
TEST(IcdContext, TheContextDestructorRunsWhenTheLastObjectGoes) {
  cl_platform_id p = texelcall_platform();
  cl_device_id d = first_device(p);
  ASSERT_NE(d, nullptr);
  cl_int e = CL_SUCCESS;
  cl_context c = clCreateContextFromType(nullptr, CL_DEVICE_TYPE_CPU, nullptr, nullptr, &e);
  ASSERT_EQ(e, CL_SUCCESS);
  // Lives on the stack and is written by the callback, so the context must be gone before the test
  // returns.
  bool destroyed = false;
  clSetContextDestructorCallback(
      c, [](cl_context, void* flag) { *static_cast<bool*>(flag) = true; }, &destroyed);
  cl_command_queue q = clCreateCommandQueueWithProperties(c, d, nullptr, &e);
  cl_sampler smp = clCreateSampler(c, CL_FALSE, CL_ADDRESS_REPEAT, CL_FILTER_LINEAR, &e);
  EXPECT_EQ(e, CL_SUCCESS);  // allowed; its reads are undefined
  // This gives up the only reference the application has. From here the handle must not be used
  // again, though the context itself lives on through the queue and the sampler.
  clReleaseContext(c);
  EXPECT_FALSE(destroyed);
  clReleaseSampler(smp);
  // The last object holding the context. The flag is read on the next line without waiting, so the
  // destructor has to run inside this release.
  clReleaseCommandQueue(q);
  EXPECT_TRUE(destroyed);
}

// ---- Events -----------------------------------------------------------------------

TEST_F(Api, CommandsWaitForAUserEventAndRunInOrder) {
  cl_int e = CL_SUCCESS;
  Mem b(clCreateBuffer(s.context, 0, 16, nullptr, &e));
  // An event that completes when the test says so, which keeps the commands behind it pending for
  // as long as the checks need.
  cl_event gate = clCreateUserEvent(s.context, &e);
  const uint32_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
  // The non-blocking commands use these host arrays after the enqueue has returned, so the arrays
  // must stay valid until the read has completed.
  cl_event written = nullptr, read = nullptr;
  uint32_t out[4] = {};
  // Non-blocking is essential: a blocking write would wait for the gate, which this same thread
  // opens further down, and would not return.
  ASSERT_EQ(clEnqueueWriteBuffer(s.queue, b, CL_FALSE, 0, 16, first, 1, &gate, &written), CL_SUCCESS);
  // In order: this one waits for the gated write.
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, b, CL_FALSE, 0, 16, out, 0, nullptr, &read), CL_SUCCESS);
  // Filled by the callback. Having it empty before the gate opens and holding one entry afterwards
  // shows that the callback ran once, at the right time.
  std::vector<cl_int> seen;
  clSetEventCallback(
      read, CL_COMPLETE, [](cl_event, cl_int st, void* v) { static_cast<std::vector<cl_int>*>(v)->push_back(st); },
      &seen);
  // Starts at 0, which is CL_COMPLETE, so a query that writes nothing can't pass for CL_QUEUED.
  cl_int status = 0;
  clGetEventInfo(written, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status, &status, nullptr);
  EXPECT_EQ(status, CL_QUEUED);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(out[0], 0u);
  // Opens the gate: the write may now run, and the read follows it because the queue is in order.
  ASSERT_EQ(clSetUserEventStatus(gate, CL_COMPLETE), CL_SUCCESS);
  // Waiting for the read is enough, since it comes after the write. The check of the seen vector
  // below also relies on the callback having run by the time this call returns.
  ASSERT_EQ(clWaitForEvents(1, &read), CL_SUCCESS);
  EXPECT_EQ(std::memcmp(out, first, 16), 0);
  EXPECT_EQ(seen, std::vector<cl_int>{CL_COMPLETE});
  // Profiling times are ordered.
  cl_ulong t[4];
  // In the order in which a command passes through these states, so the times read into t must not
  // decrease. The session's queue has to be created with profiling for these queries to succeed.
  const cl_profiling_info which[4] = {CL_PROFILING_COMMAND_QUEUED, CL_PROFILING_COMMAND_SUBMIT,
                                      CL_PROFILING_COMMAND_START, CL_PROFILING_COMMAND_END};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(clGetEventProfilingInfo(written, which[i], 8, &t[i], nullptr), CL_SUCCESS);
  EXPECT_LE(t[0], t[1]);
  EXPECT_LE(t[1], t[2]);
  EXPECT_LE(t[2], t[3]);
  // Uses values that differ from the first write, so the read back proves that the queue still
  // works after the gated commands and that the buffer was overwritten.
  ASSERT_EQ(clEnqueueWriteBuffer(s.queue, b, CL_TRUE, 0, 16, second, 0, nullptr, nullptr), CL_SUCCESS);
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, 16, out, 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(std::memcmp(out, second, 16), 0);
  for (cl_event ev : {gate, written, read}) clReleaseEvent(ev);
}

TEST_F(Api, AFailedUserEventFailsTheCommandsWaitingForIt) {
  cl_int e = CL_SUCCESS;
  Mem b(clCreateBuffer(s.context, 0, 16, nullptr, &e));
  cl_event gate = clCreateUserEvent(s.context, &e);
  // The same array is the source of the write and the target of the later read, so its nines must
  // survive both.
  uint32_t data[4] = {9, 9, 9, 9};
  cl_event written = nullptr;
  ASSERT_EQ(clEnqueueWriteBuffer(s.queue, b, CL_FALSE, 0, 16, data, 1, &gate, &written), CL_SUCCESS);
  // A negative status marks the event as failed. The value itself is arbitrary, and the waiting
  // command reports the wait list error instead of passing it on.
  ASSERT_EQ(clSetUserEventStatus(gate, -1234), CL_SUCCESS);
  // The wait must return although the command did not run: a failed dependency ends the event and
  // does not leave it pending.
  EXPECT_EQ(clWaitForEvents(1, &written), CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST);
  cl_int status = 0;
  clGetEventInfo(written, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status, &status, nullptr);
  EXPECT_EQ(status, CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST);
  // A wait list with an event that has already failed is treated in the same way. Being a blocking
  // call, this one can return the failure directly.
  EXPECT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, 16, data, 1, &gate, nullptr),
            CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST);
  EXPECT_EQ(data[0], 9u);  // the write did not run, nor the read
  // The queue itself is not damaged by the failed commands, and finishing it does not repeat their
  // errors.
  EXPECT_EQ(clFinish(s.queue), CL_SUCCESS);
  clReleaseEvent(written);
  clReleaseEvent(gate);
}

// Releasing a queue does not wait for its commands: one still waiting for
// a user event runs when the event completes.
TEST_F(Api, AReleasedQueuesWaitingCommandStillRuns) {
  cl_int e = CL_SUCCESS;
  // A queue of its own, so that it can be released while the session's queue is kept for the final
  // read.
  cl_command_queue q = clCreateCommandQueue(s.context, s.device, 0, &e);
  Mem b(clCreateBuffer(s.context, 0, 4, nullptr, &e));
  cl_event gate = clCreateUserEvent(s.context, &e), filled = nullptr;
  const uint32_t v = 0xC0FFEEu;
  // The fill waits for the gate, so it is certain to be pending when its queue is released on the
  // next line.
  ASSERT_EQ(clEnqueueFillBuffer(q, b, &v, 4, 0, 4, 1, &gate, &filled), CL_SUCCESS);
  // Drops the application's last reference. The platform has to keep what the pending fill needs
  // until it has run, and this call must return without waiting, as the gate is still closed.
  ASSERT_EQ(clReleaseCommandQueue(q), CL_SUCCESS);
  ASSERT_EQ(clSetUserEventStatus(gate, CL_COMPLETE), CL_SUCCESS);
  // Needed before the read below, which goes through another queue: two queues have no order
  // between them unless events give them one.
  ASSERT_EQ(clWaitForEvents(1, &filled), CL_SUCCESS);
  uint32_t out = 0;
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, 4, &out, 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(out, v);
  clReleaseEvent(filled);
  clReleaseEvent(gate);
}

TEST_F(Api, ProfilingNeedsTheQueueProperty) {
  cl_int e = CL_SUCCESS;
  // Created with no properties, hence without profiling, unlike the session's queue.
  cl_command_queue plain = clCreateCommandQueue(s.context, s.device, 0, &e);
  cl_event marker = nullptr;
  ASSERT_EQ(clEnqueueMarkerWithWaitList(plain, 0, nullptr, &marker), CL_SUCCESS);
  // The marker has completed before it is queried, so the missing times can be blamed on the queue
  // property alone.
  clWaitForEvents(1, &marker);
  cl_ulong t = 0;
  EXPECT_EQ(clGetEventProfilingInfo(marker, CL_PROFILING_COMMAND_START, 8, &t, nullptr),
            CL_PROFILING_INFO_NOT_AVAILABLE);
  clReleaseEvent(marker);
  clReleaseCommandQueue(plain);
}

// ---- Buffers ----------------------------------------------------------------------

TEST_F(Api, BufferWritesReadsCopiesFillsAndRects) {
  cl_int e = CL_SUCCESS;
  std::vector<unsigned char> in(4096), out(4096);
  // Counts up from 3 and wraps at 256, so in[i] is (i + 3) % 256; in[100], for example, is 103.
  // The offsets used below can be checked by hand against this.
  std::iota(in.begin(), in.end(), static_cast<unsigned char>(3));
  Mem a(clCreateBuffer(s.context, CL_MEM_COPY_HOST_PTR, in.size(), in.data(), &e));
  Mem b(clCreateBuffer(s.context, CL_MEM_ALLOC_HOST_PTR, in.size(), nullptr, &e));
  // Moves bytes 100 to 1099 of a to bytes 200 to 1199 of b. The differing offsets make a mix-up of
  // source and destination visible.
  ASSERT_EQ(clEnqueueCopyBuffer(s.queue, a, b, 100, 200, 1000, 0, nullptr, nullptr), CL_SUCCESS);
  const uint32_t pattern = 0xA1B2C3D4u;
  // Bytes 2048 to 2111, which lie beyond the copied range, so the two results can be checked
  // separately. The queue runs in order, and the blocking read below waits for both commands.
  ASSERT_EQ(clEnqueueFillBuffer(s.queue, b, &pattern, 4, 2048, 64, 0, nullptr, nullptr), CL_SUCCESS);
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, out.size(), out.data(), 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(std::memcmp(out.data() + 200, in.data() + 100, 1000), 0);
  for (size_t i = 2048; i < 2048 + 64; i += 4) EXPECT_EQ(std::memcmp(out.data() + i, &pattern, 4), 0) << i;
  // A 3 x 4 x 2 box at (5, 1, 1) of a buffer with rows of 32 and slices of
  // 256 bytes, into host memory with rows of 8 and slices of 40.
  const size_t bo[3] = {5, 1, 1}, ho[3] = {1, 0, 0}, region[3] = {3, 4, 2};
  // Prefilled so that stray writes can be seen. The last byte of the box is at 1 * 40 + 3 * 8 + 2
  // + 1 = 67, inside the 80 bytes.
  std::vector<unsigned char> box(80, 0xEE);
  ASSERT_EQ(
      clEnqueueReadBufferRect(s.queue, a, CL_TRUE, bo, ho, region, 32, 256, 8, 40, box.data(), 0, nullptr, nullptr),
      CL_SUCCESS);
  // Both sides are addressed with their own pitches. For x = y = z = 0 it compares box[1] with
  // in[293], which is (293 + 3) % 256 = 40.
  for (size_t z = 0; z < 2; ++z)
    for (size_t y = 0; y < 4; ++y)
      for (size_t x = 0; x < 3; ++x)
        EXPECT_EQ(box[z * 40 + y * 8 + x + 1], in[(z + 1) * 256 + (y + 1) * 32 + x + 5]) << x << y << z;
  // The byte before the host origin must keep its fill value, which shows that the origin was
  // honoured.
  EXPECT_EQ(box[0], 0xEE);
  // Puts the box back at the same place, but into b. There the earlier copy had left data shifted
  // by 100 bytes, so byte 293 held in[193] = 196 and must now hold in[293] = 40.
  ASSERT_EQ(
      clEnqueueWriteBufferRect(s.queue, b, CL_TRUE, bo, ho, region, 32, 256, 8, 40, box.data(), 0, nullptr, nullptr),
      CL_SUCCESS);
  ASSERT_EQ(clEnqueueReadBuffer(s.queue, b, CL_TRUE, 0, out.size(), out.data(), 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(out[256 + 32 + 5], in[256 + 32 + 5]);
  // The opposite corner of the box, at slice 2, row 4 and byte 7. With the first corner this
  // checks both ends of the region.
  EXPECT_EQ(out[2 * 256 + 4 * 32 + 7], in[2 * 256 + 4 * 32 + 7]);
}

// Checks that a buffer made over the caller's memory works in that memory and not in a copy.
// Commands on a sub-buffer must show up in the host array, and the pointers for the sub-buffer and
// for a mapping must point into it.
TEST_F(Api, UseHostPtrBuffersAndSubBuffersShareMemoryAndMapInPlace) {
  cl_int e = CL_SUCCESS;
  // The alignment covers the largest OpenCL C vector types, which take 128 bytes, so the platform
  // has no reason to move the data elsewhere. The zeros are what the fill is checked against.
  alignas(128) unsigned char host[1024] = {};
  Mem b(clCreateBuffer(s.context, CL_MEM_USE_HOST_PTR, sizeof host, host, &e));
  ASSERT_EQ(e, CL_SUCCESS);
  // Bytes 256 to 383 of the host array. The offset is a multiple of 128, which satisfies the
  // alignment that a sub-buffer's origin needs.
  cl_buffer_region r = {256, 128};
  Mem sub(clCreateSubBuffer(b, CL_MEM_READ_ONLY, CL_BUFFER_CREATE_TYPE_REGION, &r, &e));
  ASSERT_EQ(e, CL_SUCCESS);
  void* hp = nullptr;
  clGetMemObjectInfo(sub, CL_MEM_HOST_PTR, sizeof hp, &hp, nullptr);
  EXPECT_EQ(hp, host + 256);
  cl_mem_flags flags = 0;
  clGetMemObjectInfo(sub, CL_MEM_FLAGS, sizeof flags, &flags, nullptr);
  // The access flag is the sub-buffer's own, while the host pointer flag is inherited from the
  // parent, so the query must return both.
  EXPECT_EQ(flags, cl_mem_flags(CL_MEM_READ_ONLY | CL_MEM_USE_HOST_PTR));
  const unsigned char v = 0x5A;
  // Allowed although the sub-buffer is read-only, because that flag restricts kernels and not
  // commands from the host.
  ASSERT_EQ(clEnqueueFillBuffer(s.queue, sub, &v, 1, 0, 128, 0, nullptr, nullptr), CL_SUCCESS);
  // The fill is not blocking, so the host array may be examined only after this.
  ASSERT_EQ(clFinish(s.queue), CL_SUCCESS);
  // The bytes on either side of both edges: 255 and 384 must stay zero, 256 and 383 must be
  // filled, so an offset or length wrong by one is noticed.
  EXPECT_EQ(host[255], 0);
  EXPECT_EQ(host[256], 0x5A);
  EXPECT_EQ(host[383], 0x5A);
  EXPECT_EQ(host[384], 0);
  // The mapping has to return the caller's own address, 16 bytes in, without a temporary copy.
  void* p = clEnqueueMapBuffer(s.queue, b, CL_TRUE, CL_MAP_WRITE, 16, 32, 0, nullptr, nullptr, &e);
  EXPECT_EQ(p, host + 16);
  cl_uint maps = 0;
  clGetMemObjectInfo(b, CL_MEM_MAP_COUNT, sizeof maps, &maps, nullptr);
  EXPECT_EQ(maps, 1u);
  EXPECT_EQ(clEnqueueUnmapMemObject(s.queue, b, p, 0, nullptr, nullptr), CL_SUCCESS);
  // The mapping is given up when the first unmap is enqueued, not when it has run. The second call
  // therefore finds no such mapping, even if the first is still waiting in the queue.
  EXPECT_EQ(clEnqueueUnmapMemObject(s.queue, b, p, 0, nullptr, nullptr), CL_INVALID_VALUE);
  EXPECT_EQ(clFinish(s.queue), CL_SUCCESS);
}

}  // namespace
