// The launcher and the work-item functions of OpenCL C kernels.
//
// Each thread keeps the work-item it is running in one thread-local record;
// the launcher writes it before every call of the work-item function and the
// work-item functions only read it, so they cost a thread-local load.
#include "texelcall/launch.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "common/export.h"

namespace {

struct WorkItem {
  unsigned work_dim;
  // Per dimension; dimensions beyond work_dim hold size 1 and id 0, as
  // OpenCL C defines the work-item functions there.
  size_t global_size[3];
  size_t global_offset[3];
  size_t enqueued_local_size[3];
  size_t local_size[3];  // of the current work-group (smaller at the end of a non-uniform range)
  size_t num_groups[3];
  size_t group_id[3];
  size_t local_id[3];
  size_t global_id[3];
};

// Outside a launch: one work-item of a one-dimensional range of size 1.
constexpr WorkItem kSingleItem = {1, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

thread_local WorkItem current = kSingleItem;

// Largest divisor of g that is at most cap, so the default work-groups are
// uniform.
size_t largest_divisor_up_to(size_t g, size_t cap) {
  for (size_t d = g < cap ? g : cap; d > 1; --d)
    if (g % d == 0) return d;
  return 1;
}

// Runs every work-item of work-group `group` (linear index, x fastest).
void run_group(const WorkItem& range, size_t group, texelcall_work_item_fn fn, void* ctx) {
  WorkItem& w = current;
  w = range;
  w.group_id[0] = group % range.num_groups[0];
  group /= range.num_groups[0];
  w.group_id[1] = group % range.num_groups[1];
  w.group_id[2] = group / range.num_groups[1];
  size_t base[3];
  for (int d = 0; d < 3; ++d) {
    size_t first = w.group_id[d] * range.enqueued_local_size[d];
    size_t left = range.global_size[d] - first;
    w.local_size[d] = left < range.enqueued_local_size[d] ? left : range.enqueued_local_size[d];
    base[d] = range.global_offset[d] + first;
  }
  for (size_t z = 0; z < w.local_size[2]; ++z) {
    w.local_id[2] = z;
    w.global_id[2] = base[2] + z;
    for (size_t y = 0; y < w.local_size[1]; ++y) {
      w.local_id[1] = y;
      w.global_id[1] = base[1] + y;
      for (size_t x = 0; x < w.local_size[0]; ++x) {
        w.local_id[0] = x;
        w.global_id[0] = base[0] + x;
        fn(ctx);
      }
    }
  }
  w = kSingleItem;
}

[[noreturn]] void barrier_unsupported(const char* name) {
  std::fprintf(stderr,
               "texelcall: the kernel called %s, but the texelcall launcher runs the work-items of a "
               "work-group one after another and supports neither barriers nor __local memory; stopping\n",
               name);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

TC_EXPORT void texelcall_default_local_size(const texelcall_ndrange* range, size_t local_size[3]) {
  static const size_t caps[3] = {256, 16, 8};  // by work_dim: 256, 16 x 16, 8 x 8 x 8
  unsigned dims = range->work_dim >= 1 && range->work_dim <= 3 ? range->work_dim : 1;
  for (unsigned d = 0; d < 3; ++d)
    local_size[d] = d < dims && range->global_size[d] ? largest_divisor_up_to(range->global_size[d], caps[dims - 1]) : 1;
}

TC_EXPORT int texelcall_launch(const texelcall_ndrange* range, texelcall_work_item_fn fn, void* ctx, unsigned threads) {
  if (!range || !fn) return TEXELCALL_LAUNCH_INVALID_ARGUMENT;
  const unsigned dims = range->work_dim;
  if (dims < 1 || dims > 3) return TEXELCALL_LAUNCH_INVALID_WORK_DIM;

  unsigned open = 0;
  for (unsigned d = 0; d < dims; ++d) open += range->local_size[d] == 0;
  if (open != 0 && open != dims) return TEXELCALL_LAUNCH_INVALID_LOCAL_SIZE;
  size_t chosen[3];
  texelcall_default_local_size(range, chosen);

  WorkItem r = kSingleItem;
  r.work_dim = dims;
  size_t groups = 1, items = 1;
  for (unsigned d = 0; d < dims; ++d) {
    const size_t g = range->global_size[d];
    const size_t l = open ? chosen[d] : range->local_size[d];
    if (g == 0) return TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE;
    // Every global id (offset + size - 1) and the item count fit size_t.
    if (range->global_offset[d] > SIZE_MAX - g) return TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE;
    if (__builtin_mul_overflow(items, g, &items)) return TEXELCALL_LAUNCH_INVALID_GLOBAL_SIZE;
    r.global_size[d] = g;
    r.global_offset[d] = range->global_offset[d];
    r.enqueued_local_size[d] = l < g ? l : g;
    r.num_groups[d] = g / r.enqueued_local_size[d] + (g % r.enqueued_local_size[d] != 0);
    groups *= r.num_groups[d];  // at most items
  }

  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > groups) threads = unsigned(groups);

  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t g; (g = next.fetch_add(1, std::memory_order_relaxed)) < groups;) run_group(r, g, fn, ctx);
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  bool failed = false;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(worker);
    } catch (...) {
      failed = true;
      break;
    }
  }
  if (failed && pool.empty()) return TEXELCALL_LAUNCH_THREAD_FAILED;  // nothing has run yet
  worker();  // with fewer threads than asked for, the ones started do the work
  for (std::thread& t : pool) t.join();
  return TEXELCALL_LAUNCH_OK;
}

// ---- Work-item functions -----------------------------------------------------
// Out-of-range dimensions give size 1 and id 0.

TC_EXPORT_CXX unsigned get_work_dim() { return current.work_dim; }
TC_EXPORT_CXX size_t get_global_size(unsigned dim) { return dim < 3 ? current.global_size[dim] : 1; }
TC_EXPORT_CXX size_t get_global_id(unsigned dim) { return dim < 3 ? current.global_id[dim] : 0; }
TC_EXPORT_CXX size_t get_global_offset(unsigned dim) { return dim < 3 ? current.global_offset[dim] : 0; }
TC_EXPORT_CXX size_t get_local_size(unsigned dim) { return dim < 3 ? current.local_size[dim] : 1; }
TC_EXPORT_CXX size_t get_enqueued_local_size(unsigned dim) { return dim < 3 ? current.enqueued_local_size[dim] : 1; }
TC_EXPORT_CXX size_t get_local_id(unsigned dim) { return dim < 3 ? current.local_id[dim] : 0; }
TC_EXPORT_CXX size_t get_num_groups(unsigned dim) { return dim < 3 ? current.num_groups[dim] : 1; }
TC_EXPORT_CXX size_t get_group_id(unsigned dim) { return dim < 3 ? current.group_id[dim] : 0; }
TC_EXPORT_CXX size_t get_global_linear_id() {
  const WorkItem& w = current;
  return ((w.global_id[2] - w.global_offset[2]) * w.global_size[1] + (w.global_id[1] - w.global_offset[1])) *
             w.global_size[0] +
         (w.global_id[0] - w.global_offset[0]);
}
TC_EXPORT_CXX size_t get_local_linear_id() {
  const WorkItem& w = current;
  return (w.local_id[2] * w.local_size[1] + w.local_id[1]) * w.local_size[0] + w.local_id[0];
}

// barrier(cl_mem_fence_flags) and work_group_barrier(flags[, memory_scope]).
enum memory_scope : int {};
TC_EXPORT_CXX void barrier(unsigned) { barrier_unsupported("barrier()"); }
TC_EXPORT_CXX void work_group_barrier(unsigned) { barrier_unsupported("work_group_barrier()"); }
TC_EXPORT_CXX void work_group_barrier(unsigned, memory_scope) { barrier_unsupported("work_group_barrier()"); }
