// Kernels with barriers built as work-group functions (their code between
// barriers a loop over the work-items) and, with TEXELCALL_REGIONS=0, as
// fibers: each gives the same bits both ways, at one thread and at every
// core; barriers in loops and in conditionals whole work-groups take, values
// and private arrays used across barriers, work-groups of two and three
// dimensions with smaller last groups. Kernels the split cannot serve stay
// on the fibers, and a divergent barrier is reported in the same words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "texelcall/launch.h"
#include "texelcall/pipeline.h"

namespace tp = texelcall::pipeline;

namespace {

tp::BuildOptions options() {
  tp::BuildOptions o = tp::BuildOptions::defaults("");
  o.library.clear();  // the process provides the work-item functions
  return o;
}

// Every kernel takes (const uint* in, uint* out) and writes `words` words per
// work-item.
struct Case {
  const char* name;
  const char* source;
  unsigned dims;
  size_t global[3], local[3], offset[3];
  unsigned words;
  unsigned flags;  // what the default build launches with
};

const char kLoopCarried[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t l = get_local_id(0), n = get_local_size(0), g = get_global_id(0);
  uint acc = in[g];
  float f = (float)acc * 0.5f;
  for (uint round = 0; round < 5; ++round) {
    t[l] = acc;
    barrier(CLK_LOCAL_MEM_FENCE);
    acc = acc * 3u + t[(l + round + 1) % n];
    f = f * 1.25f + (float)t[n - 1 - l];
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  out[2 * g] = acc;
  out[2 * g + 1] = as_uint(f);
})";

// The rounds come from the data, the same for the whole work-group.
const char kDataRounds[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint rounds, t[64];
  const size_t l = get_local_id(0), n = get_local_size(0), g = get_global_id(0) - get_global_offset(0);
  if (l == 0) rounds = in[get_group_id(0)] % 7 + 1;
  barrier(CLK_LOCAL_MEM_FENCE);
  const uint r = rounds;
  uint v = in[g] ^ (uint)l;
  for (uint i = 0; i < r; ++i) {
    t[l] = v;
    barrier(CLK_LOCAL_MEM_FENCE);
    v += t[(l + i) % n] >> 1;
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  out[g] = v + r;
})";

// Branches by work-group, one nested in a loop; a barrier in each arm.
const char kUniformBranches[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t l = get_local_id(0), n = get_local_size(0), g = get_global_id(0), grp = get_group_id(0);
  uint v = in[g];
  t[l] = v;
  if (grp % 3 == 0) {
    barrier(CLK_LOCAL_MEM_FENCE);
    v += t[n - 1 - l];
  } else if (grp % 3 == 1) {
    for (uint i = 0; i < 3; ++i) {
      barrier(CLK_LOCAL_MEM_FENCE);
      const uint w = t[(l + 1) % n];
      barrier(CLK_LOCAL_MEM_FENCE);
      t[l] = w + i;
      if (grp % 2 == 0) {
        work_group_barrier(CLK_LOCAL_MEM_FENCE);
        v ^= t[0];
      }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    v += t[l];
  }
  out[g] = v * 7u;
})";

// A private array written before a barrier and read, indexed by the data,
// after it.
const char kPrivateArray[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t l = get_local_id(0), g = get_global_id(0);
  uint a[16];
  for (uint i = 0; i < 16; ++i) a[i] = in[g] * (i + 1) + i;
  t[l] = in[g];
  barrier(CLK_LOCAL_MEM_FENCE);
  uint s = 0;
  for (uint i = 0; i < 16; ++i) s += a[(t[(l + i) % get_local_size(0)] + i) % 16];
  out[g] = s;
})";

// Vectors, doubles and the work-item ids across a barrier in a 2D range
// whose last work-groups are smaller.
const char kIdsAndVectors[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t lin = get_local_linear_id(), g = get_global_linear_id();
  const float4 v = (float4)(in[g], in[g] >> 3, in[g] >> 7, 1.5f) * 0.25f;
  const double d = (double)in[g] / 3.0;
  t[lin] = in[g];
  barrier(CLK_LOCAL_MEM_FENCE);
  const float4 w = v * (float)t[(lin + 1) % (get_local_size(0) * get_local_size(1))];
  out[8 * g] = as_uint(w.x + w.y + w.z + w.w);
  out[8 * g + 1] = (uint)(d * 1e3);
  out[8 * g + 2] = get_local_id(0) | get_local_id(1) << 8 | get_local_id(2) << 16;
  out[8 * g + 3] = get_global_id(0) | get_global_id(1) << 8 | get_global_id(2) << 16;
  out[8 * g + 4] = lin;
  out[8 * g + 5] = g;
  out[8 * g + 6] = get_local_size(0) | get_local_size(1) << 8 | get_group_id(1) << 16;
  out[8 * g + 7] = get_local_id(5) | get_global_id(7);
})";

// The same in three dimensions, from a global offset, two barriers apart.
const char kThreeDimensions[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t lin = get_local_linear_id(), g = get_global_linear_id();
  const size_t n = get_local_size(0) * get_local_size(1) * get_local_size(2);
  t[lin] = in[g] + get_global_id(2);
  barrier(CLK_LOCAL_MEM_FENCE);
  const uint a = t[n - 1 - lin];
  barrier(CLK_LOCAL_MEM_FENCE);
  t[lin] = a * 5u;
  barrier(CLK_LOCAL_MEM_FENCE);
  out[4 * g] = t[(lin + 2) % n];
  out[4 * g + 1] = get_local_id(0) | get_local_id(1) << 8 | get_local_id(2) << 16;
  out[4 * g + 2] = get_global_id(0) | get_global_id(1) << 8 | get_global_id(2) << 16;
  out[4 * g + 3] = lin | g << 8;
})";

// The work-group functions of every kind and a few types, in a loop, in a
// uniform branch and beside a barrier; the last work-groups smaller.
const char kWorkGroupFunctions[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[16];
  const size_t g = get_global_linear_id(), l = get_local_linear_id();
  const float f = (float)in[g] * 0.37f - 1e5f;
  float fs = 0.0f;
  for (int i = 0; i < 3; ++i) fs += work_group_reduce_add(f * (float)i) + work_group_scan_exclusive_add(f);
  out[8 * g] = as_uint(fs);
  out[8 * g + 1] = work_group_scan_inclusive_max((int)in[g] - (1 << 23));
  out[8 * g + 2] = (uint)work_group_reduce_min((ulong)in[g] << 20);
  t[l] = in[g];
  barrier(CLK_LOCAL_MEM_FENCE);
  out[8 * g + 3] = work_group_broadcast(t[(l + 1) % (get_local_size(0) * get_local_size(1))], 1, 0);
  out[8 * g + 4] = work_group_all(in[g] > 1000) | work_group_any(in[g] % 5 == 0) << 1;
  if (get_group_id(1) == 1)
    out[8 * g + 5] = as_uint((float)work_group_reduce_max((double)in[g] / 7.0));
  else
    out[8 * g + 5] = work_group_scan_exclusive_min(in[g]);
  out[8 * g + 6] = work_group_scan_inclusive_add((long)in[g] * 3);
  out[8 * g + 7] = work_group_broadcast((uint)g, get_local_size(0) - 1, get_local_size(1) - 1);
})";

// What keeps the fibers: a barrier in a function that is not inlined, more
// private memory across a barrier than the work-group's storage holds.

const char kBarrierInAFunction[] = R"(
__attribute__((noinline)) uint swap(__local uint* t, uint v) {
  const size_t l = get_local_id(0);
  t[l] = v;
  barrier(CLK_LOCAL_MEM_FENCE);
  return t[get_local_size(0) - 1 - l];
}
__kernel void k(__global const uint* in, __global uint* out) {
  __local uint t[64];
  const size_t g = get_global_id(0);
  out[g] = swap(t, in[g]) + 1;
})";
const char kLargePrivateArray[] = R"(
__kernel void k(__global const uint* in, __global uint* out) {
  const size_t g = get_global_id(0);
  volatile uint a[8192];
  for (uint i = 0; i < 64; ++i) a[i * 128 + g % 128] = in[g] + i;
  barrier(CLK_GLOBAL_MEM_FENCE);
  uint s = 0;
  for (uint i = 0; i < 64; ++i) s += a[i * 128 + g % 128];
  out[g] = s;
})";

constexpr unsigned kGroups = TEXELCALL_LAUNCH_WORK_GROUPS, kFibers = TEXELCALL_LAUNCH_BARRIERS;

const Case kCases[] = {
    {"loop carried", kLoopCarried, 1, {200, 1, 1}, {64, 1, 1}, {0, 0, 0}, 2, kGroups},
    {"rounds from the data", kDataRounds, 1, {150, 1, 1}, {32, 1, 1}, {3, 0, 0}, 1, kGroups},
    {"uniform branches", kUniformBranches, 1, {390, 1, 1}, {64, 1, 1}, {0, 0, 0}, 1, kGroups},
    {"private array", kPrivateArray, 1, {100, 1, 1}, {16, 1, 1}, {0, 0, 0}, 1, kGroups},
    {"ids and vectors", kIdsAndVectors, 2, {20, 10, 1}, {8, 4, 1}, {0, 0, 0}, 8, kGroups},
    {"three dimensions", kThreeDimensions, 3, {6, 5, 3}, {4, 2, 2}, {1, 2, 3}, 4, kGroups},
    {"work-group functions", kWorkGroupFunctions, 2, {10, 9, 1}, {4, 4, 1}, {0, 0, 0}, 8, kGroups},
    {"barrier in a function", kBarrierInAFunction, 1, {128, 1, 1}, {64, 1, 1}, {0, 0, 0}, 1, kFibers},
    {"large private array", kLargePrivateArray, 1, {256, 1, 1}, {64, 1, 1}, {0, 0, 0}, 1, kFibers},
};

// Builds `source`'s kernel k for the case's range with region splitting on
// or off.
tp::Result<tp::Built> build(const Case& c, const std::vector<uint32_t>& in, std::vector<uint32_t>& out, bool regions) {
  tp::Program program;
  if (tp::Status s = program.build_source(c.source, "regions.cl", options()); !s)
    return tp::Status::failure(s.message() + "\n" + program.log());
  tp::Result<tp::Kernel> kernel = program.kernel("k");
  if (!kernel) return kernel.status();
  std::vector<tp::Binding> bindings(2);
  bindings[0].pointer = reinterpret_cast<uint64_t>(in.data());
  bindings[1].pointer = reinterpret_cast<uint64_t>(out.data());
  tp::Specialisation sp;
  sp.work_dim = c.dims;
  for (unsigned d = 0; d < 3; ++d) sp.global_size[d] = c.global[d], sp.local_size[d] = d < c.dims ? c.local[d] : 0;
  setenv("TEXELCALL_REGIONS", regions ? "1" : "0", 1);
  tp::Result<tp::Built> built = kernel->build(bindings, sp);
  unsetenv("TEXELCALL_REGIONS");
  return built;
}

int launch(const Case& c, const tp::Built& built, unsigned threads) {
  const texelcall_ndrange range{c.dims,
                                {c.offset[0], c.offset[1], c.offset[2]},
                                {c.global[0], c.global[1], c.global[2]},
                                {c.local[0], c.local[1], c.local[2]}};
  const texelcall_launch_options o{threads, built.launch_flags(), size_t(built.local_memory()), 0};
  return texelcall_launch_with(&range, built.work_item(), nullptr, &o);
}

std::vector<uint32_t> input(size_t n) {
  std::vector<uint32_t> in(n);
  uint32_t s = 12345;
  for (uint32_t& v : in) v = (s = s * 1103515245u + 12345u) >> 8;
  return in;
}

TEST(Regions, EachKernelGivesTheFibersBitsAtOneThreadAndAtAll) {
  constexpr uint32_t kUnwritten = 0xdeadbeef;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const size_t items = c.global[0] * c.global[1] * c.global[2];
    const std::vector<uint32_t> in = input(items);
    std::vector<uint32_t> out(items * c.words);
    tp::Result<tp::Built> split = build(c, in, out, true);
    ASSERT_TRUE(split.ok()) << split.message();
    tp::Result<tp::Built> fibers = build(c, in, out, false);
    ASSERT_TRUE(fibers.ok()) << fibers.message();
    EXPECT_EQ(split->launch_flags(), c.flags);
    EXPECT_EQ(fibers->launch_flags(), kFibers);
    std::vector<uint32_t> want;
    for (const tp::Built* b : {&*fibers, &*split})
      for (unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(b == &*split ? "split" : "fibers");
        SCOPED_TRACE(threads);
        std::fill(out.begin(), out.end(), kUnwritten);
        ASSERT_EQ(launch(c, *b, threads), TEXELCALL_LAUNCH_OK);
        if (want.empty()) {
          want = out;
          EXPECT_EQ(std::count(want.begin(), want.end(), kUnwritten), 0);
        }
        ASSERT_EQ(out, want);
      }
  }
}

// Barriers not every work-item reaches: in a branch of some, in a loop of
// as many rounds as the work-item's parity asks for, two different ones; and
// a broadcast from outside the work-group. Both builds stop at the first
// work-group with the same line.
TEST(Regions, DivergentBarriersAreReportedAsTheFibersReportThem) {
  const char* const sources[] = {
      R"(__kernel void k(__global const uint* in, __global uint* out) {
  if (get_local_id(0) < 3) barrier(CLK_LOCAL_MEM_FENCE);
  out[get_global_id(0)] = 1;
})",
      R"(__kernel void k(__global const uint* in, __global uint* out) {
  for (uint i = 0; i < get_local_id(0) % 2 + 1; ++i) barrier(CLK_LOCAL_MEM_FENCE);
  out[get_global_id(0)] = 1;
})",
      R"(__kernel void k(__global const uint* in, __global uint* out) {
  if (get_global_id(0) == 37) { barrier(CLK_LOCAL_MEM_FENCE); out[get_global_id(0)] = 2; }
  else { work_group_barrier(CLK_LOCAL_MEM_FENCE); out[get_global_id(0) + 1] = 1; }
})",
      R"(__kernel void k(__global const uint* in, __global uint* out) {
  out[get_global_id(0)] = work_group_broadcast(in[get_global_id(0)], get_group_id(0) == 2 ? 99 : 1);
})",
  };

  for (const char* source : sources) {
    SCOPED_TRACE(source);
    const Case c{"divergent", source, 1, {64, 1, 1}, {16, 1, 1}, {0, 0, 0}, 1, kGroups};
    const std::vector<uint32_t> in = input(64);
    std::vector<uint32_t> out(65);
    tp::Result<tp::Built> split = build(c, in, out, true);
    ASSERT_TRUE(split.ok()) << split.message();
    tp::Result<tp::Built> fibers = build(c, in, out, false);
    ASSERT_TRUE(fibers.ok()) << fibers.message();
    EXPECT_EQ(split->launch_flags(), kGroups);
    std::string lines[2];
    int k = 0;
    for (const tp::Built* b : {&*fibers, &*split}) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(launch(c, *b, 1), TEXELCALL_LAUNCH_DIVERGENT_BARRIER);
      lines[k++] = testing::internal::GetCapturedStderr();
      testing::internal::CaptureStderr();
      EXPECT_EQ(launch(c, *b, 0), TEXELCALL_LAUNCH_DIVERGENT_BARRIER);
      testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(lines[0].rfind("texelcall: work-", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("; the launch stops\n"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);
  }
}

}  // namespace
