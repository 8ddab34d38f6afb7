// The built-ins in kernels run by texelcall-run, against the same kernels on
// PoCL's CPU device through the OpenCL API:
//  - kernels/sample.cl applies every maths, common and relational function,
//    integer function and conversion of the lists, in float and in double,
//    to a sample of inputs; the two agree within the sum of their ulp bounds
//    (bit for bit where both must be exact);
//  - three kernels written the way published image kernels are (a rotation
//    with sincos and dot, a Sobel filter with clamp, sqrt and
//    native_divide, a bilinear resampler with convert_* and round) run
//    unchanged and give the same pictures, within one step of the 8-bit
//    result where the arithmetic may round differently;
//  - a histogram with atomics and a half packer with vstore_half by every
//    mode give the same bytes.
#include "../run/pocl_cases.h"  // first: it sets the OpenCL version of CL/cl.h

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/common/png_io.h"
#include "../../tools/run/images.h"
#include "cl_builtins/cl_lists.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // clCreateCommandQueue, as PoCL serves it

namespace {

// The build supplies these three as macros. They are std::string so that the + chains below can
// join them into paths and shell commands. kSrc is the include path of the sample kernel for both
// implementations, so both compile the same lists.
const std::string kRun = TEXELCALL_RUN;
const std::string kKernels = TEXELCALL_CL_KERNELS;
const std::string kSrc = TEXELCALL_SRC;

using pocl_cases::slurp;

// A fresh directory that lives as long as the object. An ASSERT that returns early still runs the
// destructor, which removes the directory with all its files. Keep one as a local and don't copy
// it: a copy's destructor would delete the files under the other.
class Dir {
 public:
  Dir() {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char name[] = "/tmp/texelcall-cl-run.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Dir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& f) const { return path_ + "/" + f; }

 private:
  std::string path_;
};

// PoCL's CPU device, its context and a queue, and kernels built there.
struct Pocl : pocl_cases::Device {
  // The kernel `name` of the file, built with `options`; null with a failure
  // when PoCL cannot build it.
  cl_kernel build(const std::string& file, const std::string& name, const std::string& options) {
    // Keeps the text alive while clCreateProgramWithSource reads it through the pointer; the null
    // length array means the string ends at its terminator.
    const std::string source = slurp(file);
    const char* text = source.c_str();
    cl_int err = CL_SUCCESS;
    cl_program program = clCreateProgramWithSource(context, 1, &text, nullptr, &err);
    if (clBuildProgram(program, 1, &device, options.c_str(), nullptr, nullptr) != CL_SUCCESS) {
      // Zero-filled, so a log query that writes nothing still leaves a terminated string to print.
      char log[16384] = {};
      clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, sizeof log, log, nullptr);
      ADD_FAILURE() << "PoCL cannot build " << file << ":\n" << log;
      return nullptr;
    }
    cl_kernel k = clCreateKernel(program, name.c_str(), &err);
    // The kernel keeps its program alive, so this reference can go now. The caller owns the kernel
    // and releases it.
    clReleaseProgram(program);
    EXPECT_EQ(err, CL_SUCCESS) << "no kernel " << name << " on PoCL";
    return k;
  }
};
// Set up on the first call and shared by the tests of this process. Callers test device for null
// before using anything else in it.
Pocl& pocl() {
  static Pocl p;
  return p;
}

// The command's exit code, or -1 when it did not exit by itself (killed by a signal, or never
// started). Callers compare with 0, so a crash counts as a failure.
int run(const std::string& cmd) {
  int status = std::system((cmd + " --quiet").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Raw bytes in host order with no header. The stream closes on return, so the data is on file
// before the next command reads it.
void write_file(const std::string& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(bytes));
}

// ---- The sample kernel ----------------------------------------------------
// How two results of a function compare: bit for bit (both NaN counts as
// equal), within ulps, or a conversion to int compared only where the input
// is in range (OpenCL C leaves the rest to the implementation).
enum Compare { kExact, kUlps, kNear, kInRange, kSkip };
// One row of the sample kernel's output. Its index in the list from functions() is the row number,
// and the name also selects the special cases in sample(). The ulps field matters for kUlps alone.
struct Fn {
  std::string name;
  Compare how;
  double ulps;
};

// Sums of the full-profile bounds of both implementations.
double bound_of(const std::string& name) {
  // The bounds of one implementation; the return doubles them, since two results may err in
  // opposite directions. For sin, 4 becomes 8. A name that is not here gives 0, which the callers
  // in functions() take to mean exact.
  static const std::map<std::string, double> b = {
      {"sin", 4}, {"cos", 4}, {"tan", 5}, {"asin", 4}, {"acos", 4}, {"atan", 5}, {"exp", 3}, {"exp2", 3},
      {"exp10", 3}, {"log", 3}, {"log2", 3}, {"log10", 3}, {"cbrt", 2}, {"sinh", 4}, {"cosh", 4}, {"tanh", 5},
      {"atan2", 6}, {"pow", 16}, {"powr", 16}, {"hypot", 4}, {"rsqrt", 2}, {"sqrt", 3}, {"pown", 16},
      {"sincos", 4}, {"sincos.cos", 4}};
  auto it = b.find(name);
  return it == b.end() ? 0 : 2 * it->second;
}

// The rows in the order in which sample() reads them. Both outputs come from the same kernel, so
// an entry out of order would still pass the check on the number of rows, but would be judged by
// another function's rule and reported under the wrong name. Add or move entries here and in the
// kernel together.
template <class F>
std::vector<Fn> functions() {
  constexpr bool is_float = sizeof(F) == 4;
  const std::string itype = is_float ? "int" : "long";
  std::vector<Fn> v;
  // A bound from the table selects kUlps, and no bound selects kExact: sin gets 8 ulps, floor must
  // match in every bit. mad is skipped because an implementation may round the product or fuse it.
  auto math = [&](const std::string& name) {
    double u = bound_of(name);
    v.push_back({name, u ? kUlps : name == "mad" ? kSkip : kExact, u});
  };
// The lists call their argument with the name first; M keeps the name and drops the remaining
// columns.
#define M(name, ...) math(#name);
  TC_CL_MATH_UNARY(M) TC_CL_MATH_BINARY(M) TC_CL_MATH_TERNARY(M)
  // native_ forms are the implementation's own; half_ forms within 8192.
#define N(name, prefix) v.push_back({#prefix #name, std::string(#prefix) == "half_" ? kUlps : kSkip, 2 * 8192});
#define NP(prefix, ...) TC_CL_NATIVE_UNARY(N, prefix) TC_CL_NATIVE_BINARY(N, prefix)
  if (is_float) {
    // Skipped native_ rows are still added, because the rows after them are found by position.
    TC_CL_NATIVE_PREFIXES(NP)
  }
  // degrees, radians, mix and smoothstep may round their steps differently
  // (or fuse them): near in magnitude terms.
  auto common = [&](const std::string& name) {
    bool near = name == "degrees" || name == "radians" || name == "mix" || name == "smoothstep";
    v.push_back({name, near ? kNear : kExact, 0});
  };
#define C(name, ...) common(#name);
  // These lists follow the maths rows, and their order here sets the row numbers of all that comes
  // after.
  TC_CL_COMMON_UNARY(C) TC_CL_COMMON_BINARY(C) TC_CL_COMMON_TERNARY(C)
#define E(name, ...) v.push_back({#name, kExact, 0});
  TC_CL_RELATIONAL_UNARY(E) TC_CL_RELATIONAL_BINARY(E) TC_CL_INTEGER_BINARY(E) TC_CL_INTEGER_TERNARY(E)
#define TO_INT(rsuffix, mode, ssuffix, sat, ...) \
  v.push_back({"convert_" + itype + #ssuffix #rsuffix, std::string(#ssuffix).empty() ? kInRange : kExact, 0});
#define SAT(ssuffix, sat, ...) TC_CL_ROUNDINGS(TO_INT, ssuffix, sat)
  TC_CL_SATURATIONS(SAT)
#define TO_FLOAT(rsuffix, ...) v.push_back({std::string(is_float ? "convert_float" : "convert_double") + #rsuffix, kExact, 0});
  TC_CL_ROUNDINGS(TO_FLOAT)
  for (const char* name : {"sincos", "sincos.cos", "fract", "fract.floor", "modf", "modf.int", "frexp", "frexp.exp",
                           "pown", "ldexp"})
    v.push_back({name, bound_of(name) ? kUlps : kExact, bound_of(name)});
  // Sums of products can be fused or ordered differently, so these compare by magnitude; sample()
  // widens the tolerance for these five names.
  for (const char* name : {"dot", "length", "distance", "normalize", "cross"}) v.push_back({name, kNear, 0});
  // OpenCL C defines the fast_ forms for float alone.
  if (is_float)
    for (const char* name : {"fast_length", "fast_distance", "fast_normalize"}) v.push_back({name, kNear, 0});
#define U(name, ...) v.push_back({#name, kExact, 0});
  TC_CL_INTEGER_UNARY(U)
  for (const char* name : {"abs", "abs_diff"}) v.push_back({name, kExact, 0});
  // The 24-bit multiplications exist for 32-bit integers alone, so the double sample has no rows
  // for them.
  if (is_float)
    for (const char* name : {"mul24", "mad24"}) v.push_back({name, kExact, 0});
  for (const char* name : {"upsample", "any", "all", "select", "bitselect"}) v.push_back({name, kExact, 0});
  return v;
}

// The 16 edge values come first, at the same indices whatever the seed, so the three input arrays
// meet there with equal values, such as infinity with infinity. The random rest differs by seed. n
// must be at least 16 for the size to be n.
template <class F>
std::vector<F> sample_inputs(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<F> v;
  const F edges[] = {F(0.0), F(-0.0), 1, -1, F(0.5), F(2.5), F(-3.5), std::numeric_limits<F>::denorm_min(),
                     F(1e30), F(-1e30), INFINITY, -INFINITY, NAN, F(3.14159265358979), 100, F(1e-10)};
  for (F e : edges) v.push_back(e);
  while (int(v.size()) < n) {
    // A fraction below 1 scaled by 2^-15 to 2^14, thus below 16384 in magnitude. The other branch
    // gives sixteenths from -125 to 125, which include exact halves such as 40/16 = 2.5 for the
    // rounding functions.
    if (rng() % 2) v.push_back(std::ldexp(F(rng() % 100000) / F(100000), int(rng() % 30) - 15) * (rng() % 2 ? 1 : -1));
    else v.push_back(F(int(rng() % 4001) - 2000) / 16);
  }
  return v;
}

// Distance in units of the last place at the larger of the two magnitudes. For floats 1 and 1 +
// 2^-23 the exponent is 0, the unit 2^-23 and the distance 1. If just one argument is NaN the
// result is NaN, which fails any comparison with a bound.
template <class F>
long double ulp_distance(F a, F b) {
  using L = std::numeric_limits<F>;
  // An infinity matches itself alone; the largest finite value against infinity is infinitely far
  // and fails every finite bound.
  if (std::isinf(a) || std::isinf(b)) return a == b ? 0 : INFINITY;
  F m = std::max(std::fabs(a), std::fabs(b));
  // Subnormals share the spacing of the smallest normal exponent. Without the lower limit their
  // unit would shrink below denorm_min and inflate the distance. Zero takes the same path through
  // L::min(), since ilogb(0) gives no usable exponent.
  int e = std::max(std::ilogb(m == 0 ? L::min() : m), L::min_exponent - 1);
  return std::fabs((long double)a - (long double)b) / std::ldexp(1.0L, e - (L::digits - 1));
}

// Runs the kernel through the command line and then through the OpenCL API on the same three
// arrays, and compares the outputs row by row. The number of rows is checked before any
// comparison, because the index arithmetic depends on it.
template <class F>
void sample() {
  Pocl& p = pocl();
  ASSERT_NE(p.device, nullptr) << "no PoCL CPU device (pocl-opencl-icd, installed by tools/install-deps.sh)";
  const int n = 4096;
  const std::vector<F> a = sample_inputs<F>(n, 1), b = sample_inputs<F>(n, 2), c = sample_inputs<F>(n, 3);
  const std::vector<Fn> fns = functions<F>();
  const int rows = int(fns.size());
  // Row f holds n results from index f * n. One more row follows, and its first element receives
  // the kernel's own count of rows.
  const size_t bytes = (rows + 1) * size_t(n) * sizeof(F);  // and the kernel's count of results
  const std::string kernel = sizeof(F) == 4 ? "sample_float" : "sample_double";
  Dir dir;
  write_file(dir / "a.bin", a.data(), n * sizeof(F));
  write_file(dir / "b.bin", b.data(), n * sizeof(F));
  write_file(dir / "c.bin", c.data(), n * sizeof(F));
  const std::string file = kKernels + "/sample.cl";
  // The buffers and --arg values follow the order of the argument indices 0 to 5 set for PoCL
  // below; change both together.
  ASSERT_EQ(run(kRun + " " + file + " --kernel " + kernel + " -I " + kSrc + " --buffer " + (dir / "a.bin") + " --buffer " + (dir / "b.bin") +
                " --buffer " + (dir / "c.bin") + " --out-buffer " + (dir / "out.bin") + ":" + std::to_string(bytes) +
                " --arg " + std::to_string(n) + " --arg " + std::to_string(rows) + " --global " + std::to_string(n)),
            0);
  // Starts as zeros, so an output file that is missing or cut short leaves 0 in the count's place
  // and fails the check on rows.
  std::vector<F> ours((rows + 1) * size_t(n));
  std::ifstream(dir / "out.bin", std::ios::binary).read(reinterpret_cast<char*>(ours.data()), std::streamsize(bytes));

  cl_kernel k = p.build(file, kernel, "-cl-std=CL1.2 -I " + kSrc);
  ASSERT_NE(k, nullptr);
  cl_int err;
  const size_t in_bytes = n * sizeof(F);
  // The flag copies the data when the buffer is created. The cast drops const because the API
  // takes a plain void pointer for both reading and writing uses.
  cl_mem ma = clCreateBuffer(p.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in_bytes, (void*)a.data(), &err);
  cl_mem mb = clCreateBuffer(p.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in_bytes, (void*)b.data(), &err);
  cl_mem mc = clCreateBuffer(p.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in_bytes, (void*)c.data(), &err);
  cl_mem mo = clCreateBuffer(p.context, CL_MEM_WRITE_ONLY, bytes, nullptr, &err);
  clSetKernelArg(k, 0, sizeof ma, &ma);
  clSetKernelArg(k, 1, sizeof mb, &mb);
  clSetKernelArg(k, 2, sizeof mc, &mc);
  clSetKernelArg(k, 3, sizeof mo, &mo);
  clSetKernelArg(k, 4, sizeof n, &n);
  clSetKernelArg(k, 5, sizeof rows, &rows);
  // The enqueue call reads a size_t through a pointer, so the int n cannot be passed directly.
  const size_t global = n;
  ASSERT_EQ(clEnqueueNDRangeKernel(p.queue, k, 1, nullptr, &global, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  std::vector<F> theirs((rows + 1) * size_t(n));
  // The blocking read returns once theirs is filled, so no separate wait is needed before
  // comparing.
  ASSERT_EQ(clEnqueueReadBuffer(p.queue, mo, CL_TRUE, 0, bytes, theirs.data(), 0, nullptr, nullptr), CL_SUCCESS);
  for (cl_mem m : {ma, mb, mc, mo}) clReleaseMemObject(m);
  clReleaseKernel(k);

  // The list and the kernel must agree on the count before rows are matched by position. Counts
  // this small are exact in float as well as in double.
  ASSERT_EQ(ours[size_t(rows) * n], F(rows)) << "the kernel's results and the test's list differ in number";
  ASSERT_EQ(theirs[size_t(rows) * n], F(rows));
  // Where PoCL departs from OpenCL C's edge-case rules, texelcall-run's
  // result is checked against the rule instead.
  struct PoclFault {
    const char* fn;
    F input;
    F rule;
    const char* why;
  };
  // An entry applies to the row with exactly this name ("fract", not "fract.floor") and to the
  // first input array, compared by bits, so that -0 does not also catch +0.
  const PoclFault faults[] = {
      {"fract", -INFINITY, F(-0.0), "fract(-inf) is -0 by OpenCL C's edge cases; PoCL gives +0"},
      {"fract", F(-0.0), F(-0.0), "fract(-0) is -0 by OpenCL C's edge cases; PoCL gives +0"},
  };
  for (size_t f = 0; f < fns.size(); ++f) {
    const Fn& fn = fns[f];
    int reported = 0;
    for (int i = 0; i < n && reported < 3; ++i) {
      F o = ours[f * n + i], t = theirs[f * n + i];
      const PoclFault* fault = nullptr;
      for (const PoclFault& pf : faults)
        if (fn.name == pf.fn && std::memcmp(&a[i], &pf.input, sizeof(F)) == 0) fault = &pf;
      // Such a case checks texelcall-run against the rule by bits and skips the comparison; PoCL's
      // value is printed for information.
      if (fault) {
        EXPECT_EQ(std::memcmp(&o, &fault->rule, sizeof(F)), 0) << fn.name << "(" << a[i] << "): " << o;
        std::printf("%s (PoCL %g)\n", fault->why, t);
        continue;
      }
      bool ok = true;
      switch (fn.how) {
        case kSkip: break;
        // memcmp tells -0 from +0. NaNs match whatever their payload, as o != o holds for NaN
        // alone.
        case kExact: ok = std::memcmp(&o, &t, sizeof(F)) == 0 || (o != o && t != t); break;
        case kInRange:
          // The negated comparison also lets NaN through as out of range. The limit 2e9 lies below
          // 2^31, so -3.5 is compared and 1e30 is not. The result is compared as bits, whatever
          // number they would spell as F.
          ok = !(std::fabs(a[i]) < F(2e9)) || std::memcmp(&o, &t, sizeof(F)) == 0;
          break;
        case kUlps: ok = (o != o && t != t) || ulp_distance(o, t) <= fn.ulps; break;
        case kNear: {
          // Within a few units of 2^-23 of the operands' magnitude.
          F m = std::max({std::fabs(a[i]), std::fabs(b[i]), std::fabs(c[i]), std::fabs(o), F(1e-30)});
          // The error of a sum of products grows with the square of the operands. For m = 100 the
          // scale becomes 80001 and the float tolerance about 0.076; the added 1 keeps a usable
          // tolerance when the operands are tiny.
          if (fn.name == "dot" || fn.name == "length" || fn.name == "distance" || fn.name == "normalize" ||
              fn.name == "cross")
            m = m * m * 8 + 1;
          // The tolerance is m times 2^-20 for float and 2^-49 for double. The test o == t is
          // needed for equal infinities, whose difference is NaN.
          ok = (o != o && t != t) || o == t ||
               std::fabs((long double)o - (long double)t) <= std::ldexp((long double)m, -std::numeric_limits<F>::digits + 4);
          break;
        }
      }
      if (!ok) {
        ADD_FAILURE() << fn.name << (sizeof(F) == 4 ? "" : " (double)") << " of (" << a[i] << ", " << b[i] << ", " << c[i] << "): texelcall-run " << o
                      << ", PoCL " << t;
        ++reported;
      }
    }
  }
}

TEST(ClBuiltinsRun, FloatSampleAgreesWithPocl) { sample<float>(); }
// This sample has fewer rows than the float one: no native_ or half_ forms, no fast_ geometry and
// no 24-bit multiplications.
TEST(ClBuiltinsRun, DoubleSampleAgreesWithPocl) { sample<double>(); }

// ---- The image kernels ----------------------------------------------------
struct ImageCase {
  // Names both the .cl file and the kernel in it.
  const char* kernel;
  const char* format_option;  // texelcall-run's --format, "" for the default
  // PoCL's format for input and output, which must agree with format_option. It has to be an 8-bit
  // type, because the pixels are passed and read back as one byte per channel.
  cl_channel_type type;
  uint32_t out_w, out_h;
  // At most one value: the command line would pass them all, but PoCL gets the first alone, as
  // argument 2.
  std::vector<float> floats;  // a float argument, or none
  int tolerance;              // steps of the 8-bit result
};

// texelcall-run makes the 256 x 256 test picture itself and writes a PNG; PoCL gets the same
// picture from run::test_picture. The outputs are then compared channel by channel.
void run_image_case(const ImageCase& c) {
  Pocl& p = pocl();
  ASSERT_NE(p.device, nullptr) << "no PoCL CPU device";
  SCOPED_TRACE(c.kernel);
  Dir dir;
  const std::string file = kKernels + "/" + c.kernel + ".cl";
  std::string cmd = kRun + " " + file + " --test-picture 256 --out " + (dir / "out.png") + " --size " +
                    std::to_string(c.out_w) + "x" + std::to_string(c.out_h);
  if (*c.format_option) cmd += std::string(" --format ") + c.format_option;
  // to_string writes six decimals, so choose values that survive this, as 0.5 does; otherwise the
  // two sides would compute with different arguments.
  for (float f : c.floats) cmd += " --arg " + std::to_string(f);
  ASSERT_EQ(run(cmd), 0) << cmd;
  common::Rgba16Image ours;
  std::string error;
  ASSERT_TRUE(common::read_png16(dir / "out.png", &ours, &error)) << error;
  ASSERT_EQ(ours.width, c.out_w);

  cl_kernel k = p.build(file, c.kernel, "");
  ASSERT_NE(k, nullptr);
  const run::Picture picture = run::test_picture(256);
  std::vector<unsigned char> pixels(picture.rgba.begin(), picture.rgba.end());
  const cl_image_format format{CL_RGBA, c.type};
  // The zeroed fields matter: a row pitch of 0 means tightly packed rows, and a plain 2D image has
  // no mip levels or samples. The same descriptor serves the output once its size is changed.
  cl_image_desc desc{};
  desc.image_type = CL_MEM_OBJECT_IMAGE2D;
  desc.image_width = desc.image_height = 256;
  cl_int err;
  cl_mem in = clCreateImage(p.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &format, &desc, pixels.data(), &err);
  ASSERT_EQ(err, CL_SUCCESS);
  desc.image_width = c.out_w;
  desc.image_height = c.out_h;
  cl_mem out = clCreateImage(p.context, CL_MEM_WRITE_ONLY, &format, &desc, nullptr, &err);
  ASSERT_EQ(err, CL_SUCCESS);
  clSetKernelArg(k, 0, sizeof in, &in);
  clSetKernelArg(k, 1, sizeof out, &out);
  if (!c.floats.empty()) clSetKernelArg(k, 2, sizeof(float), c.floats.data());
  // One work-item for each output pixel, whatever the size of the input.
  const size_t global[2] = {c.out_w, c.out_h};
  ASSERT_EQ(clEnqueueNDRangeKernel(p.queue, k, 2, nullptr, global, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  std::vector<unsigned char> theirs(size_t(c.out_w) * c.out_h * 4);
  // A 2D image needs a depth of 1 in the region. The row pitch of 0 in the read packs the rows at
  // out_w * 4 bytes, the layout that the comparison assumes.
  const size_t origin[3] = {0, 0, 0}, region[3] = {c.out_w, c.out_h, 1};
  ASSERT_EQ(clEnqueueReadImage(p.queue, out, CL_TRUE, origin, region, 0, 0, theirs.data(), 0, nullptr, nullptr),
            CL_SUCCESS);
  clReleaseMemObject(in);
  clReleaseMemObject(out);
  clReleaseKernel(k);

  size_t differing = 0, beyond = 0;
  for (size_t i = 0; i < theirs.size(); ++i) {
    int d = std::abs(int(ours.rgba[i]) - int(theirs[i]));
    differing += d != 0;
    // The increment counts all channels beyond the tolerance while just the first three are
    // reported. With a width of 400, i = 1602 is pixel 0, 1, channel 2.
    if (d > c.tolerance && beyond++ < 3)
      ADD_FAILURE() << "pixel " << i / 4 % c.out_w << ", " << i / 4 / c.out_w << " channel " << i % 4
                    << ": texelcall-run " << ours.rgba[i] << ", PoCL " << int(theirs[i]);
  }
  EXPECT_EQ(beyond, 0u);
  if (differing) std::printf("%s: %zu channel values differ by one step\n", c.kernel, differing);
}

TEST(ClBuiltinsRun, RotationWithSincosAndDot) {
  run_image_case({"rotate_image", "", CL_UNORM_INT8, 256, 256, {0.5f}, 1});
}
TEST(ClBuiltinsRun, SobelWithClampAndSqrt) { run_image_case({"sobel", "", CL_UNORM_INT8, 256, 256, {}, 1}); }
TEST(ClBuiltinsRun, ResamplerWithConvertAndRound) {
  // Integer pixels leave no rounding in the final store, so the bytes must be equal. The scales
  // 256/400 and 256/300 are not whole, so samples fall between pixels.
  run_image_case({"resample", "RGBA_UNSIGNED_INT8", CL_UNSIGNED_INT8, 400, 300, {}, 0});
}

// ---- Buffer kernels -------------------------------------------------------
// `kernel` of kernels/<kernel>.cl over `global` work-items with the input
// buffers in order, then zeroed output buffers of the given sizes; the
// outputs of texelcall-run (all cores) and of PoCL.
using Bytes = std::vector<unsigned char>;
// Appends one entry per output to ours and theirs. A failed ASSERT here leaves this function
// alone, so callers must check the sizes of both vectors before indexing them.
void run_buffer_case(const std::string& kernel, size_t global, const std::vector<Bytes>& inputs,
                     const std::vector<size_t>& outputs, std::vector<Bytes>* ours, std::vector<Bytes>* theirs) {
  Pocl& p = pocl();
  ASSERT_NE(p.device, nullptr) << "no PoCL CPU device";
  Dir dir;
  const std::string file = kKernels + "/" + kernel + ".cl";
  std::string cmd = kRun + " " + file + " --global " + std::to_string(global);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string in = dir / ("in" + std::to_string(i) + ".bin");
    write_file(in, inputs[i].data(), inputs[i].size());
    cmd += " --buffer " + in;
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    cmd += " --out-buffer " + (dir / ("out" + std::to_string(i) + ".bin")) + ":" + std::to_string(outputs[i]);
  ASSERT_EQ(run(cmd), 0) << cmd;
  for (size_t i = 0; i < outputs.size(); ++i) {
    ours->emplace_back(outputs[i]);
    std::ifstream(dir / ("out" + std::to_string(i) + ".bin"), std::ios::binary)
        .read(reinterpret_cast<char*>(ours->back().data()), std::streamsize(outputs[i]));
  }

  cl_kernel k = p.build(file, kernel, "");
  ASSERT_NE(k, nullptr);
  cl_int err;
  std::vector<cl_mem> mems;
  for (const Bytes& in : inputs)
    mems.push_back(
        clCreateBuffer(p.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in.size(), (void*)in.data(), &err));
  for (size_t bytes : outputs) {
    // PoCL's buffers would otherwise start undefined, and a kernel that adds to its output needs
    // zeros. The local vector may go at once, since the flag copies it.
    Bytes zeros(bytes);
    mems.push_back(clCreateBuffer(p.context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, bytes, zeros.data(), &err));
  }
  // The position in mems is the argument index: inputs first, then outputs, which is why the reads
  // below start at inputs.size().
  for (size_t i = 0; i < mems.size(); ++i) clSetKernelArg(k, cl_uint(i), sizeof(cl_mem), &mems[i]);
  ASSERT_EQ(clEnqueueNDRangeKernel(p.queue, k, 1, nullptr, &global, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
  for (size_t i = 0; i < outputs.size(); ++i) {
    theirs->emplace_back(outputs[i]);
    ASSERT_EQ(clEnqueueReadBuffer(p.queue, mems[inputs.size() + i], CL_TRUE, 0, outputs[i], theirs->back().data(), 0,
                                  nullptr, nullptr),
              CL_SUCCESS);
  }
  for (cl_mem m : mems) clReleaseMemObject(m);
  clReleaseKernel(k);
}

TEST(ClBuiltinsRun, HistogramWithAtomicsIsExact) {
  constexpr size_t n = 1 << 20;
  Bytes data(n);
  std::mt19937 rng(3);
  // About two thirds of the bytes fall on the values 0 to 6, so many work-items add to the same
  // few counters and a lost update would show; the rest spread over all 256.
  for (auto& b : data) b = rng() % 3 ? static_cast<unsigned char>(rng() % 7) : static_cast<unsigned char>(rng());
  // Counted serially on the host, so an error common to both implementations is still found.
  std::vector<uint32_t> want(256);
  for (unsigned char b : data) ++want[b];
  std::vector<Bytes> ours, theirs;
  run_buffer_case("histogram", n, {data}, {256 * 4, 4}, &ours, &theirs);
  ASSERT_EQ(ours.size(), 2u);
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(std::memcmp(ours[0].data(), want.data(), 1024), 0) << "texelcall-run's counts";
  EXPECT_EQ(ours[0], theirs[0]) << "the counts differ from PoCL's";
  EXPECT_EQ(ours[1], theirs[1]) << "atomic_max differs from PoCL's";
}

// Floats around half values, midpoints, subnormals, the overflow boundary and
// NaN, by every mode: the same half codes as PoCL's.
TEST(ClBuiltinsRun, HalfStoresByEveryModeAgreeWithPocl) {
  std::vector<float> in;
  std::mt19937 rng(5);
  for (int i = 0; i < 65536; ++i) {
    // Values near a half code: its value plus a random fraction of a step.
    const int e = int(rng() % 31) - 24;
    // Up to 11 bits of whole steps plus eighths, exact in float. 1025.5 lies midway between two
    // half values and goes to 1026 in rte mode. The scale runs from 2^-24, the smallest half
    // subnormal, to 2^6, where large values pass the half range.
    in.push_back(std::ldexp(float(int(rng() % 4096) - 2048) + float(rng() % 8) / 8.0f, e));
  }
  // 65504 is the largest half. 65519 still rounds to it in rte mode, while 65520 is the midpoint
  // and goes to infinity. 0x1p-25 is half the smallest subnormal and ties to 0; 0x1p-30 becomes
  // 2^-24 in rtp mode and 0 in rtz mode.
  for (float x : {0.0f, -0.0f, 65504.0f, 65519.0f, 65520.0f, 65536.0f, -65520.0f, 1e30f, 0x1p-25f, 0x1.8p-24f, 0x1p-30f,
                  -0x1p-30f, INFINITY, -INFINITY})
    in.push_back(x);
  const size_t n = in.size();
  Bytes bytes(n * 4);
  std::memcpy(bytes.data(), in.data(), bytes.size());
  std::vector<Bytes> ours, theirs;
  // Four outputs of 2-byte half codes and one of 4-byte floats, in the order of names below.
  run_buffer_case("half_store", n, {bytes}, {n * 2, n * 2, n * 2, n * 2, n * 4}, &ours, &theirs);
  ASSERT_EQ(ours.size(), 5u);
  ASSERT_EQ(theirs.size(), 5u);
  const char* names[] = {"vstore_half_rte", "vstore_half_rtz", "vstore_half_rtp", "vstore_half_rtn", "vload_half"};
  for (int o = 0; o < 5; ++o) {
    int reported = 0;
    const size_t size = o < 4 ? 2 : 4;
    for (size_t i = 0; i < n && reported < 3; ++i)
      if (std::memcmp(&ours[o][i * size], &theirs[o][i * size], size) != 0) {
        ++reported;
        // Zeroed because a half fills two of the four bytes; on a little-endian host these are the
        // low ones, so the code prints as it is.
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &ours[o][i * size], size);
        std::memcpy(&b, &theirs[o][i * size], size);
        ADD_FAILURE() << names[o] << " of " << std::hexfloat << in[i] << ": texelcall-run 0x" << std::hex << a
                      << ", PoCL 0x" << b;
      }
  }
}

}  // namespace
