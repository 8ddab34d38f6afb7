// Running clang-compiled OpenCL C kernels on CPU threads: the work-item
// functions a kernel calls (get_global_id, get_local_size, ...) and a
// launcher that runs an NDRange work-group by work-group.
//
// A kernel compiled by clang for x86-64 is a plain function whose arguments
// are the kernel's arguments (an image is its descriptor's address, a buffer
// its pointer). The launcher calls one function per work-item with a context
// pointer; a small wrapper unpacks the kernel's arguments from it:
//
//   extern "C" void blur(const ImageDescriptor* src, const ImageDescriptor* dst);
//   struct BlurArgs { const ImageDescriptor* src; const ImageDescriptor* dst; };
//   static void blur_item(void* ctx) {
//     BlurArgs* a = static_cast<BlurArgs*>(ctx);
//     blur(a->src, a->dst);
//   }
//   texelcall_ndrange range = {2, {0, 0, 0}, {width, height, 1}, {16, 16, 1}};
//   texelcall_launch(&range, blur_item, &args, 8);
//
// The work-item functions (link names as clang-14 gives them:
// _Z13get_global_idj, ...) read the calling thread's current work-item,
// which the launcher sets before every call. Outside a launch they describe
// a single work-item of a one-dimensional range of size 1.
//
// Work-groups run on a pool of threads started once per process (one per
// hardware thread, the launching thread among them), which hands out
// work-groups in chunks; a launch too small to share runs on the calling
// thread alone. Several threads may launch at once.
//
// __local memory: texelcall_launch_with's options give the bytes one
// work-group needs; each work-group in flight has its own block (128-byte
// aligned, not cleared), which texelcall_local_memory() returns to the
// work-items running it.
//
// Barriers: a kernel that calls barrier() or work_group_barrier() (or a
// work-group function) is launched with TEXELCALL_LAUNCH_BARRIERS. Its
// work-items then run as fibers of the worker thread, one stack each: a
// barrier switches to the next work-item of the work-group, and the last one
// to arrive resumes the first. Without the flag such a kernel is stopped
// with a message to standard error the first time it reaches a barrier.
//
// Work-group functions: with TEXELCALL_LAUNCH_WORK_GROUPS the function is
// called once per work-group, the work-item functions describing its first
// work-item (local id 0), and runs the work-group's work-items itself (the
// kernel pipeline splits a kernel with barriers into loops over them). It
// reports work-items that reached different barriers through
// texelcall_work_group_diverged.
#ifndef TEXELCALL_LAUNCH_H
#define TEXELCALL_LAUNCH_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct texelcall_ndrange {
  unsigned work_dim;        // 1, 2 or 3
  size_t global_offset[3];  // get_global_offset; lanes beyond work_dim are ignored
  size_t global_size[3];    // work-items in each dimension, each at least 1
  // Work-items per work-group in each dimension; 0 in every used dimension
  // lets the launcher choose. A size that does not divide the global size
  // leaves a smaller last work-group (get_local_size reports its own size,
  // get_enqueued_local_size the requested one).
  size_t local_size[3];
} texelcall_ndrange;

// One work-item: called once per work-item with the launch's context.
typedef void (*texelcall_work_item_fn)(void* ctx);

// Results of texelcall_launch: TEXELCALL_LAUNCH_OK (0) and the negative
// TEXELCALL_LAUNCH_* statuses of texelcall/status.h, whose texts
// texelcall_status_string gives. TEXELCALL_LAUNCH_THREAD_FAILED is no longer
// returned: when the pool starts fewer threads, launches share among those.

// Options of texelcall_launch_with; all zero is texelcall_launch's launch on
// every hardware thread.
#define TEXELCALL_LAUNCH_BARRIERS 1u  // the kernel reaches barriers: run each work-group's work-items as fibers
// `fn` runs a whole work-group per call (it loops over the work-items itself)
#define TEXELCALL_LAUNCH_WORK_GROUPS 2u
#define TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE 1024  // work-items per work-group with either flag
// Stack of each work-item with barriers, when the options leave it 0: room
// for a few thousand private floats and the built-ins' frames; 1024
// work-items take 64 MiB of address space per thread, committed only as
// used. Sanitizer builds need about four times as much.
#define TEXELCALL_LAUNCH_DEFAULT_STACK_SIZE (64u * 1024u)

typedef struct texelcall_launch_options {
  unsigned threads;     // as texelcall_launch's `threads`
  unsigned flags;       // TEXELCALL_LAUNCH_BARRIERS, TEXELCALL_LAUNCH_WORK_GROUPS or 0
  size_t local_memory;  // bytes of __local memory per work-group (0: none)
  size_t stack_size;    // bytes of stack per work-item with barriers (0: the default), rounded up to pages
} texelcall_launch_options;

// Runs every work-item of the range: work-groups are handed out to at most
// `threads` threads (0: one per hardware thread; the calling thread is one
// of them, and the pool has no more than the hardware threads), each running
// its work-groups' work-items one after another in order of local id (x
// fastest). Returns when every work-item has run: TEXELCALL_LAUNCH_OK, or a
// negative TEXELCALL_LAUNCH_* value when nothing was run. May be called from
// several threads at once. texelcall_launch is texelcall_launch_with with
// only `threads` set.
int texelcall_launch(const texelcall_ndrange* range, texelcall_work_item_fn fn, void* ctx, unsigned threads);
// With the options (NULL: all zero). TEXELCALL_LAUNCH_DIVERGENT_BARRIER is
// the one result after which some work-items have run: the launch stops at
// the first divergent work-group, with a line naming it on standard error.
int texelcall_launch_with(const texelcall_ndrange* range, texelcall_work_item_fn fn, void* ctx,
                          const texelcall_launch_options* options);

// The running work-group's __local block (NULL outside a launch or when the
// launch asked for none): kernel code adds its variables' offsets to it.
void* texelcall_local_memory(void);
// For a work-group function whose block also holds its work-items' private
// storage (the kernel pipeline's work-groups as loops): the block's bytes
// from `offset` on are private memory, not __local, to the address-space
// queries of generic pointers (to_local, to_private, to_global, get_fence).
// Called at the function's start; a launch starts with all of its block
// __local.
void texelcall_private_storage(size_t offset);

// For a work-group function (TEXELCALL_LAUNCH_WORK_GROUPS): the work-items
// of the running work-group stopped at different barriers. `reached` holds
// where each work-item (by local linear id, `items` of them) stopped: 0 when
// it returned, else the barrier's number. Writes the line naming the first
// work-item that differs from work-item 0 to standard error; the launch
// returns TEXELCALL_LAUNCH_DIVERGENT_BARRIER once the function returns.
void texelcall_work_group_diverged(const unsigned* reached, size_t items);
// For a work-group function whose kernel calls the work-group functions
// (work_group_reduce_add, ...): each work-item's call, in local linear id
// order, hands its value over and returns nothing of use; once all have,
// texelcall_work_group_combine combines them (0; or -1 after a line on
// standard error: the arguments made no sense, the function must return
// and the launch stops) and texelcall_work_group_result gives each
// work-item its result's bits (the value's bytes, zero-extended to 64 bits).
int texelcall_work_group_combine(void);
uint64_t texelcall_work_group_result(size_t local_linear_id);

// The work-group size the launcher takes in each used dimension when the
// range leaves it open (local_size all 0): writes it to local_size[0..2].
void texelcall_default_local_size(const texelcall_ndrange* range, size_t local_size[3]);

#ifdef __cplusplus
}  // extern "C"

#include <type_traits>

namespace texelcall {

// A C++ launch of any callable f(), called once per work-item; it reads its
// work-item through the work-item functions below (get_global_id(0), ...).
template <class F>
int launch(const texelcall_ndrange& range, F&& f, unsigned threads = 0) {
  using Fn = typename std::remove_reference<F>::type;
  return texelcall_launch(&range, [](void* ctx) { (*static_cast<Fn*>(ctx))(); },
                          const_cast<void*>(static_cast<const void*>(&f)), threads);
}
template <class F>
int launch(const texelcall_ndrange& range, F&& f, const texelcall_launch_options& options) {
  using Fn = typename std::remove_reference<F>::type;
  return texelcall_launch_with(
      &range, [](void* ctx) { (*static_cast<Fn*>(ctx))(); }, const_cast<void*>(static_cast<const void*>(&f)), &options);
}

// Ranges of one, two and three dimensions (local sizes 0: the launcher's choice).
inline texelcall_ndrange ndrange(size_t gx) { return texelcall_ndrange{1, {0, 0, 0}, {gx, 1, 1}, {0, 0, 0}}; }
inline texelcall_ndrange ndrange(size_t gx, size_t gy) {
  return texelcall_ndrange{2, {0, 0, 0}, {gx, gy, 1}, {0, 0, 0}};
}
inline texelcall_ndrange ndrange(size_t gx, size_t gy, size_t gz) {
  return texelcall_ndrange{3, {0, 0, 0}, {gx, gy, gz}, {0, 0, 0}};
}

}  // namespace texelcall

// The work-item functions under their OpenCL C names (C++ linkage: the link
// names are those clang gives the OpenCL C built-ins).
unsigned get_work_dim();
size_t get_global_size(unsigned dim);
size_t get_global_id(unsigned dim);
size_t get_global_offset(unsigned dim);
size_t get_local_size(unsigned dim);
size_t get_enqueued_local_size(unsigned dim);
size_t get_local_id(unsigned dim);
size_t get_num_groups(unsigned dim);
size_t get_group_id(unsigned dim);
size_t get_global_linear_id();
size_t get_local_linear_id();
// OpenCL C's barrier(flags): every fence flag orders all memory.
void barrier(unsigned flags);
#endif

#endif
