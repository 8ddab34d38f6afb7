// The launcher and the work-item functions, driven through a kernel compiled
// by clang-14 (tests/kernels/launch.cl): every work-item runs exactly once and
// sees the ids, sizes and offsets OpenCL C defines for it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "texelcall/launch.h"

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

void check_range(const Case& c) {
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
  ASSERT_EQ(texelcall_launch(&range, record_items_item, &args, c.threads), TEXELCALL_LAUNCH_OK);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dims << "D range " << c.global[0] << " x " << c.global[1] << " x "
                                    << c.global[2] << ", local " << c.local[0] << " x " << c.local[1] << " x "
                                    << c.local[2] << ", " << c.threads << " threads");
    check_range(c);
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
  EXPECT_EQ(calls.load(), 0);
  // Unused dimensions are ignored, whatever they hold.
  texelcall_ndrange loose{1, {0, 77, 77}, {4, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(texelcall_launch(&loose, never_called, &calls, 2), TEXELCALL_LAUNCH_OK);
  EXPECT_EQ(calls.load(), 4);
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

TEST(LaunchDeathTest, BarriersStopTheKernel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const BarrierKernel kernels[] = {with_barrier, with_work_group_barrier, with_scoped_barrier};
  for (BarrierKernel k : kernels) {
    EXPECT_DEATH(run_barrier_kernel(k), "supports neither barriers nor __local memory");
  }
}

}  // namespace
