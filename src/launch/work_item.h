// The launcher's per-thread state: the work-item a thread is running (what
// the work-item functions read) and the __local block of its work-group.
//
// The launcher is one translation unit (launch.cpp includes fibers.h and
// work_group.h), so that its parts share this state and these functions with
// internal linkage: the archive defines no name but its interface.
#ifndef TEXELCALL_LAUNCH_WORK_ITEM_H
#define TEXELCALL_LAUNCH_WORK_ITEM_H

#include <stddef.h>
#include <stdint.h>

#include "texelcall/launch.h"

namespace tc_launch {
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
constexpr WorkItem kSingleItem = {1,         {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1},
                                  {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Plain data with constant initialisers, so that reading them is one
// thread-local load (no wrapper call). The record on a cache line of its own
// keeps the plain loop at one call and three accesses per work-item.
alignas(64) __thread WorkItem current = kSingleItem;
__thread void* local_block = nullptr;
// What the address-space queries (address_spaces.h) tell apart: the block's
// __local part [local_block, local_end), the private storage of a work-group
// function's work-items after it [local_end, block_end), and the top of the
// stack the work-items run on outside fibers (every frame of theirs lies
// below it); all NULL outside a launch.
struct Spaces {
  const char* local_end;
  const char* block_end;
  const char* stack_top;
};
__thread Spaces spaces = {nullptr, nullptr, nullptr};
// Set by texelcall_work_group_diverged while a work-group function runs.
__thread bool group_diverged = false;

// Makes `current` the first work-item (local id 0) of work-group `group`
// (linear index, x fastest) of `range`.
void enter_group(const WorkItem& range, size_t group);

// Steps `current` to the next work-item of its work-group in local linear id
// order; from the last one back to the first.
inline void next_work_item() {
  WorkItem& w = current;
  for (int d = 0; d < 3; ++d) {
    if (++w.local_id[d] < w.local_size[d]) {
      ++w.global_id[d];
      return;
    }
    w.global_id[d] -= w.local_id[d] - 1;
    w.local_id[d] = 0;
  }
}

// Barriers (fibers.cpp). Stacks for work-groups of up to `items`
// work-items of `stack_size` bytes each (a multiple of the page size), kept
// by this thread for later launches; false when they cannot be mapped.
bool reserve_fibers(size_t items, size_t stack_size);
// Runs the work-items of the work-group `current` has entered as fibers of
// this thread (reserve_fibers first), switching at every barrier. False when
// a work-item left the work-group at a barrier that others did not reach (a
// line on standard error says which): the launch must stop.
bool run_group_as_fibers(texelcall_work_item_fn fn, void* ctx);
// True while this thread runs a work-group as fibers.
bool in_fiber();
// While it does, the end (highest address + 1) of the fiber stack that holds
// `sp`; else NULL.
const char* fiber_stack_end(const char* sp);

// The work-group functions' exchange: one value per work-item (by local
// linear id), then a result and a parameter.
constexpr size_t kExchangeResult = TEXELCALL_LAUNCH_MAX_WORK_GROUP_SIZE, kExchangeParam = kExchangeResult + 1;
// Combines the n values in place or into the result; a message when the
// arguments make no sense, which stops the launch.
using Combine = const char* (*)(uint64_t* exchange, size_t n);
// A barrier at `site` that also hands over `value` (and `param`, the same in
// every work-item): the last work-item to arrive runs `combine` before the
// first goes on. Returns the exchange, and the caller's local linear id in
// *lid. `name`: the caller's, for the message when the launch has no
// barriers. In a work-group function (below) the value is only handed over
// and NULL returned: `shared` says whether the result is the work-group's
// (kExchangeResult) or each work-item's.
const uint64_t* exchange(const char* name, const void* site, uint64_t value, uint64_t param, Combine combine,
                         bool shared, size_t* lid);

// The exchange of a work-group function (TEXELCALL_LAUNCH_WORK_GROUPS): the
// work-items call the work-group function in local linear id order, one
// region of the kernel after another, so the n-th call hands over the n-th
// work-item's value; once all have, the kernel has the launcher combine
// them (texelcall_work_group_combine) and each work-item reads its result
// (texelcall_work_group_result).
struct GroupExchange {
  uint64_t* values;    // kExchangeParam + 1 (launch.cpp keeps them); NULL outside a work-group function
  size_t count;        // values handed over since the last combine
  Combine combine;     // of the values handed over
  bool shared;         // whether their result is the work-group's
  bool result_shared;  // whether the combined result is (the next values come while the work-items read it)
};
__thread GroupExchange group_exchange = {nullptr, 0, nullptr, false, false};

}  // namespace
}  // namespace tc_launch

#endif
