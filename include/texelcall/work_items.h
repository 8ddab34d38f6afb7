// The work-item functions of OpenCL C (get_global_id, ...), listed once: the
// kernel pipeline recognises them by these link names and the launcher
// defines them.
//
// X(NAME, MANGLED, TAKES_DIMENSION): the OpenCL C name, the link name clang-14
// gives it (-target x86_64-unknown-linux-gnu), and whether it takes a
// dimension index (uint) or no argument. Every one returns size_t, except
// get_work_dim (uint).
#ifndef TEXELCALL_WORK_ITEMS_H
#define TEXELCALL_WORK_ITEMS_H

#define TEXELCALL_WORK_ITEMS(X)                                 \
  X(get_work_dim, "_Z12get_work_dimv", 0)                       \
  X(get_global_size, "_Z15get_global_sizej", 1)                 \
  X(get_global_id, "_Z13get_global_idj", 1)                     \
  X(get_global_offset, "_Z17get_global_offsetj", 1)             \
  X(get_local_size, "_Z14get_local_sizej", 1)                   \
  X(get_enqueued_local_size, "_Z23get_enqueued_local_sizej", 1) \
  X(get_local_id, "_Z12get_local_idj", 1)                       \
  X(get_num_groups, "_Z14get_num_groupsj", 1)                   \
  X(get_group_id, "_Z12get_group_idj", 1)                       \
  X(get_global_linear_id, "_Z20get_global_linear_idv", 0)       \
  X(get_local_linear_id, "_Z19get_local_linear_idv", 0)

// The address-space queries of generic pointers (to_global, to_local,
// to_private, get_fence), X(MANGLED): the link names clang-14 calls them by,
// which the launcher defines; the pipeline tells the launcher where a
// work-group function's private storage starts when a kernel calls one.
#define TEXELCALL_ADDRESS_SPACE_QUERIES(X) \
  X("__to_global") X("__to_local") X("__to_private") X("_Z9get_fencePU9CLgenericv") X("_Z9get_fencePU9CLgenericKv")

#endif
