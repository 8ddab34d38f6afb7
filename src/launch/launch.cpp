// The launcher and the work-item functions of OpenCL C kernels.
//
// Each thread keeps the work-item it is running in one thread-local record;
// the launcher writes it before every call of the work-item function and the
// work-item functions only read it, so they cost a thread-local load.
//
// Work goes to a pool of threads started at the first launch that can share
// its work (one fewer than the hardware threads: the launching thread works
// too). A launch is a job of numbered work-groups that threads claim in
// chunks from one counter. The launching thread starts at once; it opens the
// job to the pool when the range is large, or when its first chunk shows
// that the rest would take long enough to be worth waking threads for.
// Woken threads wake the next one while seats are left, so a launch costs
// its caller one wake-up at most; threads that finish spin a little before
// they sleep, so back-to-back launches find them awake.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "common/export.h"
#include "launch/address_spaces.h"
#include "launch/fibers.h"
#include "launch/kernel_symbols.h"
#include "launch/work_group.h"
#include "launch/work_item.h"
#include "texelcall/work_items.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tc_launch {
namespace {

void enter_group(const WorkItem& range, size_t group) {
  WorkItem& w = current;
  w = range;
  w.group_id[0] = group % range.num_groups[0];
  group /= range.num_groups[0];
  w.group_id[1] = group % range.num_groups[1];
  w.group_id[2] = group / range.num_groups[1];
  for (int d = 0; d < 3; ++d) {
    const size_t first = w.group_id[d] * range.enqueued_local_size[d];
    const size_t left = range.global_size[d] - first;
    w.local_size[d] = left < range.enqueued_local_size[d] ? left : range.enqueued_local_size[d];
    w.local_id[d] = 0;
    w.global_id[d] = range.global_offset[d] + first;
  }
}

}  // namespace
}  // namespace tc_launch

namespace {

using namespace tc_launch;

// Below this many work-items the launching thread first times one chunk
// alone; from it on, the pool is woken at once.
constexpr size_t kShareItems = 16384;
// Wake the pool when the chunks left would take this long on one thread.
constexpr std::chrono::nanoseconds kShareTime{30000};
// Pauses a worker spins through after a job before it sleeps (~20-80 us).
constexpr int kSpins = 2000;

struct Job;

// A published job. A worker counts itself in `users` before it looks at
// `job`, and the launching thread clears `job` before it waits for `users`
// to drop to 0, so no worker touches a job after its launch has returned.
// Slots live as long as the pool.
struct alignas(64) Slot {
  std::atomic<Job*> job{nullptr};
  std::atomic<unsigned> users{0};
};

struct Job {
  WorkItem range;
  texelcall_work_item_fn fn;
  void* ctx;
  bool barriers;     // fibers
  bool work_groups;  // fn runs a whole work-group
  size_t local_bytes;
  size_t stack_size;
  size_t group_items;  // work-items of a full work-group
  size_t groups, chunk;
  std::atomic<size_t> next{0};
  std::atomic<int> status{TEXELCALL_LAUNCH_OK};
  std::atomic<int> seats{0};  // workers that may still join
  Slot* slot = nullptr;       // where the pool published it
};

// This thread's __local block: reused from launch to launch, its end at an
// inaccessible page so that a work-group writing past its memory faults.
class LocalBlock {
 public:
  ~LocalBlock() {
    if (map_) munmap(map_, map_bytes_);
  }
  void* get(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t rounded = (bytes + 127) / 128 * 128;  // the block's start stays 128-byte aligned
    if (!map_ || rounded > map_bytes_ - page) {
      if (map_) munmap(map_, map_bytes_);
      map_ = nullptr;
      const size_t size = (rounded + page - 1) / page * page + page;
      void* m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m == MAP_FAILED) return nullptr;
      map_ = static_cast<char*>(m);
      map_bytes_ = size;
      mprotect(map_ + size - page, page, PROT_NONE);
    }
    return map_ + map_bytes_ - page - rounded;
  }

 private:
  char* map_ = nullptr;
  size_t map_bytes_ = 0;
};

thread_local LocalBlock local_blocks;
// This thread's exchange for work-group functions, made at its first.
class GroupValues {
 public:
  ~GroupValues() { delete[] values_; }
  uint64_t* get() {
    if (!values_) values_ = new (std::nothrow) uint64_t[kExchangeParam + 1];
    return values_;
  }

 private:
  uint64_t* values_ = nullptr;
};

thread_local GroupValues group_values;

// Makes this thread ready to run the job's work-groups from the frame at
// `stack_top` (the caller's); false when it cannot (no memory for its __local
// block or its stacks).
bool prepare(const Job& j, const void* stack_top) {
  void* block = nullptr;
  if (j.local_bytes && !(block = local_blocks.get(j.local_bytes))) return false;
  if (j.barriers && !reserve_fibers(j.group_items, j.stack_size)) return false;
  uint64_t* values = j.work_groups ? group_values.get() : nullptr;
  if (j.work_groups && !values) return false;
  local_block = block;
  const char* end = block ? static_cast<const char*>(block) + j.local_bytes : nullptr;
  spaces = {end, end, static_cast<const char*>(stack_top)};
  group_exchange.values = values;
  return true;
}

// The work-items of the entered work-group one after another, local id x
// fastest.
void run_items(texelcall_work_item_fn fn, void* ctx) {
  WorkItem& w = current;
  const size_t base[3] = {w.global_id[0], w.global_id[1], w.global_id[2]};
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
}

// Claims and runs one chunk; false when none was left.
bool run_chunk(Job& j) {
  size_t g = j.next.fetch_add(j.chunk, std::memory_order_relaxed);
  if (g >= j.groups) return false;
  const size_t end = std::min(j.groups - g, j.chunk) + g;
  for (; g < end; ++g) {
    enter_group(j.range, g);
    bool diverged = false;
    if (j.work_groups) {
      group_diverged = false;
      group_exchange.count = 0;
      j.fn(j.ctx);
      diverged = group_diverged;
    } else if (!j.barriers) {
      run_items(j.fn, j.ctx);
    } else {
      diverged = !run_group_as_fibers(j.fn, j.ctx);
    }
    if (diverged) {
      j.status.store(TEXELCALL_LAUNCH_DIVERGENT_BARRIER, std::memory_order_relaxed);
      j.next.store(j.groups, std::memory_order_relaxed);  // no further work-group starts
      return false;
    }
  }
  return true;
}

inline void pause() {
#if defined(__x86_64__)
  _mm_pause();
#elif defined(__aarch64__)
  __asm__ volatile("yield");
#endif
}

unsigned hardware_threads() {
  static const unsigned n = std::max(1u, std::thread::hardware_concurrency());  // a system call each time
  return n;
}

class Pool {
 public:
  // The process's pool, started at the first call.
  static Pool& get() {
    static Pool* pool = new Pool;  // never destroyed: its threads outlive main's statics
    return *pool;
  }
  unsigned workers() const { return workers_; }

  // Lets up to `seats` workers join the job; false when every slot is taken
  // (the caller then runs the job alone).
  bool open(Job& j, unsigned seats) {
    j.seats.store(int(seats), std::memory_order_relaxed);
    for (Slot& s : slots_) {
      Job* none = nullptr;
      if (!s.job.compare_exchange_strong(none, &j, std::memory_order_seq_cst)) continue;
      j.slot = &s;
      if (sleeping_.load(std::memory_order_seq_cst)) wake();
      return true;
    }
    return false;
  }

  // No worker joins the job any more; returns when those inside have left.
  void close(Job& j) {
    Slot& s = *j.slot;
    s.job.store(nullptr, std::memory_order_seq_cst);
    for (unsigned spins = 0; s.users.load(std::memory_order_seq_cst) != 0; ++spins) {
      if (spins < 4096) {
        pause();
      } else {
        std::this_thread::yield();  // a worker still runs its last chunk
      }
    }
  }

 private:
  static constexpr int kSlots = 8;  // launches open at once; more run alone

  Pool() {
    for (unsigned t = 1; t < hardware_threads(); ++t) {
      try {
        std::thread(&Pool::work, this).detach();
        ++workers_;
      } catch (...) {
        break;  // fewer threads: launches share among those started
      }
    }
  }

  void wake() {
    std::lock_guard<std::mutex> lock(m_);
    wake_.notify_one();
  }

  // Joins some open job with a seat left and runs its chunks; false when
  // there was none.
  bool help() {
    for (Slot& s : slots_) {
      if (!s.job.load(std::memory_order_relaxed)) continue;
      s.users.fetch_add(1, std::memory_order_seq_cst);
      Job* j = s.job.load(std::memory_order_seq_cst);
      const bool seated = j && j->next.load(std::memory_order_relaxed) < j->groups &&
                          j->seats.fetch_sub(1, std::memory_order_relaxed) > 0;
      if (seated) {
        // The next seat's worker, if it sleeps.
        if (j->seats.load(std::memory_order_relaxed) > 0 && sleeping_.load(std::memory_order_seq_cst)) wake();
        if (prepare(*j, __builtin_frame_address(0))) {
          while (run_chunk(*j)) {
          }
        }
        current = kSingleItem;
        local_block = nullptr;
        spaces = {nullptr, nullptr, nullptr};
        group_exchange.values = nullptr;
      }
      s.users.fetch_sub(1, std::memory_order_seq_cst);
      if (seated) return true;
    }
    return false;
  }

  bool any_open() const {
    for (const Slot& s : slots_)
      if (s.job.load(std::memory_order_seq_cst)) return true;
    return false;
  }

  void work() {
    for (;;) {
      if (help()) continue;
      int spins = 0;
      while (spins < kSpins && !any_open()) {
        pause();
        ++spins;
      }
      if (spins < kSpins) continue;
      std::unique_lock<std::mutex> lock(m_);
      sleeping_.fetch_add(1, std::memory_order_seq_cst);
      // open() publishes, then looks for sleepers: one of the two sees the other.
      if (!any_open()) wake_.wait(lock);
      sleeping_.fetch_sub(1, std::memory_order_seq_cst);
    }
  }

  Slot slots_[kSlots];
  std::mutex m_;  // only for sleeping and waking
  std::condition_variable wake_;
  std::atomic<unsigned> sleeping_{0};
  unsigned workers_ = 0;
};

// Largest divisor of g that is at most cap, so the default work-groups are
// uniform.
size_t largest_divisor_up_to(size_t g, size_t cap) {
  for (size_t d = g < cap ? g : cap; d > 1; --d)
    if (g % d == 0) return d;
  return 1;
}

}  // namespace

TC_EXPORT void texelcall_default_local_size(const texelcall_ndrange* range, size_t local_size[3]) {
  static const size_t caps[3] = {256, 16, 8};  // by work_dim: 256, 16 x 16, 8 x 8 x 8
  unsigned dims = range->work_dim >= 1 && range->work_dim <= 3 ? range->work_dim : 1;
  for (unsigned d = 0; d < 3; ++d)
    local_size[d] = d < dims && range->global_size[d] ? largest_divisor_up_to(range->global_size[d], caps[dims - 1]) : 1;
}

TC_EXPORT int texelcall_launch(const texelcall_ndrange* range, texelcall_work_item_fn fn, void* ctx, unsigned threads) {
  texelcall_launch_options options{};
  options.threads = threads;
  return texelcall_launch_with(range, fn, ctx, &options);
}

TC_EXPORT int texelcall_launch_with(const texelcall_ndrange* range, texelcall_work_item_fn fn, void* ctx,
                                    const texelcall_launch_options* options) {
  static const texelcall_launch_options kNone{};
  const texelcall_launch_options& o = options ? *options : kNone;
  if (!range || !fn) return TEXELCALL_LAUNCH_INVALID_ARGUMENT;
  constexpr unsigned kModes = TEXELCALL_LAUNCH_BARRIERS | TEXELCALL_LAUNCH_WORK_GROUPS;
  if ((o.flags & ~kModes) || (o.flags & kModes) == kModes) return TEXELCALL_LAUNCH_INVALID_OPTIONS;
  const unsigned dims = range->work_dim;
  if (dims < 1 || dims > 3) return TEXELCALL_LAUNCH_INVALID_WORK_DIM;

  unsigned open = 0;
  for (unsigned d = 0; d < dims; ++d) open += range->local_size[d] == 0;
  if (open != 0 && open != dims) return TEXELCALL_LAUNCH_INVALID_LOCAL_SIZE;
  size_t chosen[3];
  texelcall_default_local_size(range, chosen);

  Job j;
  WorkItem& r = j.range;
  r = kSingleItem;
  r.work_dim = dims;
  size_t groups = 1, items = 1, group_items = 1;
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
    groups *= r.num_groups[d];                // at most items
    group_items *= r.enqueued_local_size[d];  // at most items
  }
  const bool barriers = o.flags & TEXELCALL_LAUNCH_BARRIERS;
  const bool work_groups = o.flags & TEXELCALL_LAUNCH_WORK_GROUPS;
  if ((barriers || work_groups) && group_items > TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE)
    return TEXELCALL_LAUNCH_INVALID_WORK_GROUP_SIZE;
  // This thread's stacks are in use by the work-group that launches.
  if (barriers && in_fiber()) return TEXELCALL_LAUNCH_INVALID_OPTIONS;
  j.fn = fn;
  j.ctx = ctx;
  j.barriers = barriers;
  j.work_groups = work_groups;
  j.local_bytes = o.local_memory;
  j.stack_size = o.stack_size;
  j.group_items = group_items;
  j.groups = groups;

  unsigned threads = o.threads ? o.threads : hardware_threads();
  if (threads > groups) threads = unsigned(groups);
  j.chunk = std::max<size_t>(1, groups / (size_t(threads) * 8));
  const size_t chunks = (groups + j.chunk - 1) / j.chunk;
  Pool* pool = threads > 1 && chunks > 1 ? &Pool::get() : nullptr;
  const unsigned seats = pool ? unsigned(std::min<size_t>({threads - 1u, chunks - 1, pool->workers()})) : 0;
  if (seats == 0) pool = nullptr;

  // A launch from inside a work-item gives the launching work-item its state back.
  const WorkItem saved = current;
  void* const saved_block = local_block;
  const Spaces saved_spaces = spaces;
  const GroupExchange saved_exchange = group_exchange;
  if (!prepare(j, __builtin_frame_address(0))) {
    local_block = saved_block;
    spaces = saved_spaces;
    group_exchange = saved_exchange;
    return TEXELCALL_LAUNCH_OUT_OF_MEMORY;
  }
  bool shared = false;
  if (pool && items >= kShareItems) {
    shared = pool->open(j, seats);
  } else if (pool) {
    const auto start = std::chrono::steady_clock::now();
    if (run_chunk(j) && (std::chrono::steady_clock::now() - start) * (chunks - 1) > kShareTime)
      shared = pool->open(j, seats);
  }
  while (run_chunk(j)) {
  }
  if (shared) pool->close(j);
  current = saved;
  local_block = saved_block;
  spaces = saved_spaces;
  group_exchange = saved_exchange;
  return j.status.load(std::memory_order_relaxed);
}

TC_EXPORT void* texelcall_local_memory(void) { return local_block; }

TC_EXPORT void texelcall_private_storage(size_t offset) {
  if (!local_block) return;
  const char* at = static_cast<const char*>(local_block) + offset;
  spaces.local_end = at < spaces.block_end ? at : spaces.block_end;
}

TC_EXPORT void texelcall_work_group_diverged(const unsigned* reached, size_t items) {
  const WorkItem& w = current;
  size_t lin = 1;
  while (lin < items && reached[lin] == reached[0]) ++lin;
  if (lin == items) return;  // they agree
  const size_t local_id[3] = {lin % w.local_size[0], lin / w.local_size[0] % w.local_size[1],
                              lin / w.local_size[0] / w.local_size[1]};
  report_divergence(local_id, reached[lin] == 0, reached[0] == 0);
  group_diverged = true;
}

TC_EXPORT int texelcall_work_group_combine(void) {
  GroupExchange& g = group_exchange;
  const WorkItem& w = current;
  const size_t n = w.local_size[0] * w.local_size[1] * w.local_size[2];
  const char* error = !g.values || !g.combine || g.count != n
                          ? "a work-group function was not reached by every work-item"
                          : g.combine(g.values, n);
  g.count = 0;
  g.result_shared = g.shared;
  if (!error) return 0;
  std::fprintf(stderr, "texelcall: work-group (%zu, %zu, %zu): %s; the launch stops\n", w.group_id[0], w.group_id[1],
               w.group_id[2], error);
  std::fflush(stderr);
  group_diverged = true;
  return -1;
}

TC_EXPORT uint64_t texelcall_work_group_result(size_t local_linear_id) {
  const GroupExchange& g = group_exchange;
  return g.values[g.result_shared ? kExchangeResult : local_linear_id];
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

// ---- The table of kernel-callable functions -----------------------------------

namespace tc_launch {
TC_EXPORT_CXX const KernelSymbol* kernel_symbols(size_t* count) {
#define TC_WORK_ITEM_ROW(name, mangled, takes_dimension) {mangled, reinterpret_cast<const void*>(&name)},
  static const KernelSymbol table[] = {
      TEXELCALL_WORK_ITEMS(TC_WORK_ITEM_ROW) TC_SYNC_FUNCTIONS(TC_KERNEL_ROW) TC_WORK_GROUP_ALL(TC_KERNEL_ROW)
          TC_ADDRESS_SPACE_FUNCTIONS(TC_KERNEL_ROW){"texelcall_local_memory",
                                                    reinterpret_cast<const void*>(&texelcall_local_memory)},
      {"texelcall_private_storage", reinterpret_cast<const void*>(&texelcall_private_storage)},
      {"texelcall_work_group_diverged", reinterpret_cast<const void*>(&texelcall_work_group_diverged)},
      {"texelcall_work_group_combine", reinterpret_cast<const void*>(&texelcall_work_group_combine)},
      {"texelcall_work_group_result", reinterpret_cast<const void*>(&texelcall_work_group_result)}};
#undef TC_WORK_ITEM_ROW
  *count = sizeof table / sizeof table[0];
  return table;
}
}  // namespace tc_launch
