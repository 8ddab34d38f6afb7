// The example kernels on PoCL's CPU device through the OpenCL API, on the
// same inputs as texelcall-run, and the outputs compared: reads at integer
// coordinates and nearest reads equal, linear reads within the conformance
// tolerance for an 8-bit normalised result (one step of the stored byte).
// Where PoCL cannot run a case (it serves no sRGB images) the test says so
// and checks the case against the formulas instead.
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

#include "../../tools/common/png_io.h"
#include "../../tools/run/images.h"
#include "pocl_cases.h"
#include "workgroup_pocl.h"

namespace {

const std::string kRun = TEXELCALL_RUN;
const std::string kExamples = TEXELCALL_EXAMPLES;

// The sRGB transfer functions as OpenCL defines them, in double precision.
double srgb_decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double srgb_encode(double l) {
  l = l < 0 ? 0 : l > 1 ? 1 : l;
  return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

class Pocl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { device_ = new pocl_cases::Device; }
  static void TearDownTestSuite() { delete device_; }
  static pocl_cases::Device* device_;
};
pocl_cases::Device* Pocl::device_ = nullptr;

TEST_F(Pocl, EveryExampleMatchesTexelcallRun) {
  ASSERT_NE(device_->device, nullptr) << "no PoCL CPU device (pocl-opencl-icd, installed by tools/install-deps.sh)";
  char dir_name[] = "/tmp/texelcall-pocl.XXXXXX";
  const std::string dir = mkdtemp(dir_name);
  for (const pocl_cases::Case& c : pocl_cases::cases(256)) {
    SCOPED_TRACE(c.name);
    const std::string png = dir + "/" + c.name + ".png";
    const std::string cmd = kRun + " " + c.run_command(kExamples) + " --quiet --out " + png;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    common::Rgba16Image ours;
    std::string error;
    ASSERT_TRUE(common::read_png16(png, &ours, &error)) << error;
    ASSERT_EQ(ours.width, c.out_w);
    ASSERT_EQ(ours.height, c.out_h);
    std::vector<unsigned char> theirs;
    if (!device_->serves(c.order, c.type)) {
      // PoCL lists no sRGB image formats (and clCreateImage answers
      // CL_INVALID_OPERATION for them): the case is checked against the sRGB
      // formulas instead, within the conformance tolerance of one step.
      ASSERT_EQ(c.order, cl_channel_order(CL_sRGBA)) << "PoCL serves no " << c.name << " images";
      std::printf("%s: PoCL serves no sRGB images; compared with the sRGB formulas instead\n", c.name.c_str());
      const run::Picture in = run::test_picture(c.side);
      theirs.resize(in.rgba.size());
      for (size_t i = 0; i < in.rgba.size(); ++i)
        theirs[i] = i % 4 == 3 ? in.rgba[i]
                               : (unsigned char)std::lround(255.0 * srgb_encode(c.floats[0] * srgb_decode(in.rgba[i] / 255.0)));
    } else {
      std::vector<double> seconds;
      const std::string failure = pocl_cases::run(*device_, c, kExamples, 1, &theirs, &seconds);
      ASSERT_EQ(failure, "");
    }
    std::vector<unsigned char> ours8(ours.rgba.begin(), ours.rgba.end());
    const pocl_cases::Difference d = pocl_cases::compare(c, ours8.data(), theirs.data());
    EXPECT_EQ(d.beyond, 0u) << d.differing << " pixels differ, by up to " << d.worst << "; first " << d.first;
    if (d.differing) std::printf("%s: %zu pixels differ by one step (linear tolerance)\n", c.name.c_str(), d.differing);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The work-group cases: PoCL's output is texelcall-run's (at every core)
// and the formula's, bit for bit. A case PoCL cannot build or run (it runs
// no work-groups of unequal sizes) is said so and checked against its
// formula instead.
TEST_F(Pocl, WorkGroupCasesMatchTexelcallRun) {
  ASSERT_NE(device_->device, nullptr) << "no PoCL CPU device (pocl-opencl-icd, installed by tools/install-deps.sh)";
  char dir_name[] = "/tmp/texelcall-pocl-wg.XXXXXX";
  const std::string dir = mkdtemp(dir_name);
  for (const workgroup_cases::Case& c : workgroup_cases::cases()) {
    SCOPED_TRACE(c.name);
    const std::string cmd = kRun + " " + c.command(dir) + " --quiet";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(workgroup_cases::Case::output(dir, 0), std::ios::binary);
    std::vector<uint32_t> ours(c.want.size());
    in.read(reinterpret_cast<char*>(ours.data()), std::streamsize(ours.size() * 4));
    std::vector<std::vector<uint32_t>> theirs;
    std::vector<double> seconds;
    const std::string failure =
        workgroup_cases::run_pocl(device_->device, device_->context, device_->queue, c, 1, &theirs, &seconds);
    if (failure.rfind("PoCL cannot ", 0) == 0) {
      std::printf("%s: %s\ncompared with its formula only\n", c.name.c_str(), failure.c_str());
      EXPECT_EQ(ours, c.want);
      continue;
    }
    ASSERT_EQ(failure, "");
    EXPECT_EQ(theirs[0], c.want);
    EXPECT_EQ(ours, theirs[0]);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
