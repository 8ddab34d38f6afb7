// The address-space queries of generic pointers (OpenCL C 2.0): to_global,
// to_local, to_private and get_fence. Every address space is one flat memory
// here, so a pointer's space is where it points:
//   __local    inside the running work-group's block, in its __local part;
//   private    on the stack the calling work-item runs on (its fiber's with
//              barriers, else the thread's below the launcher's frame), or
//              in the private storage of a work-group function's work-items
//              (the block after its __local part);
//   __global   anywhere else (__constant memory is global memory here).
// The stack's lower bound is the query's own frame: every frame of the
// work-item lies above it.
#ifndef TEXELCALL_LAUNCH_ADDRESS_SPACES_H
#define TEXELCALL_LAUNCH_ADDRESS_SPACES_H

#include <stdint.h>

#include "common/export.h"
#include "launch/kernel_symbols.h"
#include "launch/work_item.h"

namespace tc_launch {
namespace {

enum class Space { global, local, private_ };

inline bool within(const void* p, const char* from, const char* end) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<uintptr_t>(from) <= at && at < reinterpret_cast<uintptr_t>(end);
}

// `frame`: the query's frame address, below the work-item's frames.
Space space_of(const void* p, const void* frame) {
  const char* sp = static_cast<const char*>(frame);
  const char* top = in_fiber() ? fiber_stack_end(sp) : spaces.stack_top;
  if (top && within(p, sp, top)) return Space::private_;
  const char* block = static_cast<const char*>(local_block);
  if (!block) return Space::global;
  if (within(p, block, spaces.local_end)) return Space::local;
  if (within(p, spaces.local_end, spaces.block_end)) return Space::private_;
  return Space::global;
}

// p when it points into `space`, else NULL.
void* keep_if(void* p, const void* frame, Space space) { return space_of(p, frame) == space ? p : nullptr; }

// CLK_LOCAL_MEM_FENCE and CLK_GLOBAL_MEM_FENCE (OpenCL C's values). A
// private pointer needs no fence of its own; it gets the global one, which
// orders every access of the work-item.
constexpr unsigned kLocalFence = 1, kGlobalFence = 2;
unsigned fence_of(const void* p, const void* frame) {
  return space_of(p, frame) == Space::local ? kLocalFence : kGlobalFence;
}

}  // namespace
}  // namespace tc_launch

#define TC_FRAME __builtin_frame_address(0)

// X(RESULT, NAME, MANGLED, PARAMS, CALL) as launch/kernel_symbols.h reads
// them. clang-14 calls to_global, to_local and to_private (its own built-ins,
// of every pointee type) as __to_global(generic void*) and so on; get_fence
// is opencl-c.h's, of a generic void* and a generic const void*.
#define TC_ADDRESS_SPACE_FUNCTIONS(X)                                                                          \
  X(void*, to_global, "__to_global", (void* p), tc_launch::keep_if(p, TC_FRAME, tc_launch::Space::global))     \
  X(void*, to_local, "__to_local", (void* p), tc_launch::keep_if(p, TC_FRAME, tc_launch::Space::local))        \
  X(void*, to_private, "__to_private", (void* p), tc_launch::keep_if(p, TC_FRAME, tc_launch::Space::private_)) \
  X(unsigned, get_fence, "_Z9get_fencePU9CLgenericv", (void* p), tc_launch::fence_of(p, TC_FRAME))             \
  X(unsigned, get_fence, "_Z9get_fencePU9CLgenericKv", (const void* p), tc_launch::fence_of(p, TC_FRAME))

// The link names are not C++'s: each definition is declared under its own.
#define TC_ADDRESS_SPACE_DECLARE(R, NAME, MANGLED, PARAMS, CALL) TC_EXPORT_CXX R NAME PARAMS __asm__(MANGLED);
TC_ADDRESS_SPACE_FUNCTIONS(TC_ADDRESS_SPACE_DECLARE)
#undef TC_ADDRESS_SPACE_DECLARE
TC_ADDRESS_SPACE_FUNCTIONS(TC_KERNEL_DEFINE)

#endif
