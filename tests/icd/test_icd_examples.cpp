// Every example kernel through the OpenCL API on the texelcall platform and
// on PoCL's, on the same inputs (one ICD loader, both vendor files): the
// platform's output is texelcall-run's, byte for byte, and PoCL's within the
// tolerance of its reads (nearest and integer reads equal, linear within one
// step). A case PoCL cannot run (it lists no sRGB formats) is named and the
// platform's output still checked against texelcall-run's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../../tools/common/png_io.h"
#include "../run/pocl_cases.h"

namespace {

const std::string kRun = TEXELCALL_RUN;
const std::string kExamples = TEXELCALL_EXAMPLES;

TEST(IcdExamples, EveryExampleMatchesTexelcallRunAndPocl) {
  pocl_cases::Device ours("texelcall"), pocl;
  ASSERT_NE(ours.device, nullptr) << "no texelcall platform (OCL_ICD_VENDORS)";
  ASSERT_NE(pocl.device, nullptr) << "no PoCL CPU device (pocl-opencl-icd, installed by tools/install-deps.sh)";
  char dir_name[] = "/tmp/texelcall-icd-examples.XXXXXX";
  const std::string dir = mkdtemp(dir_name);
  for (const pocl_cases::Case& c : pocl_cases::cases(256)) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> platform, theirs;
    std::vector<double> seconds;
    ASSERT_EQ(pocl_cases::run(ours, c, kExamples, 2, &platform, &seconds), "");

    const std::string png = dir + "/" + c.name + ".png";
    const std::string cmd = kRun + " " + c.run_command(kExamples) + " --quiet --out " + png;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    common::Rgba16Image run_out;
    std::string error;
    ASSERT_TRUE(common::read_png16(png, &run_out, &error)) << error;
    ASSERT_EQ(run_out.rgba.size(), platform.size());
    const std::vector<unsigned char> run8(run_out.rgba.begin(), run_out.rgba.end());
    const pocl_cases::Difference same = pocl_cases::compare(c, platform.data(), run8.data(), true);
    EXPECT_EQ(same.differing, 0u) << "texelcall-run differs; first " << same.first;

    if (!pocl.serves(c.order, c.type)) {
      std::printf("%s: PoCL serves no such images; checked against texelcall-run only\n", c.name.c_str());
      continue;
    }
    ASSERT_EQ(pocl_cases::run(pocl, c, kExamples, 1, &theirs, &seconds), "");
    const pocl_cases::Difference d = pocl_cases::compare(c, platform.data(), theirs.data());
    EXPECT_EQ(d.beyond, 0u) << d.differing << " pixels differ from PoCL's, by up to " << d.worst << "; first "
                            << d.first;
    if (d.differing) std::printf("%s: %zu pixels differ from PoCL's by one step\n", c.name.c_str(), d.differing);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
