// Barriers: the work-items of a work-group run as fibers of the worker
// thread, each on its own stack. barrier() switches to the next work-item in
// local linear id order; the last one to arrive switches back to the first,
// which goes on past the barrier. Work-item i knows it is at the same barrier
// as work-item 0 by the barrier's call site; a work-item that returns, or
// stops at another barrier, while work-item 0 waited at one (or the other way
// round) stops the launch.
//
// The switch saves what the calling convention keeps across a call: the
// callee-saved registers, the stack pointer and the floating-point control
// words (MXCSR, x87). x86-64 has it written out below; elsewhere ucontext
// does the same, more slowly.
//
// Stacks belong to the thread and are reused from launch to launch: one
// mapping, an inaccessible guard of kGuard bytes below each stack, so that a
// work-item that overflows its stack faults instead of writing into its
// neighbour's. A frame larger than the guard could step over it unless the
// kernel's code touches its pages in order (the compiler's stack probes).
#ifndef TEXELCALL_LAUNCH_FIBERS_H
#define TEXELCALL_LAUNCH_FIBERS_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/export.h"
#include "launch/kernel_symbols.h"
#include "launch/work_item.h"

#if defined(__x86_64__) && !defined(TEXELCALL_FIBERS_UCONTEXT)
#define TC_FIBERS_X86_64 1
#else
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TC_FIBERS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TC_FIBERS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TC_FIBERS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TC_FIBERS_TSAN 1
#endif
#endif
#ifdef TC_FIBERS_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef TC_FIBERS_TSAN
#include <sanitizer/tsan_interface.h>
#endif

#ifdef TC_FIBERS_X86_64
// tc_fiber_switch(&from_sp, to_sp): pushes the callee-saved registers and
// the control words, stores the stack pointer, loads the other one and pops
// its state. The control words are loaded only when they differ (MXCSR's
// exception flags aside): loading them is slow, and kernels rarely change them. A new fiber's stack is laid out as if
// it had called the switch, with tc_fiber_start as the return address and its entry in r12 (argument) and r13
// (function).
asm(R"(
  .text
  .p2align 4
  .type tc_fiber_switch,@function
tc_fiber_switch:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movl (%rsp), %eax
  movzwl 4(%rsp), %ecx
  movq %rsi, %rsp
  xorl (%rsp), %eax
  testl $-64, %eax
  jz 1f
  ldmxcsr (%rsp)
1:
  cmpw 4(%rsp), %cx
  je 2f
  fldcw 4(%rsp)
2:
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size tc_fiber_switch, .-tc_fiber_switch

  .p2align 4
  .type tc_fiber_start,@function
tc_fiber_start:
  movq %r12, %rdi
  callq *%r13
  ud2
  .size tc_fiber_start, .-tc_fiber_start
)");
extern "C" void tc_fiber_switch(void** from_sp, void* to_sp);
extern "C" void tc_fiber_start();
#endif

namespace tc_launch {
namespace {

struct Fiber {
#ifdef TC_FIBERS_X86_64
  void* sp = nullptr;
#else
  ucontext_t uc;
#endif
  char* stack = nullptr;  // lowest address of the stack (above its guard)
  size_t stack_bytes = 0;
  char* top = nullptr;  // where the work-item's frames start
#ifdef TC_FIBERS_TSAN
  void* tsan = nullptr;
#endif
};

enum class Stop { kBarrier, kReturn };

// Below each stack: a private array of up to 64 KB beyond the stack still
// faults on it (a multiple of every page size in use).
constexpr size_t kGuard = 64 * 1024;
// The stacks' tops are 64 bytes apart modulo 4 KB, so that the work-items'
// first frames do not all fall into the same cache sets; each stack is this
// much longer for it.
constexpr size_t kColours = 64, kColour = 64;

[[noreturn]] void fiber_main(void* runner);

// The line for the work-item at `local_id` of the running work-group, which
// stopped elsewhere than work-item 0: `returned` whether it returned,
// `first_returned` whether work-item 0 did (else each waits at a barrier).
void report_divergence(const size_t local_id[3], bool returned, bool first_returned) {
  const WorkItem& w = current;
  const char* what = returned         ? "returned while work-item 0 of its work-group waits at a barrier"
                     : first_returned ? "waits at a barrier that work-item 0 of its work-group returned without"
                                      : "waits at another barrier than work-item 0 of its work-group";
  std::fprintf(stderr,
               "texelcall: work-item (%zu, %zu, %zu) of work-group (%zu, %zu, %zu) %s: a barrier must be reached by "
               "every work-item of a work-group or by none; the launch stops\n",
               local_id[0], local_id[1], local_id[2], w.group_id[0], w.group_id[1], w.group_id[2], what);
  std::fflush(stderr);
}

class Runner {
 public:
  ~Runner() {
    release();
    delete[] exchange_;
  }

  // Room for `items` fibers of `stack_size` bytes each.
  bool reserve(size_t items, size_t stack_size) {
    if (!exchange_ && !(exchange_ = new (std::nothrow) uint64_t[kExchangeParam + 1])) return false;
    if (items <= slots_ && stack_size == stack_size_) return true;
    if (items < slots_ && stack_size == stack_size_) items = slots_;
    release();
    const size_t stride = kGuard + stack_size + kColours * kColour;
    void* region = mmap(nullptr, stride * items, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (region == MAP_FAILED) return false;
    region_ = static_cast<char*>(region);
    region_bytes_ = stride * items;
    fibers_ = new (std::nothrow) Fiber[items];
    if (!fibers_) {
      release();
      return false;
    }
    for (size_t i = 0; i < items; ++i) {
      char* guard = region_ + i * stride;
      if (mprotect(guard, kGuard, PROT_NONE) != 0) {
        release();
        return false;
      }
      fibers_[i].stack = guard + kGuard;
      fibers_[i].stack_bytes = stride - kGuard;
      fibers_[i].top = fibers_[i].stack + fibers_[i].stack_bytes - i % kColours * kColour;
    }
    slots_ = items;
    stack_size_ = stack_size;
    stride_ = stride;
    return true;
  }

  void release() {
#ifdef TC_FIBERS_TSAN
    for (size_t i = 0; i < slots_; ++i)
      if (fibers_[i].tsan) __tsan_destroy_fiber(fibers_[i].tsan);
#endif
    delete[] fibers_;
    fibers_ = nullptr;
#ifdef TC_FIBERS_ASAN
    // Frames that never returned (every fiber's first) leave their shadow
    // poisoned, which the next mapping at these addresses would inherit.
    if (region_) __asan_unpoison_memory_region(region_, region_bytes_);
#endif
    if (region_) munmap(region_, region_bytes_);
    region_ = nullptr;
    slots_ = stack_size_ = stride_ = 0;
  }

  // Runs the work-group `current` has entered; false when it diverged.
  bool run(texelcall_work_item_fn fn, void* ctx) {
    const WorkItem& w = current;
    count_ = w.local_size[0] * w.local_size[1] * w.local_size[2];
    fn_ = fn;
    ctx_ = ctx;
    diverged_ = false;
    phase_ = 0;
#ifdef TC_FIBERS_X86_64
    __asm__ volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(mxcsr_), "=m"(fcw_));
#endif
#ifdef TC_FIBERS_TSAN
    home_.tsan = __tsan_get_current_fiber();
#endif
    cur_ = 0;
    start(fibers_[0]);
    switch_to(home_, fibers_[0], false);
    if (diverged_) {
#ifdef TC_FIBERS_ASAN
      // The abandoned work-items' frames leave their stacks poisoned.
      for (size_t i = 0; i < count_; ++i) __asan_unpoison_memory_region(fibers_[i].stack, fibers_[i].stack_bytes);
#endif
    }
    return !diverged_;
  }

  // Work-item cur_ is at a barrier (site: its call site); returns when the
  // whole work-group has arrived.
  void wait(const void* site) {
    const size_t i = cur_;
    agree(Stop::kBarrier, site);
    Fiber* to = &fibers_[0];
    if (i + 1 < count_) {
      to = &fibers_[i + 1];
      if (phase_ == 0) start(*to);  // its first turn
    } else {
      ++phase_;
    }
    cur_ = to - fibers_;
    next_work_item();
    if (to != &fibers_[i]) switch_to(fibers_[i], *to, false);  // a work-group of one goes on
  }

  // A work-group function: work-item cur_'s value goes to the exchange and
  // the work-item waits; the last to arrive first runs `combine` over all of
  // them, in local linear id order.
  const uint64_t* exchange(const void* site, uint64_t value, uint64_t param, Combine combine, size_t* lid) {
    const size_t i = cur_;
    exchange_[i] = value;
    exchange_[kExchangeParam] = param;
    if (i + 1 == count_) {
      if (const char* error = combine(exchange_, count_)) {
        const WorkItem& w = current;
        std::fprintf(stderr, "texelcall: work-group (%zu, %zu, %zu): %s; the launch stops\n", w.group_id[0],
                     w.group_id[1], w.group_id[2], error);
        std::fflush(stderr);
        diverged_ = true;
        switch_to(fibers_[i], home_, true);
      }
    }
    wait(site);
    *lid = i;
    return exchange_;
  }

  // Work-item cur_ has returned. Before any barrier of the work-group the
  // work-items before it have all returned too, so the next one starts on
  // this stack (true); else this fiber hands over and ends.
  bool returned() {
    const size_t i = cur_;
    agree(Stop::kReturn, nullptr);
    if (i + 1 < count_) {
      cur_ = i + 1;
      next_work_item();
      if (phase_ == 0) return true;
      switch_to(fibers_[i], fibers_[i + 1], true);
    } else {
      next_work_item();
      switch_to(fibers_[i], home_, true);
    }
    __builtin_trap();  // a finished fiber is never resumed
  }

  void entered() {
#ifdef TC_FIBERS_ASAN
    // Work-item 0 always starts from the thread's own stack: learn its bounds.
    const void* bottom;
    size_t size;
    __sanitizer_finish_switch_fiber(nullptr, &bottom, &size);
    if (cur_ == 0) {
      home_.stack = static_cast<char*>(const_cast<void*>(bottom));
      home_.stack_bytes = size;
    }
#endif
  }
  void call() { fn_(ctx_); }

  // The end of the stack that holds `sp`: a work-item's, or NULL.
  const char* stack_end(const char* sp) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(sp), from = reinterpret_cast<uintptr_t>(region_);
    if (!region_ || at < from || at - from >= region_bytes_) return nullptr;
    const Fiber& f = fibers_[(at - from) / stride_];
    return f.stack + f.stack_bytes;
  }

 private:
  // Work-item 0 says what the work-group does next; the others must do the
  // same, or the launch stops.
  void agree(Stop stop, const void* site) {
    if (cur_ == 0) {
      stop_ = stop;
      site_ = site;
    } else if (stop != stop_ || site != site_) {
      report(stop);
      diverged_ = true;
      switch_to(fibers_[cur_], home_, true);
    }
  }

  void start(Fiber& f) {
    const unsigned mxcsr = mxcsr_;
    const unsigned short fcw = fcw_;
#ifdef TC_FIBERS_TSAN
    // ThreadSanitizer counts fibers among its threads (8128 at most): only
    // the stacks in use get one.
    if (!f.tsan) f.tsan = __tsan_create_fiber(0);
#endif
#ifdef TC_FIBERS_ASAN
    __asan_unpoison_memory_region(f.stack, f.stack_bytes);
#endif
#ifdef TC_FIBERS_X86_64
    // From the top: the return address (tc_fiber_start) at 8 below a 16-byte
    // boundary, so that its call leaves the entry's stack aligned; then rbp,
    // rbx, r12, r13, r14, r15 and the control words.
    const uintptr_t top = reinterpret_cast<uintptr_t>(f.top) & ~uintptr_t(15);
    uint64_t* frame = reinterpret_cast<uint64_t*>(top - 8) - 7;
    frame[0] = uint64_t(mxcsr) | uint64_t(fcw) << 32;
    frame[1] = 0;                                             // r15
    frame[2] = 0;                                             // r14
    frame[3] = reinterpret_cast<uintptr_t>(&fiber_main);      // r13
    frame[4] = reinterpret_cast<uintptr_t>(this);             // r12
    frame[5] = 0;                                             // rbx
    frame[6] = 0;                                             // rbp: the end of the frame chain
    frame[7] = reinterpret_cast<uintptr_t>(&tc_fiber_start);  // return address
    f.sp = frame;
#else
    (void)mxcsr;
    (void)fcw;
    getcontext(&f.uc);
    f.uc.uc_stack.ss_sp = f.stack;
    f.uc.uc_stack.ss_size = size_t(f.top - f.stack);
    f.uc.uc_link = nullptr;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    makecontext(&f.uc, reinterpret_cast<void (*)()>(&ucontext_main), 2, unsigned(self >> 32), unsigned(self));
#endif
  }

#ifndef TC_FIBERS_X86_64
  static void ucontext_main(unsigned hi, unsigned lo) { fiber_main(reinterpret_cast<void*>(uintptr_t(hi) << 32 | lo)); }
#endif

  static void switch_to(Fiber& from, Fiber& to, bool from_ends) {
#ifdef TC_FIBERS_ASAN
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(from_ends ? nullptr : &fake_stack, to.stack, to.stack_bytes);
#else
    (void)from_ends;
#endif
#ifdef TC_FIBERS_TSAN
    __tsan_switch_to_fiber(to.tsan, 0);
#endif
#ifdef TC_FIBERS_X86_64
    tc_fiber_switch(&from.sp, to.sp);
#else
    swapcontext(&from.uc, &to.uc);
#endif
#ifdef TC_FIBERS_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  }

  void report(Stop stop) const { report_divergence(current.local_id, stop == Stop::kReturn, stop_ == Stop::kReturn); }

  Fiber home_;
  uint64_t* exchange_ = nullptr;  // kExchangeParam + 1 values, on the heap: a large thread-local block slows
                                  // the plain work-item loop (its record's placement)
  Fiber* fibers_ = nullptr;
  size_t slots_ = 0, stack_size_ = 0, stride_ = 0;  // stride_: from one stack's guard to the next
  char* region_ = nullptr;
  size_t region_bytes_ = 0;
  size_t count_ = 0, cur_ = 0;
  size_t phase_ = 0;    // barriers the work-group has passed
  unsigned mxcsr_ = 0;  // the control words the work-items start with: the launching thread's
  unsigned short fcw_ = 0;
  Stop stop_ = Stop::kReturn;
  const void* site_ = nullptr;
  bool diverged_ = false;
  texelcall_work_item_fn fn_ = nullptr;
  void* ctx_ = nullptr;
};

thread_local Runner runner;
// The runner of the work-group this thread is running with barriers, else
// NULL (a barrier then has no work-group to wait for).
__thread Runner* running = nullptr;

[[noreturn]] void fiber_main(void* r) {
  Runner* self = static_cast<Runner*>(r);
  self->entered();
  do self->call();
  while (self->returned());
  __builtin_trap();
}

[[noreturn]] void no_barriers(const char* name) {
  std::fprintf(stderr,
               "texelcall: the kernel called %s but was launched without TEXELCALL_LAUNCH_BARRIERS, so its "
               "work-items cannot wait for each other; stopping\n",
               name);
  std::fflush(stderr);
  std::abort();
}

__attribute__((noinline)) void wait_at_barrier(const char* name, const void* site) {
  Runner* r = running;
  if (!r) no_barriers(name);
  r->wait(site);
}

bool reserve_fibers(size_t items, size_t stack_size) {
#if defined(TC_FIBERS_ASAN) || defined(TC_FIBERS_TSAN)
  constexpr size_t kDefault = 4 * TEXELCALL_LAUNCH_DEFAULT_STACK_SIZE;  // instrumented frames are larger
#else
  constexpr size_t kDefault = TEXELCALL_LAUNCH_DEFAULT_STACK_SIZE;
#endif
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (stack_size == 0) stack_size = kDefault;
  if (stack_size > (size_t(1) << 40) / items) return false;  // no address space holds them
  return runner.reserve(items, (stack_size + page - 1) / page * page);
}

bool run_group_as_fibers(texelcall_work_item_fn fn, void* ctx) {
  running = &runner;
  const bool ok = runner.run(fn, ctx);
  running = nullptr;
  return ok;
}

bool in_fiber() { return running != nullptr; }

const char* fiber_stack_end(const char* sp) { return running ? running->stack_end(sp) : nullptr; }

const uint64_t* exchange(const char* name, const void* site, uint64_t value, uint64_t param, Combine combine,
                         bool shared, size_t* lid) {
  Runner* r = running;
  if (r) return r->exchange(site, value, param, combine, lid);
  GroupExchange& g = group_exchange;
  if (!g.values) no_barriers(name);
  if (g.count < kExchangeResult) g.values[g.count++] = value;
  g.values[kExchangeParam] = param;
  g.combine = combine;
  g.shared = shared;
  return nullptr;
}

}  // namespace
}  // namespace tc_launch

// barrier(cl_mem_fence_flags) and work_group_barrier(flags[, memory_scope]):
// the switch orders all memory of this thread, so every fence flag is met.
enum memory_scope : int {};
enum memory_order : int {};
using tc_launch::wait_at_barrier;
// Memory fences: a work-item's own accesses are in order already; the fence
// keeps the compiler and the processor from moving them across it.
namespace {
template <int Order>
inline void fence() {
#ifdef TC_FIBERS_TSAN
  // ThreadSanitizer models no fences (GCC refuses them under it).
#if defined(__x86_64__)
  if (Order == __ATOMIC_SEQ_CST) {
    __asm__ volatile("mfence" ::: "memory");
    return;
  }
#endif
  __asm__ volatile("" ::: "memory");
#else
  __atomic_thread_fence(Order);
#endif
}
}  // namespace
// The barriers and fences, X(RESULT, NAME, MANGLED, PARAMS, CALL) as
// launch/kernel_symbols.h reads them.
#define TC_SYNC_FUNCTIONS(X)                                                                             \
  X(void, barrier, "_Z7barrierj", (unsigned), wait_at_barrier("barrier()", __builtin_return_address(0))) \
  X(void, work_group_barrier, "_Z18work_group_barrierj", (unsigned),                                     \
    wait_at_barrier("work_group_barrier()", __builtin_return_address(0)))                                \
  X(void, work_group_barrier, "_Z18work_group_barrierj12memory_scope", (unsigned, memory_scope),         \
    wait_at_barrier("work_group_barrier()", __builtin_return_address(0)))                                \
  X(void, mem_fence, "_Z9mem_fencej", (unsigned), fence<__ATOMIC_SEQ_CST>())                             \
  X(void, read_mem_fence, "_Z14read_mem_fencej", (unsigned), fence<__ATOMIC_ACQUIRE>())                  \
  X(void, write_mem_fence, "_Z15write_mem_fencej", (unsigned), fence<__ATOMIC_RELEASE>())                \
  X(void, atomic_work_item_fence, "_Z22atomic_work_item_fencej12memory_order12memory_scope",             \
    (unsigned, memory_order, memory_scope), fence<__ATOMIC_SEQ_CST>())
TC_SYNC_FUNCTIONS(TC_KERNEL_DEFINE)

#endif
