// Programs made of several: compiled objects with embedded headers,
// libraries and links, their binaries and build records; what kernels
// declare of their work-groups; what the device reports and kernels see;
// the context's notify callback.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#include "icd_test.h"

using namespace tc_icd_test;

namespace {

// Messages the context's notify callback received.
struct Messages {
  // Guards `lines`: OpenCL may call the callback from a thread of its own.
  std::mutex mutex;
  std::vector<std::string> lines;
  // The context passes its user data back as `self`, which is how a static function finds its
  // object. The text is copied, so nothing depends on the caller's buffer afterwards.
  static void CL_CALLBACK add(const char* line, const void*, size_t, void* self) {
    auto* m = static_cast<Messages*>(self);
    std::lock_guard<std::mutex> lock(m->mutex);
    m->lines.emplace_back(line);
  }
  // Whether a line received so far contains `part`. Lines are not cleared during a test, so a
  // check proves something new only if its text cannot be in an earlier message.
  bool any(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
  }
};

// A context and queue on the platform's first device for each test, with the helpers that make,
// query and run programs. Helpers that return a cl_program hand its reference to the caller, which
// releases it. They check with EXPECT, since gtest's ASSERT macros cannot be used in functions
// that return a value.
class Programs : public ::testing::Test {
 protected:
  // Members are initialised in order of declaration, so `platform` has to stand before `device`,
  // which is looked up from it.
  cl_platform_id platform = texelcall_platform();
  cl_device_id device = first_device(platform);
  // Its address is the context's user data, so it has to outlive the context; TearDown releases
  // the context before the members are destroyed.
  Messages messages;
  cl_context context = nullptr;
  cl_command_queue queue = nullptr;

  void SetUp() override {
    ASSERT_NE(device, nullptr);
    cl_int e;
    context = clCreateContext(nullptr, 1, &device, &Messages::add, &messages, &e);
    ASSERT_EQ(e, CL_SUCCESS);
    queue = clCreateCommandQueueWithProperties(context, device, nullptr, &e);
    ASSERT_EQ(e, CL_SUCCESS);
  }
  // gtest runs this even when an ASSERT in SetUp failed, hence the null checks.
  void TearDown() override {
    if (queue) clReleaseCommandQueue(queue);
    if (context) clReleaseContext(context);
  }

  // The null lengths argument means the text ends at its NUL.
  cl_program source(const char* text) { return clCreateProgramWithSource(context, 1, &text, nullptr, nullptr); }
  // Compiles without linking, for every device of the context (an empty device list). The program
  // comes back even if the compile failed, and the failure shows its log.
  cl_program compiled(const char* text, const char* options = nullptr) {
    cl_program p = source(text);
    EXPECT_EQ(clCompileProgram(p, 0, nullptr, options, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS)
        << build_string(p, CL_PROGRAM_BUILD_LOG);
    return p;
  }
  // A string of the build record, by a query for its size and one for its bytes. The size counts
  // the closing NUL, which is cut off: "-DSHIFT=100" is reported as 12 bytes and returned as 11
  // characters. A size of 0 gives the empty string.
  std::string build_string(cl_program p, cl_program_build_info what) {
    size_t n = 0;
    clGetProgramBuildInfo(p, device, what, 0, nullptr, &n);
    std::string out(n, '\0');
    clGetProgramBuildInfo(p, device, what, n, out.data(), nullptr);
    return out.substr(0, n ? n - 1 : 0);
  }
  // A build record entry of fixed size. T has to be the exact type OpenCL gives for `what`, since
  // its size is passed as the room for the answer.
  template <class T>
  T build_value(cl_program p, cl_program_build_info what) {
    T v{};
    EXPECT_EQ(clGetProgramBuildInfo(p, device, what, sizeof v, &v, nullptr), CL_SUCCESS);
    return v;
  }
  // The program's binary for the one device. CL_PROGRAM_BINARIES fills an array of pointers, one
  // per device, with memory the caller provides; with a single device that array is the variable
  // `to`, so its size is that of one pointer.
  std::string binary(cl_program p) {
    size_t n = 0;
    EXPECT_EQ(clGetProgramInfo(p, CL_PROGRAM_BINARY_SIZES, sizeof n, &n, nullptr), CL_SUCCESS);
    std::string bytes(n, '\0');
    unsigned char* to = reinterpret_cast<unsigned char*>(bytes.data());
    EXPECT_EQ(clGetProgramInfo(p, CL_PROGRAM_BINARIES, sizeof to, &to, nullptr), CL_SUCCESS);
    return bytes;
  }
  // A program from bytes that `binary` returned. It still has to be built or linked before it has
  // kernels.
  cl_program from_binary(const std::string& bytes) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // Both start at 1, which is not CL_SUCCESS (0), so a result the call does not write fails the
    // checks.
    cl_int status = 1, e = 1;
    cl_program p = clCreateProgramWithBinary(context, 1, &device, &n, &b, &status, &e);
    EXPECT_EQ(e, CL_SUCCESS);
    EXPECT_EQ(status, CL_SUCCESS);
    return p;
  }
  // Runs kernel `name` of the executable `p` over `n` ints of one buffer
  // (global size n, local size `local` or none); the buffer after.
  std::vector<cl_int> run(cl_program p, const char* name, size_t n, const size_t* local = nullptr) {
    cl_int e;
    cl_kernel k = clCreateKernel(p, name, &e);
    EXPECT_EQ(e, CL_SUCCESS) << name;
    // The empty vector differs from every expected result, so the caller's comparison fails too.
    if (!k) return {};
    // Starts at -1, so an element the kernel did not write stands out in the result.
    std::vector<cl_int> out(n, -1);
    cl_mem b = clCreateBuffer(context, CL_MEM_COPY_HOST_PTR, n * sizeof(cl_int), out.data(), &e);
    clSetKernelArg(k, 0, sizeof b, &b);
    EXPECT_EQ(clEnqueueNDRangeKernel(queue, k, 1, nullptr, &n, local, 0, nullptr, nullptr), CL_SUCCESS);
    // A blocking read: the kernel has finished and `out` is filled before the buffer and kernel
    // are released.
    clEnqueueReadBuffer(queue, b, CL_TRUE, 0, n * sizeof(cl_int), out.data(), 0, nullptr, nullptr);
    clReleaseMemObject(b);
    clReleaseKernel(k);
    return out;
  }
};

// The kernel calls a function of another program, declared in a header that
// only clCompileProgram's embedded headers hold; the function calls one of a
// third program's.
const char* const kMain =
    "#include \"helpers/twice.h\"\n"
    "kernel void use(global int* out) { int i = get_global_id(0); out[i] = twice(i) + SHIFT; }\n";
// A declaration alone, so the object compiled from kMain keeps an open call to `twice` that the
// link has to resolve.
const char* const kHeader = "int twice(int x);\n";
// The 1 that add_one adds is taken off again, so twice(x) is 2x only if both functions are linked.
// For i = 3 the kernel gives add_one(6) - 1 + 100 = 106.
const char* const kTwice = "int add_one(int x);\nint twice(int x) { return add_one(2 * x) - 1; }\n";
const char* const kAddOne = "int add_one(int x) { return x + 1; }\n";

// Takes one kernel through each stage: compile, library, executable, and then each stage's binary
// back into a program. All the executables have to give the same eight numbers.
TEST_F(Programs, CompiledProgramsAndLibrariesLinkAndTheirBinariesComeBack) {
  cl_program header = source(kHeader);
  const char* name = "helpers/twice.h";
  cl_program main = source(kMain);
  // The name has to match the path in the #include exactly. The header program is only a holder of
  // source and is never compiled itself.
  ASSERT_EQ(clCompileProgram(main, 1, &device, "-DSHIFT=100", 1, &header, &name, nullptr, nullptr), CL_SUCCESS)
      << build_string(main, CL_PROGRAM_BUILD_LOG);
  EXPECT_EQ(build_value<cl_build_status>(main, CL_PROGRAM_BUILD_STATUS), CL_BUILD_SUCCESS);
  EXPECT_EQ(build_value<cl_program_binary_type>(main, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_COMPILED_OBJECT);
  EXPECT_EQ(build_string(main, CL_PROGRAM_BUILD_OPTIONS), "-DSHIFT=100");
  // A compiled object has no kernels yet.
  cl_int e;
  // Both this and the kernel count have to fail with CL_INVALID_PROGRAM_EXECUTABLE: `use` is in
  // the object, but it cannot run until it is linked.
  EXPECT_EQ(clCreateKernel(main, "use", &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_PROGRAM_EXECUTABLE);
  size_t count = 0;
  EXPECT_EQ(clGetProgramInfo(main, CL_PROGRAM_NUM_KERNELS, sizeof count, &count, nullptr),
            CL_INVALID_PROGRAM_EXECUTABLE);

  cl_program twice = compiled(kTwice), add_one = compiled(kAddOne);
  cl_program parts[] = {twice, add_one};
  // The library resolves the call from `twice` to `add_one` within itself. -enable-link-options is
  // valid only along with -create-library, and it lets a later link apply options such as the
  // -cl-fast-relaxed-math used below.
  cl_program library =
      clLinkProgram(context, 0, nullptr, "-create-library -enable-link-options", 2, parts, nullptr, nullptr, &e);
  ASSERT_EQ(e, CL_SUCCESS) << build_string(library, CL_PROGRAM_BUILD_LOG);
  EXPECT_EQ(build_value<cl_program_binary_type>(library, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_LIBRARY);
  EXPECT_EQ(build_string(library, CL_PROGRAM_BUILD_OPTIONS), "-create-library -enable-link-options");

  // The notify callback gets the linked program once the link is done.
  struct Done {
    cl_program program = nullptr;
    static void CL_CALLBACK call(cl_program p, void* self) { static_cast<Done*>(self)->program = p; }
  } done;
  cl_program inputs[] = {main, library};
  cl_program exe = clLinkProgram(context, 1, &device, "-cl-fast-relaxed-math", 2, inputs, &Done::call, &done, &e);
  ASSERT_EQ(e, CL_SUCCESS) << build_string(exe, CL_PROGRAM_BUILD_LOG);
  // Read without waiting, so this also requires the callback to have run before clLinkProgram
  // returned.
  EXPECT_EQ(done.program, exe);
  EXPECT_EQ(build_value<cl_program_binary_type>(exe, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_EXECUTABLE);
  EXPECT_EQ(build_value<cl_build_status>(exe, CL_PROGRAM_BUILD_STATUS), CL_BUILD_SUCCESS);
  char names[32] = {};
  EXPECT_EQ(clGetProgramInfo(exe, CL_PROGRAM_KERNEL_NAMES, sizeof names, names, nullptr), CL_SUCCESS);
  // Only kernels are listed; the linked functions `twice` and `add_one` are not.
  EXPECT_STREQ(names, "use");
  // 2i + 100 for i from 0 to 7, the 100 coming from -DSHIFT given at compile time.
  const std::vector<cl_int> expected = {100, 102, 104, 106, 108, 110, 112, 114};
  EXPECT_EQ(run(exe, "use", 8), expected);

  // Each stage's binary comes back as that stage: the compiled object and
  // the library link again, the executable builds.
  cl_program main_again = from_binary(binary(main)), library_again = from_binary(binary(library));
  EXPECT_EQ(build_value<cl_program_binary_type>(main_again, CL_PROGRAM_BINARY_TYPE),
            CL_PROGRAM_BINARY_TYPE_COMPILED_OBJECT);
  EXPECT_EQ(build_value<cl_program_binary_type>(library_again, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_LIBRARY);
  cl_program again[] = {main_again, library_again};
  // No options this time, and both inputs come from binaries, so the stages have to survive the
  // round trip with their open calls and definitions intact.
  cl_program exe_again = clLinkProgram(context, 0, nullptr, nullptr, 2, again, nullptr, nullptr, &e);
  ASSERT_EQ(e, CL_SUCCESS) << build_string(exe_again, CL_PROGRAM_BUILD_LOG);
  EXPECT_EQ(run(exe_again, "use", 8), expected);
  // The binary type is known as soon as the program is made, but clBuildProgram is still needed
  // before kernels can be created from it.
  cl_program exe_binary = from_binary(binary(exe));
  EXPECT_EQ(build_value<cl_program_binary_type>(exe_binary, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_EXECUTABLE);
  ASSERT_EQ(clBuildProgram(exe_binary, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(run(exe_binary, "use", 8), expected);
  // A compiled object given as a binary also builds alone (it needs nothing).
  cl_program seven = compiled("kernel void k(global int* o) { o[get_global_id(0)] = 7; }");
  cl_program alone = from_binary(binary(seven));
  ASSERT_EQ(clBuildProgram(alone, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS)
      << build_string(alone, CL_PROGRAM_BUILD_LOG);
  EXPECT_EQ(run(alone, "k", 2), (std::vector<cl_int>{7, 7}));

  for (cl_program p :
       {header, main, twice, add_one, library, exe, main_again, library_again, exe_again, exe_binary, seven, alone})
    clReleaseProgram(p);
}

// Each case compiles its sources one by one, which has to succeed, so that the fault appears only
// when they are linked. The link has to report it in three places: the error code, the log of the
// program it returns and the context's callback.
TEST_F(Programs, FailedLinksGiveTheProgramWithItsLog) {
  struct Case {
    const char* what;
    std::vector<const char*> sources;
    const char* options;
    const char* log;  // a part of the log
  };
  // The last two cases look for different names after "defines: ", so the message of one cannot
  // satisfy the callback check of the other.
  const Case cases[] = {
      {"a function defined twice", {kAddOne, kAddOne}, nullptr, "add_one"},
      {"a kernel defined twice",
       {"kernel void k(global int* o) { o[0] = 1; }", "kernel void k(global int* o) { o[0] = 2; }"},
       nullptr,
       "'k'"},
      {"a call nothing defines", {kTwice}, nullptr, "none of its programs defines: add_one"},
      {"a call nothing defines, in a kernel",
       {"int f(int);\nkernel void k(global int* o) { o[0] = f(1); }"},
       nullptr,
       "defines: f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<cl_program> inputs;
    for (const char* s : c.sources) inputs.push_back(compiled(s));
    cl_int e = CL_SUCCESS;
    cl_program p =
        clLinkProgram(context, 0, nullptr, c.options, cl_uint(inputs.size()), inputs.data(), nullptr, nullptr, &e);
    EXPECT_EQ(e, CL_LINK_PROGRAM_FAILURE);
    // Fatal, because the queries below need the program: a failed link still returns one, to carry
    // the log.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(build_value<cl_build_status>(p, CL_PROGRAM_BUILD_STATUS), CL_BUILD_ERROR);
    EXPECT_EQ(build_value<cl_program_binary_type>(p, CL_PROGRAM_BINARY_TYPE), CL_PROGRAM_BINARY_TYPE_NONE);
    EXPECT_NE(build_string(p, CL_PROGRAM_BUILD_LOG).find(c.log), std::string::npos)
        << build_string(p, CL_PROGRAM_BUILD_LOG);
    // Two of the cases have no kernel `k` at all, yet the error is the same: the lack of an
    // executable is reported before the name is looked up.
    EXPECT_EQ(clCreateKernel(p, "k", &e), nullptr);
    EXPECT_EQ(e, CL_INVALID_PROGRAM_EXECUTABLE);
    EXPECT_TRUE(messages.any(c.log));
    clReleaseProgram(p);
    for (cl_program i : inputs) clReleaseProgram(i);
  }
  // A build is an executable too: a call nothing defines fails it.
  cl_program built = source("int f(int);\nkernel void k(global int* o) { o[0] = f(1); }");
  // clBuildProgram compiles and links in one step, so the open call makes the build itself fail,
  // with the same wording in its log.
  EXPECT_EQ(clBuildProgram(built, 0, nullptr, nullptr, nullptr, nullptr), CL_BUILD_PROGRAM_FAILURE);
  EXPECT_NE(build_string(built, CL_PROGRAM_BUILD_LOG).find("defines: f"), std::string::npos)
      << build_string(built, CL_PROGRAM_BUILD_LOG);
  clReleaseProgram(built);
  // A library may leave calls for the executable to resolve.
  cl_program twice = compiled(kTwice);
  cl_int e;
  // The same source failed as an executable in the third case above; with -create-library the open
  // call to `add_one` is allowed.
  cl_program library = clLinkProgram(context, 0, nullptr, "-create-library", 1, &twice, nullptr, nullptr, &e);
  EXPECT_EQ(e, CL_SUCCESS) << build_string(library, CL_PROGRAM_BUILD_LOG);
  clReleaseProgram(library);
  clReleaseProgram(twice);
}

TEST_F(Programs, KernelAttributesAndWorkGroupQueries) {
  // Three kernels: one with a required size, one with a type hint and __local memory, and one with
  // no attributes. `required` writes its local sizes as 10 * x + y, so a work-group of 8 x 2
  // leaves 82 in each element.
  const char* src =
      "kernel __attribute__((reqd_work_group_size(8, 2, 1))) __attribute__((work_group_size_hint(4, 1, 1)))\n"
      "__attribute__((vec_type_hint(uint4)))\n"
      "void required(global int* out) {\n"
      "  out[get_global_id(1) * get_global_size(0) + get_global_id(0)] = get_local_size(0) * 10 + get_local_size(1);\n"
      "}\n"
      "kernel __attribute__((vec_type_hint(half8))) void hinted(global int* out, local float* scratch) {\n"
      "  local float4 tile[16];\n"
      "  tile[get_local_id(0)] = (float4)(1.0f); scratch[0] = tile[0].x; out[0] = (int)scratch[0];\n"
      "}\n"
      "kernel void plain(global int* out) { out[get_global_id(0)] = get_local_size(0); }\n";
  cl_program p = source(src);
  ASSERT_EQ(clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS)
      << build_string(p, CL_PROGRAM_BUILD_LOG);
  cl_int e;
  cl_kernel required = clCreateKernel(p, "required", &e), hinted = clCreateKernel(p, "hinted", &e),
            plain = clCreateKernel(p, "plain", &e);
  auto attributes = [](cl_kernel k) {
    char text[256] = {};
    EXPECT_EQ(clGetKernelInfo(k, CL_KERNEL_ATTRIBUTES, sizeof text, text, nullptr), CL_SUCCESS);
    return std::string(text);
  };
  // The attributes come back as one string, separated by spaces, in the order of the source but
  // without the spaces inside the brackets.
  EXPECT_EQ(attributes(required), "reqd_work_group_size(8,2,1) work_group_size_hint(4,1,1) vec_type_hint(uint4)");
  EXPECT_EQ(attributes(hinted), "vec_type_hint(half8)");
  EXPECT_EQ(attributes(plain), "");
  // The 9s are neither a required size nor the zeros that mean none, so they show whether the
  // query wrote its answer.
  size_t sizes[3] = {9, 9, 9}, largest = 0;
  EXPECT_EQ(clGetKernelWorkGroupInfo(required, device, CL_KERNEL_COMPILE_WORK_GROUP_SIZE, sizeof sizes, sizes, nullptr),
            CL_SUCCESS);
  EXPECT_EQ(std::vector<size_t>(sizes, sizes + 3), (std::vector<size_t>{8, 2, 1}));
  clGetKernelWorkGroupInfo(required, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof largest, &largest, nullptr);
  // A required size fixes the largest work-group at its product, 8 * 2 * 1 = 16; a kernel without
  // one gets the device's limit, as checked below.
  EXPECT_EQ(largest, 16u);
  clGetKernelWorkGroupInfo(plain, device, CL_KERNEL_COMPILE_WORK_GROUP_SIZE, sizeof sizes, sizes, nullptr);
  EXPECT_EQ(std::vector<size_t>(sizes, sizes + 3), (std::vector<size_t>{0, 0, 0}));
  size_t device_largest = 0;
  clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof device_largest, &device_largest, nullptr);
  clGetKernelWorkGroupInfo(plain, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof largest, &largest, nullptr);
  EXPECT_EQ(largest, device_largest);

  // __local memory: the 256 bytes of the variable, then each parameter's
  // size at 128-byte alignment once it is set.
  cl_ulong local = 1;
  clGetKernelWorkGroupInfo(hinted, device, CL_KERNEL_LOCAL_MEM_SIZE, sizeof local, &local, nullptr);
  // `tile` is 16 float4 of 16 bytes each. The `scratch` parameter has no size yet and adds
  // nothing.
  EXPECT_EQ(local, 256u);
  // A __local argument is given as a size with a null value. 256 is already a multiple of 128, so
  // the 100 bytes start right there, and the end is not rounded up: 256 + 100 = 356.
  clSetKernelArg(hinted, 1, 100, nullptr);
  clGetKernelWorkGroupInfo(hinted, device, CL_KERNEL_LOCAL_MEM_SIZE, sizeof local, &local, nullptr);
  EXPECT_EQ(local, 356u);
  clGetKernelWorkGroupInfo(plain, device, CL_KERNEL_LOCAL_MEM_SIZE, sizeof local, &local, nullptr);
  EXPECT_EQ(local, 0u);

  // With no local size the required one is used; another is refused, as is
  // a range it does not divide (OpenCL C 1.2: work-groups are uniform).
  cl_mem b = clCreateBuffer(context, 0, 64 * sizeof(cl_int), nullptr, &e);
  clSetKernelArg(required, 0, sizeof b, &b);
  // `global` is 16 x 4 = 64 work-items, one for each int of the buffer, in four groups of 8 x 2.
  // `uneven` fails because 8 does not divide 12, and `other` has 16 work-items like the required
  // size but in the wrong shape. With two dimensions only the first two entries of `same` are
  // read.
  const size_t global[2] = {16, 4}, uneven[2] = {12, 4}, same[3] = {8, 2, 1}, other[2] = {4, 4};
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, required, 2, nullptr, global, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  std::vector<cl_int> out(64, 0);
  clEnqueueReadBuffer(queue, b, CL_TRUE, 0, 64 * sizeof(cl_int), out.data(), 0, nullptr, nullptr);
  // All 64 elements are 82 only if the launch without a local size really ran groups of 8 x 2.
  EXPECT_EQ(std::count(out.begin(), out.end(), 82), 64);
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, required, 2, nullptr, global, same, 0, nullptr, nullptr), CL_SUCCESS);
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, required, 2, nullptr, global, other, 0, nullptr, nullptr),
            CL_INVALID_WORK_GROUP_SIZE);
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, required, 2, nullptr, uneven, nullptr, 0, nullptr, nullptr),
            CL_INVALID_WORK_GROUP_SIZE);
  // 8 divides the 16 of the first dimension, but a missing second dimension counts as size 1,
  // which a group 2 high cannot divide.
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, required, 1, nullptr, global, nullptr, 0, nullptr, nullptr),
            CL_INVALID_WORK_GROUP_SIZE)
      << "a 1D range of an (8, 2, 1) kernel";
  clFinish(queue);
  clReleaseMemObject(b);
  for (cl_kernel k : {required, hinted, plain}) clReleaseKernel(k);
  clReleaseProgram(p);
}

// Whether the last work-group may be smaller: OpenCL C 2.0 and later
// programs, unless built with -cl-uniform-work-group-size.
TEST_F(Programs, UniformWorkGroupsWhereTheProgramRequiresThem) {
  const char* src = "kernel void k(global int* out) { out[get_global_id(0)] = get_local_size(0); }";
  struct Case {
    const char* options;
    cl_int expected;
  };
  // With no -cl-std the rule is that of OpenCL C 1.x, which wants uniform groups; only the third
  // case lets the last group be smaller.
  for (const Case& c : {Case{"", CL_INVALID_WORK_GROUP_SIZE}, Case{"-cl-std=CL1.1", CL_INVALID_WORK_GROUP_SIZE},
                        Case{"-cl-std=CL3.0", CL_SUCCESS},
                        Case{"-cl-std=CL3.0 -cl-uniform-work-group-size", CL_INVALID_WORK_GROUP_SIZE}}) {
    SCOPED_TRACE(c.options);
    cl_program p = source(src);
    ASSERT_EQ(clBuildProgram(p, 0, nullptr, c.options, nullptr, nullptr), CL_SUCCESS);
    cl_int e;
    cl_kernel k = clCreateKernel(p, "k", &e);
    cl_mem b = clCreateBuffer(context, 0, 10 * sizeof(cl_int), nullptr, &e);
    clSetKernelArg(k, 0, sizeof b, &b);
    // 10 work-items in groups of 4 leave a last group of 2, while 8 divide evenly and have to be
    // accepted whatever the options.
    const size_t global = 10, local = 4, even = 8;
    EXPECT_EQ(clEnqueueNDRangeKernel(queue, k, 1, nullptr, &global, &local, 0, nullptr, nullptr), c.expected);
    EXPECT_EQ(clEnqueueNDRangeKernel(queue, k, 1, nullptr, &even, &local, 0, nullptr, nullptr), CL_SUCCESS);
    if (c.expected == CL_SUCCESS) {
      std::vector<cl_int> out(10);
      clEnqueueNDRangeKernel(queue, k, 1, nullptr, &global, &local, 0, nullptr, nullptr);
      clEnqueueReadBuffer(queue, b, CL_TRUE, 0, sizeof(cl_int) * 10, out.data(), 0, nullptr, nullptr);
      // get_local_size gives the size of the group a work-item is really in: two full groups
      // report 4 and the two work-items left over report 2.
      EXPECT_EQ(out, (std::vector<cl_int>{4, 4, 4, 4, 4, 4, 4, 4, 2, 2}));
    }
    clFinish(queue);
    clReleaseMemObject(b);
    clReleaseKernel(k);
    clReleaseProgram(p);
  }
}

// Every name clang-14 can define for a kernel, extension or feature: a
// kernel sees those the device reports and no other.
const char* const kKernelMacros[] = {"cl_khr_fp16",
                                     "cl_khr_fp64",
                                     "cl_khr_byte_addressable_store",
                                     "cl_khr_3d_image_writes",
                                     "cl_khr_depth_images",
                                     "cl_khr_srgb_image_writes",
                                     "cl_khr_global_int32_base_atomics",
                                     "cl_khr_global_int32_extended_atomics",
                                     "cl_khr_local_int32_base_atomics",
                                     "cl_khr_local_int32_extended_atomics",
                                     "cl_khr_int64_base_atomics",
                                     "cl_khr_int64_extended_atomics",
                                     "cl_khr_subgroups",
                                     "cl_khr_mipmap_image",
                                     "cl_khr_mipmap_image_writes",
                                     "cl_khr_gl_msaa_sharing",
                                     "__opencl_c_images",
                                     "__opencl_c_read_write_images",
                                     "__opencl_c_3d_image_writes",
                                     "__opencl_c_int64",
                                     "__opencl_c_fp64",
                                     "__opencl_c_generic_address_space",
                                     "__opencl_c_pipes",
                                     "__opencl_c_device_enqueue",
                                     "__opencl_c_program_scope_global_variables",
                                     "__opencl_c_subgroups",
                                     "__opencl_c_atomic_order_acq_rel",
                                     "__opencl_c_atomic_order_seq_cst",
                                     "__opencl_c_atomic_scope_device",
                                     "__opencl_c_atomic_scope_all_devices",
                                     "__opencl_c_work_group_collective_functions"};
// Extensions of the host API alone: no kernel macro.
const char* const kHostOnly[] = {"cl_khr_icd", "cl_khr_extended_versioning", "cl_khr_image2d_from_buffer"};

// Compares what the device reports with what a kernel can see, in both directions, by letting the
// preprocessor do the checking. Then checks that the other device queries on the same abilities
// agree with the feature list.
TEST_F(Programs, KernelsSeeExactlyTheReportedExtensionsAndFeatures) {
  // The names in a list of cl_name_version, without their versions. The first call gives the size
  // in bytes, hence the division.
  auto listed = [&](cl_device_info what) {
    size_t n = 0;
    clGetDeviceInfo(device, what, 0, nullptr, &n);
    std::vector<cl_name_version> v(n / sizeof(cl_name_version));
    clGetDeviceInfo(device, what, n, v.data(), nullptr);
    std::set<std::string> names;
    for (const cl_name_version& x : v) names.insert(x.name);
    return names;
  };
  const std::set<std::string> extensions = listed(CL_DEVICE_EXTENSIONS_WITH_VERSION);
  const std::set<std::string> features = listed(CL_DEVICE_OPENCL_C_FEATURES);
  // The extension string and the versioned list agree.
  std::set<std::string> from_string;
  {
    char text[2048] = {};
    clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, sizeof text, text, nullptr);
    std::istringstream words(text);
    for (std::string w; words >> w;) from_string.insert(w);
  }
  // Compared as sets, so neither the order nor a repeated name matters.
  EXPECT_EQ(from_string, extensions);
  for (const char* must : {"cl_khr_fp16", "cl_khr_local_int32_base_atomics", "cl_khr_local_int32_extended_atomics",
                           "cl_khr_int64_base_atomics", "cl_khr_byte_addressable_store"})
    EXPECT_EQ(extensions.count(must), 1u) << must;
  for (const char* never : {"cl_khr_fp64", "cl_khr_subgroups"}) EXPECT_EQ(extensions.count(never), 0u) << never;
  for (const char* never : {"__opencl_c_fp64", "__opencl_c_pipes", "__opencl_c_device_enqueue",
                            "__opencl_c_program_scope_global_variables"})
    EXPECT_EQ(features.count(never), 0u) << never;
  // A newly reported extension has to be put in one of the two lists, or this fails. That keeps
  // the kernel test below complete, as it tries only the names in kKernelMacros.
  for (const std::string& e : extensions) {
    const bool known = std::count(std::begin(kKernelMacros), std::end(kKernelMacros), e) +
                       std::count(std::begin(kHostOnly), std::end(kHostOnly), e);
    EXPECT_TRUE(known) << e << ": add it to the kernel macros or the host-only extensions";
  }
  // A feature always has a macro, so there is no host-only list to fall back on.
  for (const std::string& f : features)
    EXPECT_EQ(std::count(std::begin(kKernelMacros), std::end(kKernelMacros), f), 1) << f;

  // OpenCL C 1.2 kernels see the extensions; 3.0 kernels the features too.
  for (const char* std : {"-cl-std=CL1.2", "-cl-std=CL3.0"}) {
    SCOPED_TRACE(std);
    const bool three = std::strcmp(std, "-cl-std=CL3.0") == 0;
    // The source holds one check per macro, each of which stops the compile if report and macro
    // disagree. For cl_khr_fp16, which has to be reported, it is an #ifndef around an #error; for
    // cl_khr_fp64, which must not be, an #ifdef.
    std::string src;
    for (const char* m : kKernelMacros) {
      // 11 is the length of "__opencl_c_"; the prefix decides which of the two reported sets is
      // consulted.
      const bool feature = std::strncmp(m, "__opencl_c_", 11) == 0;
      if (feature && !three) continue;  // 1.2 has no feature macros (clang defines __opencl_c_int64 anyway)
      const bool reported = (feature ? features : extensions).count(m) == 1;
      src += std::string(reported ? "#ifndef " : "#ifdef ") + m + "\n#error " + m +
             (reported ? " is reported and not defined\n" : " is defined and not reported\n") + "#endif\n";
    }
    src += "kernel void k(global int* o) { o[0] = 1; }\n";
    cl_program p = source(src.c_str());
    // Success means that no #error was reached; otherwise the log names each macro that disagrees.
    EXPECT_EQ(clBuildProgram(p, 0, nullptr, std, nullptr, nullptr), CL_SUCCESS)
        << build_string(p, CL_PROGRAM_BUILD_LOG);
    clReleaseProgram(p);
  }

  // The atomic capabilities are the atomics features'.
  cl_device_atomic_capabilities memory = 0, fence = 0;
  clGetDeviceInfo(device, CL_DEVICE_ATOMIC_MEMORY_CAPABILITIES, sizeof memory, &memory, nullptr);
  clGetDeviceInfo(device, CL_DEVICE_ATOMIC_FENCE_CAPABILITIES, sizeof fence, &fence, nullptr);
  const std::pair<const char*, cl_device_atomic_capabilities> atomics[] = {
      {"__opencl_c_atomic_order_acq_rel", CL_DEVICE_ATOMIC_ORDER_ACQ_REL},
      {"__opencl_c_atomic_order_seq_cst", CL_DEVICE_ATOMIC_ORDER_SEQ_CST},
      {"__opencl_c_atomic_scope_device", CL_DEVICE_ATOMIC_SCOPE_DEVICE},
      {"__opencl_c_atomic_scope_all_devices", CL_DEVICE_ATOMIC_SCOPE_ALL_DEVICES}};
  for (const auto& [name, bit] : atomics) {
    // The comparison is between two truths, so a capability without its feature fails just as a
    // feature without its capability does. The memory and fence masks are each held to it.
    EXPECT_EQ((memory & bit) != 0, features.count(name) == 1) << name;
    EXPECT_EQ((fence & bit) != 0, features.count(name) == 1) << name;
  }
  // Relaxed order has no feature macro among those above, so it is checked alone.
  EXPECT_TRUE(memory & CL_DEVICE_ATOMIC_ORDER_RELAXED);
  cl_bool generic = CL_FALSE, collective = CL_FALSE;
  clGetDeviceInfo(device, CL_DEVICE_GENERIC_ADDRESS_SPACE_SUPPORT, sizeof generic, &generic, nullptr);
  clGetDeviceInfo(device, CL_DEVICE_WORK_GROUP_COLLECTIVE_FUNCTIONS_SUPPORT, sizeof collective, &collective, nullptr);
  EXPECT_EQ(generic == CL_TRUE, features.count("__opencl_c_generic_address_space") == 1);
  EXPECT_EQ(collective == CL_TRUE, features.count("__opencl_c_work_group_collective_functions") == 1);
  cl_uint half_width = 0;
  cl_device_fp_config half_config = 0;
  clGetDeviceInfo(device, CL_DEVICE_PREFERRED_VECTOR_WIDTH_HALF, sizeof half_width, &half_width, nullptr);
  clGetDeviceInfo(device, CL_DEVICE_HALF_FP_CONFIG, sizeof half_config, &half_config, nullptr);
  EXPECT_NE(half_width, 0u);
  EXPECT_TRUE(half_config & CL_FP_ROUND_TO_NEAREST);

  // The OpenCL C versions: 1.0 to 1.2 and 3.0; 2.0 is refused with the reason.
  const std::set<std::string> versions = listed(CL_DEVICE_OPENCL_C_ALL_VERSIONS);
  // Each entry of this list has the same name, so the set shrinks to one; the versions are told
  // apart by their numbers, read again below.
  EXPECT_EQ(versions, std::set<std::string>{"OpenCL C"});
  size_t n = 0;
  clGetDeviceInfo(device, CL_DEVICE_OPENCL_C_ALL_VERSIONS, 0, nullptr, &n);
  std::vector<cl_name_version> all(n / sizeof(cl_name_version));
  clGetDeviceInfo(device, CL_DEVICE_OPENCL_C_ALL_VERSIONS, n, all.data(), nullptr);
  std::vector<cl_version> numbers;
  for (const cl_name_version& v : all) numbers.push_back(v.version);
  // Compared as a vector, so the order from oldest to newest is required as well.
  EXPECT_EQ(numbers, (std::vector<cl_version>{CL_MAKE_VERSION(1, 0, 0), CL_MAKE_VERSION(1, 1, 0),
                                              CL_MAKE_VERSION(1, 2, 0), CL_MAKE_VERSION(3, 0, 0)}));
  cl_program p = source("kernel void k() {}");
  // An unsupported version counts as a bad option, not as a failed compile. The program still gets
  // a log with the reason, and the callback hears of it.
  EXPECT_EQ(clBuildProgram(p, 0, nullptr, "-cl-std=CL2.0", nullptr, nullptr), CL_INVALID_BUILD_OPTIONS);
  EXPECT_NE(build_string(p, CL_PROGRAM_BUILD_LOG).find("2.0 requires pipes"), std::string::npos);
  EXPECT_TRUE(messages.any("-cl-std=CL2.0"));
  clReleaseProgram(p);
}

// What the reported extensions and features promise, run: half arithmetic,
// __local atomics (1.x names), 64-bit atomics, generic pointers to each
// address space and the 2.0 atomics through them; double is refused.
TEST_F(Programs, ReportedExtensionsAndFeaturesWork) {
  // Run by one group of four. The first barrier puts the zeroing of `count` before the increments,
  // the second puts all of them before the read, so out[0] is 4. Work-item 3 computes 1.5 * 3 =
  // 4.5 in half and doubles it, so out[1] is 9. Each work-item adds 2^33 to `wide`, a value that
  // an addition of 32 bits would lose.
  const char* v12 =
      "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n"
      "kernel void k(global int* out, global long* wide) {\n"
      "  local int count;\n"
      "  if (get_local_id(0) == 0) count = 0;\n"
      "  barrier(CLK_LOCAL_MEM_FENCE);\n"
      "  atom_inc(&count);\n"
      "  atomic_max(&count, 0);\n"
      "  barrier(CLK_LOCAL_MEM_FENCE);\n"
      "  half h = (half)1.5f * (half)get_local_id(0);\n"
      "  if (get_local_id(0) == 3) { out[0] = count; out[1] = (int)(h * (half)2.0f); }\n"
      "  atom_add(wide, 1L << 33);\n"
      "}\n";
  // `bump` gets a global, a local and a private pointer in turn. The elements from out[2] go from
  // 0 to 1, `shared` from 20 to 21 and `mine` from 10 to 11, so each sum is 1 + 21 + 11 = 33. The
  // four work-items add 1 each to out[0] and to `wide`, and the reduction over the group gives 4
  // in out[1].
  const char* v30 =
      "int bump(int* p) { return ++*p; }\n"  // a generic pointer
      "kernel void k(global int* out, global long* wide) {\n"
      "  local int shared[4];\n"
      "  int mine = 10;\n"
      "  shared[get_local_id(0)] = 20;\n"
      "  int a = bump(&out[2 + get_local_id(0)]), b = bump(&shared[get_local_id(0)]), c = bump(&mine);\n"
      "  out[6 + get_local_id(0)] = a + b + c;\n"
      "  atomic_fetch_add_explicit((volatile global atomic_int*)&out[0], 1, memory_order_seq_cst, "
      "memory_scope_device);\n"
      "  atomic_fetch_add_explicit((volatile global atomic_long*)wide, 1, memory_order_acq_rel, "
      "memory_scope_all_svm_devices);\n"
      "  out[1] = work_group_reduce_add(1);\n"
      "}\n";
  struct Case {
    const char* src;
    const char* options;
    std::vector<cl_int> expected;
    cl_long wide;
  };
  for (const Case& c : {Case{v12, "", {4, 9, 0, 0, 0, 0, 0, 0, 0, 0}, 4ll << 33},
                        Case{v30, "-cl-std=CL3.0", {4, 4, 1, 1, 1, 1, 33, 33, 33, 33}, 4}}) {
    SCOPED_TRACE(c.options);
    cl_program p = source(c.src);
    ASSERT_EQ(clBuildProgram(p, 0, nullptr, c.options, nullptr, nullptr), CL_SUCCESS)
        << build_string(p, CL_PROGRAM_BUILD_LOG);
    cl_int e;
    cl_kernel k = clCreateKernel(p, "k", &e);
    ASSERT_EQ(e, CL_SUCCESS);
    // The zeros matter: the second kernel adds to out[0] and increments the elements from out[2]
    // where they stand, so its expected numbers hold only from this start.
    std::vector<cl_int> out(10, 0);
    cl_long wide = 0;
    cl_mem b = clCreateBuffer(context, CL_MEM_COPY_HOST_PTR, sizeof(cl_int) * 10, out.data(), &e);
    cl_mem w = clCreateBuffer(context, CL_MEM_COPY_HOST_PTR, sizeof wide, &wide, &e);
    clSetKernelArg(k, 0, sizeof b, &b);
    clSetKernelArg(k, 1, sizeof w, &w);
    const size_t four = 4;
    // Global and local size are both four, so there is a single group; with more, the counts per
    // group in the expected values would not hold.
    EXPECT_EQ(clEnqueueNDRangeKernel(queue, k, 1, nullptr, &four, &four, 0, nullptr, nullptr), CL_SUCCESS);
    clEnqueueReadBuffer(queue, b, CL_TRUE, 0, sizeof(cl_int) * 10, out.data(), 0, nullptr, nullptr);
    clEnqueueReadBuffer(queue, w, CL_TRUE, 0, sizeof wide, &wide, 0, nullptr, nullptr);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(wide, c.wide);
    clReleaseMemObject(b);
    clReleaseMemObject(w);
    clReleaseKernel(k);
    clReleaseProgram(p);
  }
  // What is not reported is refused by clang: double, and program-scope
  // variables (which each kernel's build would have had a copy of).
  struct Refused {
    const char* src;
    const char* options;
    const char* log;
  };
  // Each case names the text the log has to contain, so a build that fails for some other reason
  // does not pass.
  for (const Refused& r : {Refused{"kernel void k(global double* d) { d[0] = 1.0; }", "", "cl_khr_fp64"},
                           Refused{"global int n; kernel void k(global int* o) { o[0] = ++n; }", "-cl-std=CL3.0",
                                   "program scope variable"}}) {
    cl_program p = source(r.src);
    // Failing with CL_BUILD_PROGRAM_FAILURE means the options were accepted and the source was
    // refused.
    EXPECT_EQ(clBuildProgram(p, 0, nullptr, r.options, nullptr, nullptr), CL_BUILD_PROGRAM_FAILURE) << r.src;
    EXPECT_NE(build_string(p, CL_PROGRAM_BUILD_LOG).find(r.log), std::string::npos)
        << build_string(p, CL_PROGRAM_BUILD_LOG);
    clReleaseProgram(p);
  }
}

// Every error the platform can describe reaches the context's callback in
// one line: a build refused or failed, a kernel refused, a launch stopped.
TEST_F(Programs, TheNotifyCallbackHearsOfEveryDescribedError) {
  cl_program bad = source("kernel void k(global int* o) { o[0] = undeclared; }");
  EXPECT_EQ(clBuildProgram(bad, 0, nullptr, nullptr, nullptr, nullptr), CL_BUILD_PROGRAM_FAILURE);
  EXPECT_TRUE(messages.any("cannot compile"));
  // The source is the one that could not compile, yet the error is now about the option, so
  // options are judged before the source.
  EXPECT_EQ(clBuildProgram(bad, 0, nullptr, "-no-such-option", nullptr, nullptr), CL_INVALID_BUILD_OPTIONS);
  EXPECT_TRUE(messages.any("-no-such-option"));
  clReleaseProgram(bad);
  cl_int e;
  cl_program c = compiled("kernel void k() {}");
  // Refused for its options, since -enable-link-options stands without -create-library. Unlike a
  // failed link this returns no program, so there is no log to read and the callback is the only
  // place with the reason.
  EXPECT_EQ(clLinkProgram(context, 0, nullptr, "-enable-link-options", 1, &c, nullptr, nullptr, &e), nullptr);
  EXPECT_EQ(e, CL_INVALID_LINKER_OPTIONS);
  EXPECT_TRUE(messages.any("-enable-link-options"));
  clReleaseProgram(c);
  // A barrier only some work-items reach stops the launch.
  cl_program p =
      source("kernel void k(global int* o) { if (get_local_id(0) == 0) barrier(CLK_LOCAL_MEM_FENCE); o[0] = 1; }");
  ASSERT_EQ(clBuildProgram(p, 0, nullptr, nullptr, nullptr, nullptr), CL_SUCCESS);
  cl_kernel k = clCreateKernel(p, "k", &e);
  cl_mem b = clCreateBuffer(context, 0, 4, nullptr, &e);
  clSetKernelArg(k, 0, sizeof b, &b);
  // Both work-items are in one group: item 0 waits at the barrier that item 1 passes by.
  const size_t two = 2;
  cl_event done = nullptr;
  // The launch itself is accepted, because the fault appears only while the kernel runs; it is
  // reported through the event's status.
  EXPECT_EQ(clEnqueueNDRangeKernel(queue, k, 1, nullptr, &two, &two, 0, nullptr, &done), CL_SUCCESS);
  // The event has its final status only after this, so the query has to come later.
  clFinish(queue);
  // 0 is CL_COMPLETE, so a query that wrote nothing would fail the check below.
  cl_int status = 0;
  clGetEventInfo(done, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status, &status, nullptr);
  EXPECT_EQ(status, CL_OUT_OF_RESOURCES);
  EXPECT_TRUE(messages.any("kernel 'k' stopped"));
  clReleaseEvent(done);
  clReleaseMemObject(b);
  clReleaseKernel(k);
  clReleaseProgram(p);
  // The first newline has to be the last character, so each message ends in a newline and holds no
  // other.
  for (const std::string& line : messages.lines) EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

}  // namespace
