// The launcher and the work-item functions, driven through kernels compiled
// by clang-14 (tests/kernels/launch.cl, barrier.cl): every work-item runs
// exactly once and sees the ids, sizes and offsets OpenCL C defines for it,
// with and without barriers; work-groups wait for each other at barriers,
// share their __local block, and stop when a barrier diverges.
#include <gtest/gtest.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "launch/kernel_symbols.h"
#include "nm.h"
#include "texelcall/launch.h"
#include "texelcall/work_items.h"

namespace {

struct ItemRecord {  // the kernel's item_record
  uint32_t work_dim;
  uint32_t pad;
  uint64_t global_id[3], local_id[3], group_id[3], global_size[3], local_size[3], num_groups[3], global_offset[3];
  uint64_t beyond[7];
};

}  // namespace

extern "C" void record_items(ItemRecord* out);
extern "C" void with_barrier(int* out);
extern "C" void with_work_group_barrier(int* out);
extern "C" void with_scoped_barrier(int* out);
extern "C" void record_linear(uint64_t* out);
extern "C" void reverse_groups(const int* in, int* out, int* tile);
extern "C" void group_sums(const float* in, float* out, float* part);
extern "C" void rotate_by_parity(const int* in, int* out, int* tile);
extern "C" void returns_before_barrier(int* out);
extern "C" void barrier_skipped_by_first(int* out);
extern "C" void two_barriers(int* out);
extern "C" void overflows_stack(int* out, int n);
extern "C" void work_group_int(const int32_t* in, int32_t* out);
extern "C" void work_group_uint(const uint32_t* in, uint32_t* out);
extern "C" void work_group_long(const int64_t* in, int64_t* out);
extern "C" void work_group_ulong(const uint64_t* in, uint64_t* out);
extern "C" void work_group_float(const float* in, float* out);
extern "C" void work_group_double(const double* in, double* out);
extern "C" void work_group_votes(const int* in, int* out);
extern "C" void broadcast_outside(int* out);

namespace {

struct RecordArgs {
  ItemRecord* out;
  std::atomic<int>* calls;
};

void record_items_item(void* ctx) {
  RecordArgs* a = static_cast<RecordArgs*>(ctx);
  a->calls->fetch_add(1, std::memory_order_relaxed);
  record_items(a->out);
}

struct Case {
  unsigned dims;
  size_t offset[3], global[3], local[3];
  unsigned threads;
};

texelcall_launch_options with_barriers(unsigned threads) {
  texelcall_launch_options o{};
  o.threads = threads;
  o.flags = TEXELCALL_LAUNCH_BARRIERS;
  return o;
}

void check_range(const Case& c, unsigned flags) {
  texelcall_ndrange range{c.dims, {c.offset[0], c.offset[1], c.offset[2]},
                          {c.global[0], c.global[1], c.global[2]}, {c.local[0], c.local[1], c.local[2]}};
  size_t g[3] = {1, 1, 1}, off[3] = {0, 0, 0}, l[3] = {1, 1, 1};
  bool chosen = c.local[0] == 0;
  size_t defaults[3];
  texelcall_default_local_size(&range, defaults);
  for (unsigned d = 0; d < c.dims; ++d) {
    g[d] = c.global[d];
    off[d] = c.offset[d];
    l[d] = chosen ? defaults[d] : c.local[d];
    if (l[d] > g[d]) l[d] = g[d];
  }
  const size_t items = g[0] * g[1] * g[2];
  std::vector<ItemRecord> out(items);
  std::memset(out.data(), 0xEE, items * sizeof(ItemRecord));
  std::atomic<int> calls{0};
  RecordArgs args{out.data(), &calls};
  texelcall_launch_options options{c.threads, flags, 0, 0};
  ASSERT_EQ(texelcall_launch_with(&range, record_items_item, &args, &options), TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(size_t(calls.load()), items);

  for (size_t z = 0; z < g[2]; ++z)
    for (size_t y = 0; y < g[1]; ++y)
      for (size_t x = 0; x < g[0]; ++x) {
        const ItemRecord& r = out[(z * g[1] + y) * g[0] + x];
        const size_t pos[3] = {x, y, z};
        SCOPED_TRACE(testing::Message() << "work-item (" << x << ", " << y << ", " << z << ")");
        ASSERT_EQ(r.work_dim, c.dims);
        for (int d = 0; d < 3; ++d) {
          const size_t group = pos[d] / l[d];
          const size_t groups = (g[d] + l[d] - 1) / l[d];
          const size_t this_local = group + 1 < groups ? l[d] : g[d] - group * l[d];
          EXPECT_EQ(r.global_id[d], off[d] + pos[d]) << d;
          EXPECT_EQ(r.local_id[d], pos[d] % l[d]) << d;
          EXPECT_EQ(r.group_id[d], group) << d;
          EXPECT_EQ(r.global_size[d], g[d]) << d;
          EXPECT_EQ(r.local_size[d], this_local) << d;
          EXPECT_EQ(r.num_groups[d], groups) << d;
          EXPECT_EQ(r.global_offset[d], off[d]) << d;
        }
        // Beyond the last dimension: ids 0, sizes 1, offset 0.
        const uint64_t beyond[7] = {0, 0, 0, 1, 1, 1, 0};
        for (int k = 0; k < 7; ++k) EXPECT_EQ(r.beyond[k], beyond[k]) << k;
        if (testing::Test::HasFailure()) return;
      }
}

TEST(Launch, EveryWorkItemRunsOnceWithItsIds) {
  const Case cases[] = {
      {1, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1},
      {1, {0, 0, 0}, {1000, 0, 0}, {0, 0, 0}, 8},
      {1, {5, 0, 0}, {1000, 0, 0}, {7, 0, 0}, 3},  // non-uniform: 142 groups of 7, one of 6
      {1, {0, 0, 0}, {1031, 0, 0}, {0, 0, 0}, 4},  // a prime above 256: groups of 1
      {2, {3, 9, 0}, {33, 17, 0}, {8, 4, 0}, 8},
      {2, {0, 0, 0}, {64, 48, 0}, {0, 0, 0}, 2},
      {2, {0, 0, 0}, {5, 5, 0}, {16, 16, 0}, 8},   // local larger than global
      {3, {1, 2, 3}, {5, 6, 7}, {2, 3, 4}, 8},
      {3, {0, 0, 0}, {9, 4, 3}, {0, 0, 0}, 0},     // 0 threads: one per hardware thread
  };
  for (const Case& c : cases)
    for (unsigned flags : {0u, TEXELCALL_LAUNCH_BARRIERS}) {
      SCOPED_TRACE(testing::Message() << c.dims << "D range " << c.global[0] << " x " << c.global[1] << " x "
                                      << c.global[2] << ", local " << c.local[0] << " x " << c.local[1] << " x "
                                      << c.local[2] << ", " << c.threads << " threads, flags " << flags);
      check_range(c, flags);
    }
}

void record_linear_item(void* ctx) { record_linear(static_cast<uint64_t*>(ctx)); }

// get_global_linear_id, get_local_linear_id and get_enqueued_local_size as
// OpenCL C 2.0 defines them: the linear ids count from the global offset,
// x fastest, and the local one uses the work-group's own (possibly smaller)
// size.
TEST(Launch, LinearIdsAndEnqueuedSizes) {
  const Case cases[] = {
      {1, {9, 0, 0}, {10, 1, 1}, {4, 1, 1}, 2},
      {2, {3, 5, 0}, {7, 5, 1}, {3, 2, 1}, 4},
      {3, {1, 2, 3}, {5, 4, 3}, {2, 3, 2}, 8},
      {3, {0, 0, 0}, {4, 4, 4}, {4, 4, 4}, 1},
  };
  for (const Case& c : cases)
    for (unsigned flags : {0u, TEXELCALL_LAUNCH_BARRIERS}) {
      SCOPED_TRACE(testing::Message() << c.dims << "D range " << c.global[0] << " x " << c.global[1] << " x "
                                      << c.global[2] << ", flags " << flags);
      texelcall_ndrange range{c.dims,
                              {c.offset[0], c.offset[1], c.offset[2]},
                              {c.global[0], c.global[1], c.global[2]},
                              {c.local[0], c.local[1], c.local[2]}};
      const size_t* g = c.global;
      const size_t* l = c.local;
      std::vector<uint64_t> out(5 * g[0] * g[1] * g[2], ~uint64_t(0));
      texelcall_launch_options options{c.threads, flags, 0, 0};
      ASSERT_EQ(texelcall_launch_with(&range, record_linear_item, out.data(), &options), TEXELCALL_LAUNCH_OK);
      for (size_t z = 0; z < g[2]; ++z)
        for (size_t y = 0; y < g[1]; ++y)
          for (size_t x = 0; x < g[0]; ++x) {
            const size_t linear = (z * g[1] + y) * g[0] + x;
            // This work-group's sizes: the last one in a dimension keeps what is left.
            size_t ls[3];
            const size_t pos[3] = {x, y, z};
            for (int d = 0; d < 3; ++d) ls[d] = std::min(l[d], g[d] - pos[d] / l[d] * l[d]);
            const size_t local_linear = ((z % l[2]) * ls[1] + y % l[1]) * ls[0] + x % l[0];
            const uint64_t* r = &out[5 * linear];
            const uint64_t expected[5] = {linear, local_linear, l[0], l[1], l[2]};
            for (int k = 0; k < 5; ++k) ASSERT_EQ(r[k], expected[k]) << "(" << x << ", " << y << ", " << z << ") " << k;
          }
    }
}

TEST(Launch, DefaultWorkGroupsDivideTheRange) {
  const std::tuple<unsigned, size_t, size_t, size_t, size_t, size_t, size_t> cases[] = {
      {1, 1000, 1, 1, 250, 1, 1}, {1, 4096, 1, 1, 256, 1, 1}, {1, 97, 1, 1, 97, 1, 1}, {1, 1031, 1, 1, 1, 1, 1},
      {2, 256, 256, 1, 16, 16, 1}, {2, 30, 7, 1, 15, 7, 1},   {3, 64, 64, 64, 8, 8, 8},
  };
  for (const auto& [dims, gx, gy, gz, lx, ly, lz] : cases) {
    texelcall_ndrange range{dims, {0, 0, 0}, {gx, gy, gz}, {0, 0, 0}};
    size_t l[3];
    texelcall_default_local_size(&range, l);
    EXPECT_EQ(l[0], lx);
    EXPECT_EQ(l[1], ly);
    EXPECT_EQ(l[2], lz);
  }
}

void never_called(void* ctx) { static_cast<std::atomic<int>*>(ctx)->fetch_add(1); }

TEST(Launch, InvalidRangesRunNothing) {
  std::atomic<int> calls{0};
  const std::pair<texelcall_ndrange, int> cases[] = {
      {{0, {0, 0, 0}, {4, 1, 1}, {0, 0, 0}}, TEXELCALL_LAUNCH_INVALID_WORK_DIM},
      {{4, {0, 0, 0}, {4, 1, 1}, {0, 0, 0}}, TEXELCALL_LAUNCH_INVALID_WORK_DIM},
      {{2, {0, 0, 0}, {4, 0, 1}, {0, 0, 0}}, TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE},
      {{1, {SIZE_MAX, 0, 0}, {2, 1, 1}, {0, 0, 0}}, TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE},
      {{3, {0, 0, 0}, {SIZE_MAX / 2, 4, 1}, {0, 0, 0}}, TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE},
      {{2, {0, 0, 0}, {4, 4, 1}, {2, 0, 0}}, TEXELCALL_LAUNCH_INVALID_LOCAL_SIZE},
  };
  for (const auto& [range, expected] : cases) EXPECT_EQ(texelcall_launch(&range, never_called, &calls, 4), expected);
  texelcall_ndrange ok{1, {0, 0, 0}, {4, 1, 1}, {0, 0, 0}};
  EXPECT_EQ(texelcall_launch(nullptr, never_called, &calls, 4), TEXELCALL_LAUNCH_INVALID_ARGUMENT);
  EXPECT_EQ(texelcall_launch(&ok, nullptr, &calls, 4), TEXELCALL_LAUNCH_INVALID_ARGUMENT);
  // Options: unknown flags, fibers and work-group functions at once; with
  // either, work-groups beyond the limit.
  for (unsigned flags : {4u, TEXELCALL_LAUNCH_BARRIERS | TEXELCALL_LAUNCH_WORK_GROUPS}) {
    texelcall_launch_options unknown{4, flags, 0, 0};
    EXPECT_EQ(texelcall_launch_with(&ok, never_called, &calls, &unknown), TEXELCALL_LAUNCH_INVALID_OPTIONS);
  }
  for (unsigned flags : {TEXELCALL_LAUNCH_BARRIERS, TEXELCALL_LAUNCH_WORK_GROUPS}) {
    const texelcall_launch_options waits{4, flags, 0, 0};
    texelcall_ndrange wide{1, {0, 0, 0}, {2050, 1, 1}, {TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE + 1, 1, 1}};
    EXPECT_EQ(texelcall_launch_with(&wide, never_called, &calls, &waits), TEXELCALL_LAUNCH_INVALID_WORK_GROUP_SIZE);
    texelcall_ndrange cube{3, {0, 0, 0}, {16, 16, 8}, {16, 16, 8}};  // 2048 work-items in one group
    EXPECT_EQ(texelcall_launch_with(&cube, never_called, &calls, &waits), TEXELCALL_LAUNCH_INVALID_WORK_GROUP_SIZE);
  }
  EXPECT_EQ(calls.load(), 0);
  // Without barriers a work-group may be as large as the range.
  texelcall_ndrange one_group{1, {0, 0, 0}, {5000, 1, 1}, {5000, 1, 1}};
  EXPECT_EQ(texelcall_launch(&one_group, never_called, &calls, 4), TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(calls.exchange(0), 5000);
  // Unused dimensions are ignored, whatever they hold.
  texelcall_ndrange loose{1, {0, 77, 77}, {4, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(texelcall_launch(&loose, never_called, &calls, 2), TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(calls.load(), 4);
  EXPECT_EQ(texelcall_launch_with(&loose, never_called, &calls, nullptr), TEXELCALL_LAUNCH_OK);  // NULL: defaults
  EXPECT_EQ(calls.load(), 8);
}

TEST(Launch, CppCallableAndStateOutsideALaunch) {
  // Outside a launch: a single work-item of a 1D range of size 1.
  EXPECT_EQ(get_work_dim(), 1u);
  EXPECT_EQ(get_global_size(0), 1u);
  EXPECT_EQ(get_global_id(0), 0u);
  EXPECT_EQ(get_num_groups(2), 1u);

  std::vector<std::atomic<int>> hits(6 * 5);
  std::set<std::thread::id> threads;
  std::mutex m;
  texelcall_ndrange range = texelcall::ndrange(6, 5);
  range.local_size[0] = 2;
  range.local_size[1] = 1;
  int rc = texelcall::launch(
      range,
      [&] {
        hits[get_global_id(1) * 6 + get_global_id(0)]++;
        EXPECT_EQ(get_global_linear_id(), get_global_id(1) * 6 + get_global_id(0));
        EXPECT_EQ(get_local_linear_id(), get_local_id(0));
        EXPECT_EQ(get_enqueued_local_size(0), 2u);
        std::lock_guard<std::mutex> lock(m);
        threads.insert(std::this_thread::get_id());
      },
      4);
  EXPECT_EQ(rc, TEXELCALL_LAUNCH_OK);
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  EXPECT_LE(threads.size(), 4u);
  // The launching thread's state is back to the single work-item.
  EXPECT_EQ(get_work_dim(), 1u);
  EXPECT_EQ(get_global_size(1), 1u);
}

using BarrierKernel = void (*)(int*);
struct BarrierArgs {
  BarrierKernel kernel;
  int* out;
};
void barrier_item(void* ctx) {
  BarrierArgs* a = static_cast<BarrierArgs*>(ctx);
  a->kernel(a->out);
}

void run_barrier_kernel(BarrierKernel k) {
  int out[8] = {};
  BarrierArgs args{k, out};
  texelcall_ndrange range = texelcall::ndrange(8);
  texelcall_launch(&range, barrier_item, &args, 2);
}

TEST(LaunchDeathTest, BarriersWithoutTheFlagStopTheKernel) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  const BarrierKernel kernels[] = {with_barrier, with_work_group_barrier, with_scoped_barrier};
  for (BarrierKernel k : kernels) {
    EXPECT_DEATH(run_barrier_kernel(k), "launched without TEXELCALL_LAUNCH_BARRIERS");
  }
}

// ---- Barriers and __local memory -------------------------------------------

struct TileArgs {
  const void* in;
  void* out;
};
void reverse_groups_item(void* ctx) {
  const TileArgs* a = static_cast<const TileArgs*>(ctx);
  reverse_groups(static_cast<const int*>(a->in), static_cast<int*>(a->out),
                 static_cast<int*>(texelcall_local_memory()));
}
void group_sums_item(void* ctx) {
  const TileArgs* a = static_cast<const TileArgs*>(ctx);
  group_sums(static_cast<const float*>(a->in), static_cast<float*>(a->out),
             static_cast<float*>(texelcall_local_memory()));
}
void rotate_by_parity_item(void* ctx) {
  const TileArgs* a = static_cast<const TileArgs*>(ctx);
  rotate_by_parity(static_cast<const int*>(a->in), static_cast<int*>(a->out),
                   static_cast<int*>(texelcall_local_memory()));
}

std::vector<int> counting(size_t n) {
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = int(i * 7 + 3);
  return v;
}

// Every work-group reads what its other work-items wrote to the tile before
// the barrier: 1-3 dimensions, uniform and non-uniform, small and the
// largest work-groups, one thread and all of them.
TEST(LaunchBarriers, WorkItemsSeeEachOthersTileWrites) {
  const Case cases[] = {
      {1, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 1},
      {1, {0, 0, 0}, {1000, 1, 1}, {64, 1, 1}, 0},  // a last group of 40
      {1, {4, 0, 0}, {4096, 1, 1}, {1024, 1, 1}, 0},
      {2, {0, 0, 0}, {70, 45, 1}, {16, 16, 1}, 0},  // non-uniform in both
      {2, {0, 0, 0}, {64, 64, 1}, {8, 8, 1}, 1},
      {3, {1, 1, 1}, {9, 10, 11}, {4, 4, 4}, 0},
      {2, {0, 0, 0}, {256, 256, 1}, {0, 0, 1}, 0},  // the launcher's choice: 16 x 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dims << "D " << c.global[0] << " x " << c.global[1] << " x " << c.global[2]
                                    << ", local " << c.local[0] << " x " << c.local[1] << " x " << c.local[2]);
    texelcall_ndrange range{c.dims,
                            {c.offset[0], c.offset[1], c.offset[2]},
                            {c.global[0], c.global[1], c.global[2]},
                            {c.local[0], c.local[1], c.local[2]}};
    size_t l[3] = {c.local[0], c.local[1], c.local[2]};
    if (l[0] == 0) texelcall_default_local_size(&range, l);
    const size_t* g = c.global;
    const std::vector<int> in = counting(g[0] * g[1] * g[2]);
    std::vector<int> out(in.size(), -1);
    TileArgs args{in.data(), out.data()};
    texelcall_launch_options options = with_barriers(c.threads);
    options.local_memory = l[0] * l[1] * l[2] * sizeof(int);
    ASSERT_EQ(texelcall_launch_with(&range, reverse_groups_item, &args, &options), TEXELCALL_LAUNCH_OK);
    for (size_t z = 0; z < g[2]; ++z)
      for (size_t y = 0; y < g[1]; ++y)
        for (size_t x = 0; x < g[0]; ++x) {
          // The work-item of the mirrored local position in the same work-group.
          const size_t pos[3] = {x, y, z};
          size_t ls[3], lid[3], base[3];
          for (int d = 0; d < 3; ++d) {
            base[d] = pos[d] / l[d] * l[d];
            ls[d] = std::min(l[d], g[d] - base[d]);
            lid[d] = pos[d] - base[d];
          }
          const size_t n = ls[0] * ls[1] * ls[2];
          const size_t mirror = n - 1 - ((lid[2] * ls[1] + lid[1]) * ls[0] + lid[0]);
          const size_t mx = base[0] + mirror % ls[0], my = base[1] + mirror / ls[0] % ls[1],
                       mz = base[2] + mirror / (ls[0] * ls[1]);
          const size_t self = (z * g[1] + y) * g[0] + x, other = (mz * g[1] + my) * g[0] + mx;
          // Round two: v = in[other], and the mirror's v is in[self].
          ASSERT_EQ(out[self], in[self] * 3 - in[other]) << "(" << x << ", " << y << ", " << z << ")";
        }
  }
}

// The tree sum of group_sums, on the host in the kernel's order.
float tree_sum(std::vector<float> part) {
  for (size_t n = part.size(); n > 1; n = (n + 1) / 2)
    for (size_t i = 0; i < n / 2; ++i) part[i] += part[i + (n + 1) / 2];
  return part[0];
}

// A barrier inside a loop: every work-group size up to the largest, the
// sums bit for bit the host's at one thread and at all.
TEST(LaunchBarriers, BarrierInALoopSumsEveryGroupSize) {
  std::vector<float> in(3 * 1024 + 17);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 1.0f / float(i + 1) + float(i % 13) * 0.37f;
  for (size_t local : {size_t(1), size_t(2), size_t(3), size_t(31), size_t(100), size_t(256), size_t(1000),
                       size_t(TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE)}) {
    const size_t groups = (in.size() + local - 1) / local;
    std::vector<uint32_t> expected(groups);
    for (size_t gr = 0; gr < groups; ++gr) {
      const size_t first = gr * local, n = std::min(local, in.size() - first);
      const float sum = tree_sum(std::vector<float>(in.begin() + first, in.begin() + first + n));
      std::memcpy(&expected[gr], &sum, 4);
    }
    for (unsigned threads : {1u, 0u}) {
      SCOPED_TRACE(testing::Message() << "local " << local << ", threads " << threads);
      std::vector<float> out(groups, -1.0f);
      TileArgs args{in.data(), out.data()};
      texelcall_ndrange range{1, {0, 0, 0}, {in.size(), 1, 1}, {local, 1, 1}};
      texelcall_launch_options options = with_barriers(threads);
      options.local_memory = local * sizeof(float);
      ASSERT_EQ(texelcall_launch_with(&range, group_sums_item, &args, &options), TEXELCALL_LAUNCH_OK);
      std::vector<uint32_t> bits(groups);
      std::memcpy(bits.data(), out.data(), groups * 4);
      EXPECT_EQ(bits, expected);
    }
  }
}

TEST(LaunchBarriers, BarriersInBranchesTheWholeGroupTakes) {
  const size_t n = 1000, local = 24;  // a last group of 16
  const std::vector<int> in = counting(n);
  std::vector<int> out(n, -1);
  TileArgs args{in.data(), out.data()};
  texelcall_ndrange range{1, {0, 0, 0}, {n, 1, 1}, {local, 1, 1}};
  texelcall_launch_options options = with_barriers(0);
  options.local_memory = local * sizeof(int);
  ASSERT_EQ(texelcall_launch_with(&range, rotate_by_parity_item, &args, &options), TEXELCALL_LAUNCH_OK);
  for (size_t i = 0; i < n; ++i) {
    const size_t base = i / local * local, size = std::min(local, n - base), lid = i - base;
    const size_t from = (i / local) & 1 ? (lid + 1) % size : (lid + size - 1) % size;
    ASSERT_EQ(out[i], in[base + from]) << i;
  }
}

using OutKernel = void (*)(int*);
struct OutArgs {
  OutKernel kernel;
  int* out;
};
void out_kernel_item(void* ctx) {
  const OutArgs* a = static_cast<const OutArgs*>(ctx);
  a->kernel(a->out);
}

// A barrier that not every work-item of the work-group reaches stops the
// launch with one line naming the work-item; later work-groups do not start.
TEST(LaunchBarriers, DivergentBarriersStopTheLaunch) {
  const std::pair<OutKernel, const char*> cases[] = {
      {returns_before_barrier,
       "texelcall: work-item (3, 0, 0) of work-group (0, 0, 0) returned while work-item 0 of its work-group waits "
       "at a barrier"},
      {barrier_skipped_by_first,
       "texelcall: work-item (1, 0, 0) of work-group (0, 0, 0) waits at a barrier that work-item 0 of its "
       "work-group returned without"},
      {two_barriers,
       "texelcall: work-item (2, 0, 0) of work-group (0, 0, 0) waits at another barrier than work-item 0 of its "
       "work-group"},
  };
  for (const auto& [kernel, message] : cases) {
    std::vector<int> out(64 * 8, 0);
    OutArgs args{kernel, out.data()};
    texelcall_ndrange range{1, {0, 0, 0}, {out.size(), 1, 1}, {8, 1, 1}};
    const texelcall_launch_options options = with_barriers(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(texelcall_launch_with(&range, out_kernel_item, &args, &options), TEXELCALL_LAUNCH_DIVERGENT_BARRIER);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The first work-group stopped; no later one ran.
    EXPECT_EQ(std::count(out.begin() + 8, out.end(), 0), long(out.size() - 8));
    // The thread's stacks serve the next launch.
    std::vector<int> in = counting(256), back(256);
    TileArgs tile{in.data(), back.data()};
    texelcall_ndrange next{1, {0, 0, 0}, {256, 1, 1}, {32, 1, 1}};
    texelcall_launch_options again = with_barriers(1);
    again.local_memory = 32 * sizeof(int);
    ASSERT_EQ(texelcall_launch_with(&next, reverse_groups_item, &tile, &again), TEXELCALL_LAUNCH_OK);
    EXPECT_EQ(back[0], in[0] * 3 - in[31]);
  }
}

struct StackArgs {
  int* out;
  int n;
};
void overflows_stack_item(void* ctx) {
  const StackArgs* a = static_cast<const StackArgs*>(ctx);
  overflows_stack(a->out, a->n);
}

int run_deep_kernel(int n, size_t stack_size) {
  std::vector<int> out(16);
  StackArgs args{out.data(), n};
  texelcall_ndrange range{1, {0, 0, 0}, {16, 1, 1}, {16, 1, 1}};
  texelcall_launch_options options = with_barriers(1);
  options.stack_size = stack_size;
  const int rc = texelcall_launch_with(&range, overflows_stack_item, &args, &options);
  return rc == TEXELCALL_LAUNCH_OK && out[15] == n ? 0 : 1;
}

// A work-item that overflows its stack hits the guard page below it.
TEST(LaunchBarriersDeathTest, StackOverflowFaults) {
  GTEST_FLAG_SET(death_test_style, TEXELCALL_DEATH_TEST_STYLE);
  EXPECT_EQ(run_deep_kernel(12345, 1 << 20), 0);    // 256 KB in a stack of 1 MB
  EXPECT_DEATH(run_deep_kernel(12345, 65536), "");  // in 64 KB (the default, but in sanitizer builds)
}

// Each work-group in flight has its own __local block, 128-byte aligned,
// reused by the next launch; none without the option.
TEST(LaunchLocalMemory, OneAlignedBlockPerWorkGroupInFlight) {
  for (size_t bytes : {size_t(1), size_t(100), size_t(4096), size_t(70000)}) {
    for (unsigned flags : {0u, TEXELCALL_LAUNCH_BARRIERS}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes, flags " << flags);
      std::atomic<int> bad{0};
      texelcall_ndrange range{1, {0, 0, 0}, {64 * 16, 1, 1}, {16, 1, 1}};
      texelcall_launch_options options{0, flags, bytes, 0};
      const int rc = texelcall::launch(
          range,
          [&] {
            unsigned char* block = static_cast<unsigned char*>(texelcall_local_memory());
            const unsigned char mark = static_cast<unsigned char>(get_group_id(0) * 3 + 1);
            if (!block || reinterpret_cast<uintptr_t>(block) % 128 != 0) ++bad;
            if (get_local_id(0) == 0) std::memset(block, mark, bytes);
            // Every work-item of the work-group finds its own mark throughout.
            for (size_t i = get_local_id(0); i < bytes; i += 16)
              if (block[i] != mark) ++bad;
          },
          options);
      EXPECT_EQ(rc, TEXELCALL_LAUNCH_OK);
      EXPECT_EQ(bad.load(), 0);
    }
  }
  EXPECT_EQ(texelcall_local_memory(), nullptr);  // outside a launch
  void* seen = &seen;
  texelcall::launch(
      texelcall::ndrange(4), [&] { seen = texelcall_local_memory(); }, 1);
  EXPECT_EQ(seen, nullptr);
}

// The floating-point control register (MXCSR, FPCR), and its rounding and
// flush-to-zero fields: kModes are nearest, down, up, and toward zero with
// flush-to-zero.
#if defined(__x86_64__)
unsigned fp_control() { return _mm_getcsr(); }
void set_fp_control(unsigned v) { _mm_setcsr(v); }
constexpr unsigned kModeMask = _MM_ROUND_MASK | _MM_FLUSH_ZERO_MASK;
constexpr unsigned kModes[4] = {_MM_ROUND_NEAREST, _MM_ROUND_DOWN, _MM_ROUND_UP,
                                _MM_ROUND_TOWARD_ZERO | _MM_FLUSH_ZERO_ON};
#elif defined(__aarch64__)
unsigned fp_control() {
  uint64_t v;
  __asm__ volatile("mrs %0, fpcr" : "=r"(v));
  return unsigned(v);
}
void set_fp_control(unsigned v) { __asm__ volatile("msr fpcr, %0" ::"r"(uint64_t(v))); }
constexpr unsigned kModeMask = 3u << 22 | 1u << 24;  // RMode, FZ
constexpr unsigned kModes[4] = {0u << 22, 2u << 22, 1u << 22, 3u << 22 | 1u << 24};
#endif

// Every fiber keeps its own floating-point control word: a work-item's
// rounding mode and flush-to-zero survive the other work-items' turns, and
// the launching thread's come back.
TEST(LaunchBarriers, FibersKeepTheirFloatingPointControl) {
  const unsigned before = fp_control();
  std::atomic<int> bad{0};
  const int rc = texelcall::launch(
      texelcall_ndrange{1, {0, 0, 0}, {64, 1, 1}, {16, 1, 1}},
      [&] {
        const unsigned mine = (fp_control() & ~kModeMask) | kModes[get_local_id(0) % 4];
        set_fp_control(mine);
        barrier(0);
        if (fp_control() != mine) ++bad;
        barrier(0);
        if (fp_control() != mine) ++bad;
      },
      with_barriers(1));
  EXPECT_EQ(rc, TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(fp_control(), before);
}

// A launch from inside a work-item runs, and the work-item finds its own
// ids again afterwards; a barrier launch from a barrier work-item, whose
// thread's stacks are in use, is refused.
TEST(LaunchBarriers, LaunchesFromInsideAWorkItem) {
  std::atomic<int> bad{0}, inner{0};
  const int rc = texelcall::launch(
      texelcall_ndrange{1, {0, 0, 0}, {8, 1, 1}, {4, 1, 1}},
      [&] {
        const size_t id = get_global_id(0);
        barrier(0);
        texelcall::launch(
            texelcall::ndrange(3), [&] { ++inner; }, 1);
        auto refused = [] {};
        if (texelcall::launch(texelcall::ndrange(2), refused, with_barriers(1)) != TEXELCALL_LAUNCH_INVALID_OPTIONS)
          ++bad;
        barrier(0);
        if (get_global_id(0) != id || get_local_size(0) != 4) ++bad;
      },
      with_barriers(2));
  EXPECT_EQ(rc, TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(inner.load(), 24);
}

// Tiny launches run on the launching thread alone (4 work-groups of 4: the
// first one's time says the other three are not worth waking a thread
// for); long ones spread.
TEST(LaunchPool, SmallLaunchesStayOnTheCallingThread) {
  // Each work-item notes its thread in its own slot: cheap enough for any build.
  // Whether the pool is woken depends on how long the first chunk took, so a
  // machine that is slow for a moment (an emulator translating the code on its
  // first run, a loaded CI machine) may share once: the first launch warms the
  // code up, and one of a few launches must stay on the calling thread.
  const std::vector<std::thread::id> mine(16, std::this_thread::get_id());
  bool stayed = false;
  for (int attempt = 0; attempt < 6 && !stayed; ++attempt) {
    std::vector<std::thread::id> seen(16);
    ASSERT_EQ(texelcall::launch(
                  texelcall_ndrange{1, {0, 0, 0}, {16, 1, 1}, {4, 1, 1}},
                  [&] { seen[get_global_id(0)] = std::this_thread::get_id(); }, 0),
              TEXELCALL_LAUNCH_OK);
    stayed = attempt > 0 && seen == mine;
  }
  EXPECT_TRUE(stayed) << "every launch of 16 work-items woke the pool";
  if (std::thread::hardware_concurrency() < 2) return;
  std::set<std::thread::id> ids;
  std::mutex m;
  auto slow = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      ids.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  ASSERT_EQ(texelcall::launch(texelcall_ndrange{1, {0, 0, 0}, {64, 1, 1}, {1, 1, 1}}, slow, 0), TEXELCALL_LAUNCH_OK);
  EXPECT_GT(ids.size(), 1u);
}

// ---- Work-group functions ---------------------------------------------------

template <class T>
struct WorkGroupArgs {
  void (*kernel)(const T*, T*);
  const T* in;
  T* out;
};
template <class T>
void work_group_item(void* ctx) {
  const WorkGroupArgs<T>* a = static_cast<const WorkGroupArgs<T>*>(ctx);
  a->kernel(a->in, a->out);
}

// Integers wrap, floats add in local linear id order; min and max of floats
// are fmin and fmax.
template <class T>
T add(T a, T b) {
  if constexpr (std::is_integral<T>::value) {
    return T(typename std::make_unsigned<T>::type(a) + typename std::make_unsigned<T>::type(b));
  } else {
    return a + b;
  }
}
template <class T>
T lesser(T a, T b) {
  if constexpr (std::is_integral<T>::value)
    return std::min(a, b);
  else
    return std::fmin(a, b);
}
template <class T>
T greater(T a, T b) {
  if constexpr (std::is_integral<T>::value)
    return std::max(a, b);
  else
    return std::fmax(a, b);
}

// What each work-item of a work-group of `in` must write: reduce add, min,
// max, the inclusive and exclusive scans, the broadcast of the last value.
template <class T>
std::vector<T> work_group_results(const T* in, size_t n) {
  const T lowest =
      std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::lowest();
  const T highest =
      std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
  std::vector<T> out(10 * n);
  T sum = T(0), lo = highest, hi = lowest;
  for (size_t i = 0; i < n; ++i) {
    T* o = &out[10 * i];
    o[6] = sum;  // the exclusive scans: what came before
    o[7] = lo;
    o[8] = hi;
    sum = i ? add(sum, in[i]) : in[i];
    lo = i ? lesser(lo, in[i]) : in[i];
    hi = i ? greater(hi, in[i]) : in[i];
    o[3] = sum;
    o[4] = lo;
    o[5] = hi;
  }
  for (size_t i = 0; i < n; ++i) {
    out[10 * i] = sum;
    out[10 * i + 1] = lo;
    out[10 * i + 2] = hi;
    out[10 * i + 9] = in[n - 1];
  }
  return out;
}

template <class T>
void check_work_group_functions(void (*kernel)(const T*, T*), const std::vector<T>& in) {
  for (size_t local : {size_t(1), size_t(7), size_t(96), size_t(TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE)})
    for (unsigned threads : {1u, 0u}) {
      SCOPED_TRACE(testing::Message() << "local " << local << ", threads " << threads);
      std::vector<T> out(10 * in.size());
      WorkGroupArgs<T> args{kernel, in.data(), out.data()};
      texelcall_ndrange range{1, {0, 0, 0}, {in.size(), 1, 1}, {local, 1, 1}};
      const texelcall_launch_options options = with_barriers(threads);
      ASSERT_EQ(texelcall_launch_with(&range, work_group_item<T>, &args, &options), TEXELCALL_LAUNCH_OK);
      for (size_t first = 0; first < in.size(); first += local) {
        const size_t n = std::min(local, in.size() - first);
        const std::vector<T> expected = work_group_results(&in[first], n);
        ASSERT_EQ(std::memcmp(&out[10 * first], expected.data(), expected.size() * sizeof(T)), 0)
            << "work-group at " << first;
      }
    }
}

// Every reduction, scan and broadcast of the six types, over every kind of
// work-group; integers that overflow, floats of mixed magnitudes with a
// signed zero and a NaN (the float sums are bit for bit the linear order's).
TEST(LaunchWorkGroupFunctions, ReductionsScansAndBroadcasts) {
  const size_t n = 2500;
  std::vector<int32_t> i32(n);
  std::vector<uint32_t> u32(n);
  std::vector<int64_t> i64(n);
  std::vector<uint64_t> u64(n);
  std::vector<float> f32(n);
  std::vector<double> f64(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t r = (i + 1) * 0x9E3779B97F4A7C15ull;
    i32[i] = int32_t(uint32_t(r >> 32));
    u32[i] = uint32_t(r >> 16);
    i64[i] = int64_t(r);
    u64[i] = r * 3;
    f32[i] = std::ldexp(float(int32_t(r >> 40)), int(i % 40) - 20);
    f64[i] = std::ldexp(double(int64_t(r) >> 11), int(i % 80) - 40);
  }
  f32[5] = -0.0f;
  f32[9] = std::numeric_limits<float>::quiet_NaN();
  f64[100] = -std::numeric_limits<double>::infinity();
  check_work_group_functions(work_group_int, i32);
  check_work_group_functions(work_group_uint, u32);
  check_work_group_functions(work_group_long, i64);
  check_work_group_functions(work_group_ulong, u64);
  check_work_group_functions(work_group_float, f32);
  check_work_group_functions(work_group_double, f64);
}

void votes_item(void* ctx) {
  const TileArgs* a = static_cast<const TileArgs*>(ctx);
  work_group_votes(static_cast<const int*>(a->in), static_cast<int*>(a->out));
}

// all, any and the 2- and 3-D broadcasts; functions inside a loop.
TEST(LaunchWorkGroupFunctions, VotesAndBroadcastsInTwoAndThreeDimensions) {
  const Case cases[] = {
      {2, {0, 0, 0}, {12, 6, 1}, {4, 3, 1}, 0},
      {3, {0, 0, 0}, {6, 4, 4}, {3, 2, 2}, 1},
  };
  for (const Case& c : cases) {
    const size_t* g = c.global;
    const size_t* l = c.local;
    const size_t items = g[0] * g[1] * g[2];
    std::vector<int> in(items);
    // Work-groups by id: group 0 all 1, group 1 all 0, the rest mixed.
    auto group_of = [&](size_t x, size_t y, size_t z) {
      return (z / l[2] * (g[1] / l[1]) + y / l[1]) * (g[0] / l[0]) + x / l[0];
    };
    for (size_t z = 0; z < g[2]; ++z)
      for (size_t y = 0; y < g[1]; ++y)
        for (size_t x = 0; x < g[0]; ++x) {
          const size_t gr = group_of(x, y, z), i = (z * g[1] + y) * g[0] + x;
          in[i] = gr == 0 ? 1 : gr == 1 ? 0 : int((x + 2 * y + 3 * z) % 2) * int(i);
        }
    std::vector<int> out(4 * items, -7);
    TileArgs args{in.data(), out.data()};
    texelcall_ndrange range{c.dims, {0, 0, 0}, {g[0], g[1], g[2]}, {l[0], l[1], l[2]}};
    const texelcall_launch_options options = with_barriers(c.threads);
    ASSERT_EQ(texelcall_launch_with(&range, votes_item, &args, &options), TEXELCALL_LAUNCH_OK);
    for (size_t z = 0; z < g[2]; ++z)
      for (size_t y = 0; y < g[1]; ++y)
        for (size_t x = 0; x < g[0]; ++x) {
          const size_t bx = x / l[0] * l[0], by = y / l[1] * l[1], bz = z / l[2] * l[2];
          int all = 1, any = 0, sum = 0;
          for (size_t zz = bz; zz < bz + l[2]; ++zz)
            for (size_t yy = by; yy < by + l[1]; ++yy)
              for (size_t xx = bx; xx < bx + l[0]; ++xx) {
                const int v = in[(zz * g[1] + yy) * g[0] + xx];
                all &= v != 0;
                any |= v != 0;
                sum += 3 * v + 3;  // v + 0, v + 1, v + 2
              }
          const size_t from = ((bz + (c.dims == 3)) * g[1] + by) * g[0] + bx + 1;
          const int* o = &out[4 * ((z * g[1] + y) * g[0] + x)];
          const int expected[4] = {all, any, in[from], sum};
          for (int k = 0; k < 4; ++k) ASSERT_EQ(o[k], expected[k]) << "(" << x << ", " << y << ", " << z << ") " << k;
        }
  }
}

// A broadcast from outside the work-group stops the launch with a line.
TEST(LaunchWorkGroupFunctions, BroadcastFromOutsideStopsTheLaunch) {
  std::vector<int> out(32, 0);
  OutArgs args{broadcast_outside, out.data()};
  texelcall_ndrange range{1, {0, 0, 0}, {32, 1, 1}, {8, 1, 1}};
  const texelcall_launch_options options = with_barriers(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(texelcall_launch_with(&range, out_kernel_item, &args, &options), TEXELCALL_LAUNCH_DIVERGENT_BARRIER);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "texelcall: work-group (0, 0, 0): work_group_broadcast from a local id outside the work-group; the launch "
            "stops\n");
}

}  // namespace

// ---- Under ThreadSanitizer (the tsan preset runs Concurrency.*) --------------

namespace {

// Several threads launch at once, with and without barriers, each into its
// own output: every launch gives the single-thread result.
TEST(Concurrency, LaunchesFromSeveralThreadsAtOnce) {
  const size_t n = 4096, local = 64;
  const std::vector<int> in = counting(n);
  std::vector<int> expected(n, -1);
  {
    TileArgs args{in.data(), expected.data()};
    texelcall_ndrange range{1, {0, 0, 0}, {n, 1, 1}, {local, 1, 1}};
    texelcall_launch_options options = with_barriers(1);
    options.local_memory = local * sizeof(int);
    ASSERT_EQ(texelcall_launch_with(&range, reverse_groups_item, &args, &options), TEXELCALL_LAUNCH_OK);
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> launchers;
  constexpr int kRounds = 10;
  for (int t = 0; t < 12; ++t)  // more than the pool has open slots: the rest run alone
    launchers.emplace_back([&, t] {
      std::vector<int> out(n);
      std::vector<std::atomic<int>> hits(n);
      for (int round = 0; round < kRounds; ++round) {
        std::fill(out.begin(), out.end(), -1);
        TileArgs args{in.data(), out.data()};
        texelcall_ndrange range{1, {0, 0, 0}, {n, 1, 1}, {local, 1, 1}};
        texelcall_launch_options options = with_barriers(t % 2 ? 0 : 3);
        options.local_memory = local * sizeof(int);
        if (texelcall_launch_with(&range, reverse_groups_item, &args, &options) != TEXELCALL_LAUNCH_OK ||
            out != expected)
          ++failures;
        const int rc =
            texelcall::launch(range, [&] { hits[get_global_id(0)].fetch_add(1, std::memory_order_relaxed); });
        if (rc != TEXELCALL_LAUNCH_OK) ++failures;
      }
      for (auto& h : hits)
        if (h.load() != kRounds) ++failures;
    });
  for (std::thread& t : launchers) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// A barrier kernel gives the same bits at every thread count.
TEST(Concurrency, BarrierKernelsGiveTheSameBitsAtEveryThreadCount) {
  std::vector<float> in(20000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = std::ldexp(float(i % 97) + 0.125f, int(i % 11) - 5);
  const size_t local = 200, groups = (in.size() + local - 1) / local;
  std::vector<float> first;
  for (unsigned threads : {1u, 2u, 5u, 0u}) {
    std::vector<float> out(groups);
    TileArgs args{in.data(), out.data()};
    texelcall_ndrange range{1, {0, 0, 0}, {in.size(), 1, 1}, {local, 1, 1}};
    texelcall_launch_options options = with_barriers(threads);
    options.local_memory = local * sizeof(float);
    ASSERT_EQ(texelcall_launch_with(&range, group_sums_item, &args, &options), TEXELCALL_LAUNCH_OK);
    if (first.empty()) first = out;
    EXPECT_EQ(std::memcmp(out.data(), first.data(), groups * 4), 0) << threads << " threads";
  }
}

}  // namespace

// A work-group function is called once per work-group, the work-item
// functions describing the group's first work-item (sizes of the smaller
// last groups their own), and its __local block is the group's.
TEST(LaunchWorkGroups, OneCallPerWorkGroupAtItsFirstWorkItem) {
  for (unsigned threads : {1u, 0u}) {
    SCOPED_TRACE(threads);
    std::mutex m;
    std::set<std::vector<size_t>> seen;
    std::atomic<int> calls{0}, bad_blocks{0};
    const texelcall_ndrange range{3, {5, 6, 7}, {10, 9, 4}, {4, 3, 2}};
    const texelcall_launch_options o{threads, TEXELCALL_LAUNCH_WORK_GROUPS, 64, 0};
    const int status = texelcall::launch(
        range,
        [&] {
          calls.fetch_add(1);
          if (!texelcall_local_memory()) bad_blocks.fetch_add(1);
          std::vector<size_t> v;
          for (unsigned d = 0; d < 3; ++d)
            v.insert(v.end(), {get_group_id(d), get_local_id(d), get_global_id(d), get_local_size(d)});
          std::lock_guard<std::mutex> lock(m);
          seen.insert(v);
        },
        o);
    ASSERT_EQ(status, TEXELCALL_LAUNCH_OK);
    EXPECT_EQ(calls.load(), 3 * 3 * 2);
    EXPECT_EQ(bad_blocks.load(), 0);
    std::set<std::vector<size_t>> want;
    for (size_t gz = 0; gz < 2; ++gz)
      for (size_t gy = 0; gy < 3; ++gy)
        for (size_t gx = 0; gx < 3; ++gx)
          want.insert({gx, 0, 5 + 4 * gx, gx == 2 ? 2u : 4u, gy, 0, 6 + 3 * gy, 3, gz, 0, 7 + 2 * gz, 2});
    EXPECT_EQ(seen, want);
  }
}

// texelcall_work_group_diverged names the first work-item that stopped
// elsewhere than work-item 0, in the fibers' words, and the launch stops
// there; work-items that agree are no divergence.
TEST(LaunchWorkGroups, DivergenceNamesTheFirstWorkItemAndStopsTheLaunch) {
  struct Row {
    std::vector<unsigned> reached;
    const char* line;  // NULL: no divergence
  };
  const Row rows[] = {
      {{2, 2, 2, 2, 2, 2}, nullptr},
      {{1, 1, 1, 0, 0, 1},
       "work-item (0, 1, 0) of work-group (1, 0, 0) returned while work-item 0 of its "
       "work-group waits at a barrier"},
      {{0, 0, 0, 0, 0, 3},
       "work-item (2, 1, 0) of work-group (1, 0, 0) waits at a barrier that work-item 0 of its "
       "work-group returned without"},
      {{1, 2, 1, 1, 1, 1},
       "work-item (1, 0, 0) of work-group (1, 0, 0) waits at another barrier than work-item 0 of "
       "its work-group"},
  };
  for (const Row& r : rows) {
    std::atomic<int> calls{0};
    const texelcall_ndrange range{2, {0, 0, 0}, {12, 2, 1}, {3, 2, 1}};
    const texelcall_launch_options o{1, TEXELCALL_LAUNCH_WORK_GROUPS, 0, 0};
    testing::internal::CaptureStderr();
    const int status = texelcall::launch(
        range,
        [&] {
          calls.fetch_add(1);
          if (get_group_id(0) == 1) texelcall_work_group_diverged(r.reached.data(), r.reached.size());
        },
        o);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!r.line) {
      EXPECT_EQ(status, TEXELCALL_LAUNCH_OK);
      EXPECT_EQ(calls.load(), 4);
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(status, TEXELCALL_LAUNCH_DIVERGENT_BARRIER);
    EXPECT_EQ(calls.load(), 2);  // no work-group after the divergent one
    EXPECT_EQ(err, std::string("texelcall: ") + r.line +
                       ": a barrier must be reached by every work-item of a work-group or by none; the launch stops\n");
  }
}

// The address-space queries under their link names (launch/address_spaces.h).
void* query_global(void* p) __asm__("__to_global");
void* query_local(void* p) __asm__("__to_local");
void* query_private(void* p) __asm__("__to_private");
unsigned query_fence(void* p) __asm__("_Z9get_fencePU9CLgenericv");
unsigned query_const_fence(const void* p) __asm__("_Z9get_fencePU9CLgenericKv");

// From C++ work-items: their stack is private, the running work-group's
// block __local (up to where a work-group function's private storage
// starts), the rest global: memory of the launching thread's own stack too,
// which lies above the launcher's frame, and every pointer outside a launch.
TEST(AddressSpaces, StackBlockAndStorageInEveryLaunchMode) {
  int host[4] = {};
  EXPECT_EQ(query_global(host), host);
  EXPECT_EQ(query_private(host), nullptr);
  constexpr size_t kBlock = 256, kStorage = 128;
  for (unsigned flags : {0u, TEXELCALL_LAUNCH_BARRIERS, TEXELCALL_LAUNCH_WORK_GROUPS})
    for (unsigned threads : {1u, 0u}) {
      SCOPED_TRACE(flags);
      SCOPED_TRACE(threads);
      std::atomic<int> wrong{0}, calls{0};
      const auto item = [&] {
        int priv[2] = {};
        char* block = static_cast<char*>(texelcall_local_memory());
        // A work-group function's storage from kStorage on.
        if (flags == TEXELCALL_LAUNCH_WORK_GROUPS) texelcall_private_storage(kStorage);
        const size_t local_end = flags == TEXELCALL_LAUNCH_WORK_GROUPS ? kStorage : kBlock;
        void* const want_private[] = {priv, priv + 1, block + kStorage, block + kBlock - 1};
        void* const want_local[] = {block, block + local_end - 1};
        void* const want_global[] = {host, host + 3, block + kBlock, block - 1};
        for (void* p : want_private) {
          if (p >= block && p < block + local_end) continue;  // no storage
          wrong += query_private(p) != p || query_local(p) || query_global(p) || query_fence(p) != 2;
        }
        for (void* p : want_local)
          wrong += query_local(p) != p || query_private(p) || query_global(p) || query_const_fence(p) != 1;
        for (void* p : want_global)
          wrong += query_global(p) != p || query_private(p) || query_local(p) || query_const_fence(p) != 2;
        calls.fetch_add(1);
      };
      texelcall_launch_options o{};
      o.threads = threads;
      o.flags = flags;
      o.local_memory = kBlock;
      ASSERT_EQ(texelcall::launch(texelcall_ndrange{1, {0, 0, 0}, {4096, 1, 1}, {4, 1, 1}}, item, o),
                TEXELCALL_LAUNCH_OK);
      EXPECT_EQ(calls.load(), flags == TEXELCALL_LAUNCH_WORK_GROUPS ? 1024 : 4096);
      EXPECT_EQ(wrong.load(), 0);
    }
  EXPECT_EQ(query_private(host), nullptr);  // the launches gave the thread's state back
}

// The table a program that keeps the launcher's names local hands the kernel
// pipeline: one row for each function the archive defines for kernels (its
// C++ names outside the launcher's own namespace), the local memory block
// and the divergence report of work-group functions, each at its
// definition's address.
TEST(KernelSymbols, TableIsTheArchiveDefinitions) {
  size_t n = 0;
  const tc_launch::KernelSymbol* table = tc_launch::kernel_symbols(&n);
  std::set<std::string> rows;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(rows.insert(table[i].name).second) << "twice: " << table[i].name;
    EXPECT_NE(table[i].address, nullptr) << table[i].name;
  }
  std::set<std::string> defined;
  for (const tc_test::NmSymbol& s : tc_test::nm_symbols(TEXELCALL_LAUNCH_ARCHIVE, "-g --defined-only"))
    if (s.name.rfind("_Z", 0) == 0 && s.name.rfind("_ZN9tc_launch", 0) != 0) defined.insert(s.name);
  ASSERT_GT(defined.size(), 90u);
  defined.insert("texelcall_local_memory");
  for (const char* name : {"texelcall_private_storage", "texelcall_work_group_diverged", "texelcall_work_group_combine",
                           "texelcall_work_group_result"})
    defined.insert(name);
#define TC_TEST_QUERY(MANGLED)                 \
  EXPECT_TRUE(rows.count(MANGLED)) << MANGLED; \
  defined.insert(MANGLED);
  TEXELCALL_ADDRESS_SPACE_QUERIES(TC_TEST_QUERY)  // under the names the pipeline knows them by
#undef TC_TEST_QUERY
  EXPECT_EQ(rows, defined);
  for (size_t i = 0; i < n; ++i)
    if (std::string(table[i].name) == "_Z13get_global_idj") {
      EXPECT_EQ(table[i].address, reinterpret_cast<const void*>(static_cast<size_t (*)(unsigned)>(&get_global_id)));
    }
}
