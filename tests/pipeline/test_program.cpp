// Programs and kernels through the pipeline's interface: one compile, kernels
// made by name and each judged alone, built and run on several threads at
// once, and clang's diagnostics kept as the build log. The kernels here call
// only the launcher's work-item functions, which this process provides.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "texelcall/launch.h"
#include "texelcall/pipeline.h"

namespace tp = texelcall::pipeline;

namespace {

tp::BuildOptions options() {
  tp::BuildOptions o = tp::BuildOptions::defaults("");
  o.library.clear();  // nothing to link: the process provides the work-item functions
  return o;
}

const char kSource[] =
    "__kernel void scale(__global int* p, int k) { p[get_global_id(0)] = k * (int)get_global_id(0); }\n"
    "__kernel void waits(__global int* p) { p[0] = 1; barrier(CLK_GLOBAL_MEM_FENCE); }\n"
    "__kernel void offset(__global int* p, int k) { p[get_global_id(0)] = k + OFFSET; }\n";

TEST(Program, KernelsAreMadeByNameAndJudgedAlone) {
  tp::BuildOptions o = options();
  o.defines.push_back("OFFSET=1000");
  tp::Program program;
  const tp::Status built = program.build_source(kSource, "three.cl", o);
  ASSERT_TRUE(built.ok()) << built.message() << "\n" << program.log();
  EXPECT_EQ(program.kernel_names(), (std::vector<std::string>{"scale", "waits", "offset"}));
  const tp::Result<tp::Kernel> waits = program.kernel("waits");
  ASSERT_TRUE(waits.ok()) << waits.message();
  EXPECT_TRUE(waits->needs_barriers());
  const tp::Result<tp::Kernel> none = program.kernel("nosuch");
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.message().find("no kernel 'nosuch' in 'three.cl' (kernels: scale, waits, offset)"), std::string::npos)
      << none.message();
  tp::Result<tp::Kernel> scale = program.kernel("scale");
  ASSERT_TRUE(scale.ok()) << scale.message();
  EXPECT_FALSE(scale->needs_barriers());
  ASSERT_EQ(scale->params().size(), 2u);
  EXPECT_EQ(scale->params()[0].kind, tp::ParamKind::buffer);
  EXPECT_EQ(scale->params()[1].kind, tp::ParamKind::scalar);
  EXPECT_TRUE(program.build_source(kSource, "again.cl", o).message().find("built already") != std::string::npos);
}

// Every thread makes and builds its own kernel of the one program and runs
// it; the results are each kernel's own.
TEST(Program, KernelsOfOneProgramBuildOnSeveralThreads) {
  tp::BuildOptions o = options();
  o.defines.push_back("OFFSET=1000");
  tp::Program program;
  ASSERT_TRUE(program.build_source(kSource, "three.cl", o).ok()) << program.log();
  constexpr int kThreads = 6;
  constexpr uint64_t kItems = 100;
  std::vector<std::vector<int32_t>> out(kThreads, std::vector<int32_t>(kItems, -1));
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      tp::Result<tp::Kernel> kernel = program.kernel(t % 2 ? "offset" : "scale");
      if (!kernel) return void(errors[t] = kernel.message());
      std::vector<tp::Binding> bindings(2);
      bindings[0].pointer = reinterpret_cast<uint64_t>(out[t].data());
      const int32_t k = t + 1;
      bindings[1].bytes.resize(4);
      std::memcpy(bindings[1].bytes.data(), &k, 4);
      tp::Specialisation specialisation;
      specialisation.global_size[0] = kItems;
      specialisation.coarsen = t % 3 == 0;
      tp::Result<tp::Built> built = kernel->build(bindings, specialisation);
      if (!built) return void(errors[t] = built.message());
      texelcall_ndrange range{
          1, {0, 0, 0}, {(kItems + built->coarsening() - 1) / built->coarsening(), 1, 1}, {0, 0, 0}};
      const int status = texelcall_launch(&range, built->work_item(), nullptr, 2);
      if (status != TEXELCALL_LAUNCH_OK) errors[t] = "launch " + std::to_string(status);
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(errors[t], "");
    for (uint64_t i = 0; i < kItems; ++i) ASSERT_EQ(out[t][i], t % 2 ? t + 1 + 1000 : (t + 1) * int32_t(i)) << i;
  }
}

// A kernel with a kernel-scope __local variable, a __local parameter and a
// Each work-group (the last one smaller) reverses its ids through a
// __local variable and a __local parameter.
const char kMirror[] =
    "__kernel void mirror(__global uint* out, uint scale, __local uint* twice) {\n"
    "  __local uint ids[64];\n"
    "  size_t l = get_local_id(0), n = get_local_size(0);\n"
    "  ids[l] = get_global_id(0); twice[l] = scale * get_global_id(0);\n"
    "  barrier(CLK_LOCAL_MEM_FENCE);\n"
    "  out[get_global_id(0)] = ids[n - 1 - l] + 1000 * twice[n - 1 - l]; }\n";

// The bindings of kMirror.
std::vector<tp::Binding> mirror_bindings(std::vector<uint32_t>& out, uint32_t scale, uint64_t group) {
  std::vector<tp::Binding> bindings(3);
  bindings[0].pointer = reinterpret_cast<uint64_t>(out.data());
  bindings[1].bytes.assign(reinterpret_cast<const unsigned char*>(&scale),
                           reinterpret_cast<const unsigned char*>(&scale) + 4);
  bindings[2].local_bytes = group * 4;
  return bindings;
}

void expect_mirrored(const std::vector<uint32_t>& out, uint64_t group, uint32_t scale) {
  const uint64_t items = out.size();
  for (uint64_t i = 0; i < items; ++i) {
    const uint64_t first = i / group * group, n = std::min(group, items - first);
    const uint64_t mirrored = first + (n - 1 - (i - first));
    ASSERT_EQ(out[i], mirrored + 1000 * scale * mirrored) << i;
  }
}

// barrier: built uncoarsened whatever the specialisation asks, with the
// block's size and the barrier flag for its launch; each work-group (the
// last one smaller) reverses its ids through both, at one thread and at all.
TEST(Program, LocalMemoryAndBarriersTellTheLaunchWhatItNeeds) {
  tp::Program program;
  ASSERT_TRUE(program.build_source(kMirror, "mirror.cl", options()).ok()) << program.log();
  tp::Result<tp::Kernel> kernel = program.kernel("mirror");
  ASSERT_TRUE(kernel.ok()) << kernel.message();
  EXPECT_TRUE(kernel->needs_barriers());
  EXPECT_EQ(kernel->params()[2].kind, tp::ParamKind::local);
  constexpr uint64_t kItems = 100, kGroup = 32;
  std::vector<uint32_t> out(kItems);
  const std::vector<tp::Binding> bindings = mirror_bindings(out, 2, kGroup);
  tp::Specialisation specialisation;
  specialisation.global_size[0] = kItems;
  specialisation.coarsen = true;
  tp::Result<tp::Built> built = kernel->build(bindings, specialisation);
  ASSERT_TRUE(built.ok()) << built.message();
  EXPECT_EQ(built->coarsening(), 1u);
  EXPECT_TRUE(built->needs_barriers());
  // The variable, then the parameter at 256; a work-group function's
  // storage after them.
  if (built->launch_flags() == TEXELCALL_LAUNCH_BARRIERS)
    EXPECT_EQ(built->local_memory(), 256u + kGroup * 4);
  else
    EXPECT_GT(built->local_memory(), 256u + kGroup * 4);
  for (unsigned threads : {1u, 0u}) {
    SCOPED_TRACE(threads);
    std::fill(out.begin(), out.end(), 0);
    const texelcall_ndrange range{1, {0, 0, 0}, {kItems, 1, 1}, {kGroup, 1, 1}};
    const texelcall_launch_options launch{threads, built->launch_flags(), built->local_memory(), 0};
    ASSERT_EQ(texelcall_launch_with(&range, built->work_item(), nullptr, &launch), TEXELCALL_LAUNCH_OK);
    expect_mirrored(out, kGroup, 2);
  }
}

// The same kernel built once for any arguments: the __local parameter's
// size and the work-group size change between launches, the one build
// serves them all (its block's offsets come with the arguments).
TEST(Program, OneUnspecialisedBuildServesEveryLocalSize) {
  tp::Program program;
  ASSERT_TRUE(program.build_source(kMirror, "mirror.cl", options()).ok()) << program.log();
  tp::Result<tp::Kernel> kernel = program.kernel("mirror");
  ASSERT_TRUE(kernel.ok()) << kernel.message();
  tp::Result<tp::Built> built = kernel->build_unspecialised();
  ASSERT_TRUE(built.ok()) << built.message();
  EXPECT_TRUE(built->needs_barriers());
  EXPECT_EQ(built->local_memory(), 256u);  // the variable alone
  constexpr uint64_t kItems = 100;
  std::vector<uint32_t> out(kItems);
  for (const uint64_t group : {64u, 7u, 32u}) {
    for (const uint32_t scale : {2u, 3u}) {
      SCOPED_TRACE(std::to_string(group) + " " + std::to_string(scale));
      const std::vector<tp::Binding> bindings = mirror_bindings(out, scale, group);
      EXPECT_EQ(kernel->local_memory(bindings), 256u + group * 4);  // the parameter at 256
      std::vector<unsigned char> block = kernel->context_block(bindings);
      std::fill(out.begin(), out.end(), 0);
      const texelcall_ndrange range{1, {0, 0, 0}, {kItems, 1, 1}, {group, 1, 1}};
      const texelcall_launch_options launch{0, TEXELCALL_LAUNCH_BARRIERS, kernel->local_memory(bindings), 0};
      ASSERT_EQ(texelcall_launch_with(&range, built->work_item(), block.data(), &launch), TEXELCALL_LAUNCH_OK);
      expect_mirrored(out, group, scale);
    }
  }
}

// Programs compiled apart and linked: a call across them resolves, a
// definition twice or a call of nothing is refused with the reason, and
// the stage is kept in the bitcode.
TEST(Program, LinkedProgramsResolveTheirCallsAndKeepTheirStage) {
  tp::BuildOptions compile = options();
  compile.stage = tp::Stage::compiled;
  tp::Program user, helper, again;
  ASSERT_TRUE(user.build_source("int helper(int);\n__kernel void k(__global int* p) { p[0] = helper(2); }\n", "user.cl",
                                compile)
                  .ok());
  ASSERT_TRUE(helper.build_source("int helper(int x) { return x * 21; }\n", "helper.cl", compile).ok());
  ASSERT_TRUE(again.build_source("int helper(int x) { return x; }\n", "again.cl", compile).ok());
  EXPECT_EQ(user.stage(), tp::Stage::compiled);
  EXPECT_EQ(user.opencl_c_version(), 200u);  // the options' default, CL2.0

  tp::Program linked;
  ASSERT_TRUE(linked.link({&user, &helper}, "linked", options()).ok()) << linked.log();
  EXPECT_EQ(linked.stage(), tp::Stage::executable);
  EXPECT_EQ(linked.kernel_names(), std::vector<std::string>{"k"});
  tp::Result<tp::Kernel> k = linked.kernel("k");
  ASSERT_TRUE(k.ok()) << k.message();
  int result = 0;
  std::vector<tp::Binding> bindings(1);
  bindings[0].pointer = reinterpret_cast<uint64_t>(&result);
  tp::Result<tp::Built> built = k->build(bindings, tp::Specialisation());
  ASSERT_TRUE(built.ok()) << built.message();
  const texelcall_ndrange range{1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  ASSERT_EQ(texelcall_launch(&range, built->work_item(), nullptr, 1), TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(result, 42);

  tp::Program twice;
  const tp::Status dup = twice.link({&user, &helper, &again}, "twice", options());
  EXPECT_NE(dup.message().find("'again.cl'"), std::string::npos) << dup.message();
  EXPECT_NE(dup.message().find("helper"), std::string::npos) << dup.message();
  tp::Program missing;
  EXPECT_NE(missing.link({&user}, "missing", options()).message().find("defines: helper"), std::string::npos);
  tp::BuildOptions library = options();
  library.stage = tp::Stage::library;
  tp::Program lib;
  ASSERT_TRUE(lib.link({&user}, "lib", library).ok()) << lib.log();  // a library may leave the call open
  tp::Program loaded;
  ASSERT_TRUE(loaded.load_bitcode(lib.bitcode(), "lib.bc", options()).ok());
  EXPECT_EQ(loaded.stage(), tp::Stage::library);
}

TEST(Program, ClangsDiagnosticsAreTheBuildLog) {
  tp::Program broken;
  const tp::Status s =
      broken.build_source("__kernel void k(__global int* p) { p[0] = undeclared; }\n", "broken.cl", options());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().rfind("cannot compile 'broken.cl'", 0), 0u) << s.message();
  EXPECT_EQ(s.message().find('\n'), std::string::npos);
  EXPECT_NE(broken.log().find("undeclared"), std::string::npos) << broken.log();
  EXPECT_TRUE(broken.kernel_names().empty());

  // A warning does not stop the build, and stays in the log; clang's own
  // options pass through.
  tp::BuildOptions o = options();
  o.clang_options.push_back("-Wunused-variable");
  tp::Program warned;
  ASSERT_TRUE(warned.build_source("__kernel void k(__global int* p) { int unused; p[0] = 1; }\n", "w.cl", o).ok())
      << warned.log();
  EXPECT_NE(warned.log().find("unused variable 'unused'"), std::string::npos) << warned.log();
  EXPECT_TRUE(warned.kernel("k").ok());
}

}  // namespace
