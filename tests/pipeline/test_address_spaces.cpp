// The address-space queries of generic pointers (to_global, to_local,
// to_private, get_fence) in every way a kernel runs: without barriers, with
// them as a work-group function (its private memory across the barrier in
// the work-group's storage) and as fibers, at one thread and at every core,
// in OpenCL C 2.0 and 3.0.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "address_spaces.h"
#include "texelcall/launch.h"
#include "texelcall/pipeline.h"

namespace tp = texelcall::pipeline;

namespace {

struct Mode {
  const char* name;
  bool wait;       // the kernel has its barrier
  bool regions;    // TEXELCALL_REGIONS is not 0
  unsigned flags;  // what the build launches with
};

TEST(AddressSpaces, EveryPointerIsInItsSpaceInEveryLaunchMode) {
  constexpr size_t kItems = 16384, kGroup = 64;  // as many as make a launch share at once
  std::vector<int32_t> in(kItems);
  uint32_t seed = 7;
  for (int32_t& v : in) v = int32_t((seed = seed * 1103515245u + 12345u) >> 12);
  std::vector<uint32_t> out(kItems * tc_test::kSpacesWords);
  const Mode modes[] = {{"no barrier", false, true, 0},
                        {"work-group function", true, true, TEXELCALL_LAUNCH_WORK_GROUPS},
                        {"fibers", true, false, TEXELCALL_LAUNCH_BARRIERS}};
  for (const char* std : {"CL2.0", "CL3.0"})
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std);
      SCOPED_TRACE(mode.name);
      tp::BuildOptions o = tp::BuildOptions::defaults("");
      o.library.clear();  // the process provides the launcher's functions
      o.cl_std = std;
      if (mode.wait) o.defines.push_back("WAIT");
      tp::Program program;
      ASSERT_TRUE(program.build_source(tc_test::kSpacesSource, "spaces.cl", o).ok()) << program.log();
      tp::Result<tp::Kernel> kernel = program.kernel("spaces");
      ASSERT_TRUE(kernel.ok()) << kernel.message();
      std::vector<tp::Binding> bindings(3);
      bindings[0].pointer = reinterpret_cast<uint64_t>(out.data());
      bindings[1].pointer = reinterpret_cast<uint64_t>(in.data());
      bindings[2].local_bytes = kGroup * sizeof(float);
      tp::Specialisation sp;
      sp.work_dim = 1;
      sp.global_size[0] = kItems;
      sp.local_size[0] = kGroup;
      setenv("TEXELCALL_REGIONS", mode.regions ? "1" : "0", 1);
      tp::Result<tp::Built> built = kernel->build(bindings, sp);
      unsetenv("TEXELCALL_REGIONS");
      ASSERT_TRUE(built.ok()) << built.message();
      ASSERT_EQ(built->launch_flags(), mode.flags);
      const texelcall_ndrange range{1, {0, 0, 0}, {kItems, 1, 1}, {kGroup, 1, 1}};
      for (unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(threads);
        std::fill(out.begin(), out.end(), 0xdeadbeefu);
        const texelcall_launch_options launch{threads, built->launch_flags(), size_t(built->local_memory()), 0};
        ASSERT_EQ(texelcall_launch_with(&range, built->work_item(), nullptr, &launch), TEXELCALL_LAUNCH_OK);
        for (size_t g = 0; g < kItems; ++g)
          for (unsigned w = 0; w < tc_test::kSpacesWords; ++w)
            ASSERT_EQ(out[g * tc_test::kSpacesWords + w], tc_test::want_spaces(w, g, in[g]))
                << "work-item " << g << ", word " << w;
      }
    }
}

}  // namespace
