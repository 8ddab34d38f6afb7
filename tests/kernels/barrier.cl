// Kernels that wait at barriers. A __local pointer parameter is the
// work-group's block of __local memory (texelcall_local_memory()), as a
// kernel compiler binds it.

// Without TEXELCALL_LAUNCH_BARRIERS the launcher must stop these.
__kernel void with_barrier(__global int* out) {
  out[get_global_id(0)] = 1;
  barrier(CLK_GLOBAL_MEM_FENCE);
  out[get_global_id(0)] = 2;
}
__kernel void with_work_group_barrier(__global int* out) {
  out[get_global_id(0)] = 1;
  work_group_barrier(CLK_GLOBAL_MEM_FENCE);
  out[get_global_id(0)] = 2;
}
__kernel void with_scoped_barrier(__global int* out) {
  out[get_global_id(0)] = 1;
  work_group_barrier(CLK_GLOBAL_MEM_FENCE, memory_scope_work_group);
  out[get_global_id(0)] = 2;
}

// The OpenCL 2.0 work-item values, indexed by the global linear id: the
// global and local linear ids and the enqueued local size.
__kernel void record_linear(__global ulong* out) {
  __global ulong* r = out + 5 * get_global_linear_id();
  r[0] = get_global_linear_id();
  r[1] = get_local_linear_id();
  r[2] = get_enqueued_local_size(0);
  r[3] = get_enqueued_local_size(1);
  r[4] = get_enqueued_local_size(2);
}

// Each work-group's values in reverse local order, through a __local tile:
// every work-item reads what another one wrote before the barrier. Two
// rounds, the second with work_group_barrier, so the tile is reused.
__kernel void reverse_groups(__global const int* in, __global int* out, __local int* tile) {
  size_t n = get_local_size(0) * get_local_size(1) * get_local_size(2);
  size_t lid = get_local_linear_id();
  size_t gid = get_global_linear_id();
  tile[lid] = in[gid];
  barrier(CLK_LOCAL_MEM_FENCE);
  int v = tile[n - 1 - lid];
  barrier(CLK_LOCAL_MEM_FENCE);
  tile[lid] = v * 3;
  work_group_barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE, memory_scope_work_group);
  out[gid] = tile[n - 1 - lid] - v;
}

// A tree sum of each work-group's floats, with the barrier inside the loop;
// any local size (the odd element folds in at each step).
__kernel void group_sums(__global const float* in, __global float* out, __local float* part) {
  size_t lid = get_local_id(0);
  part[lid] = in[get_global_id(0)];
  barrier(CLK_LOCAL_MEM_FENCE);
  for (size_t n = get_local_size(0); n > 1; n = (n + 1) / 2) {
    size_t pairs = n / 2;
    if (lid < pairs) part[lid] += part[lid + (n + 1) / 2];
    barrier(CLK_LOCAL_MEM_FENCE);
  }
  if (lid == 0) out[get_group_id(0)] = part[0];
}

// Barriers in branches that the whole work-group takes: odd work-groups
// rotate their values left by one, even ones right by one.
__kernel void rotate_by_parity(__global const int* in, __global int* out, __local int* tile) {
  size_t lid = get_local_id(0), n = get_local_size(0);
  tile[lid] = in[get_global_id(0)];
  if (get_group_id(0) & 1) {
    barrier(CLK_LOCAL_MEM_FENCE);
    out[get_global_id(0)] = tile[(lid + 1) % n];
  } else {
    barrier(CLK_LOCAL_MEM_FENCE);
    out[get_global_id(0)] = tile[(lid + n - 1) % n];
  }
}

// Divergent barriers: undefined in OpenCL, stopped by the launcher.
__kernel void returns_before_barrier(__global int* out) {
  if (get_local_id(0) == 3) return;
  barrier(CLK_LOCAL_MEM_FENCE);
  out[get_global_id(0)] = 1;
}
__kernel void barrier_skipped_by_first(__global int* out) {
  if (get_local_id(0) != 0) barrier(CLK_LOCAL_MEM_FENCE);
  out[get_global_id(0)] = 1;
}
__kernel void two_barriers(__global int* out) {
  if (get_local_id(0) < 2) {
    barrier(CLK_LOCAL_MEM_FENCE);
    out[get_global_id(0)] = 1;
  } else {
    out[get_global_id(0)] = 2;
    barrier(CLK_GLOBAL_MEM_FENCE);
    out[get_global_id(0)] += 1;
  }
}

// A private array of 256 KB, filled from its top down, as a kernel compiled
// with stack probes would touch it: beyond the work-item's stack the first
// store lands on the guard below it.
__kernel void overflows_stack(__global int* out, int n) {
  volatile int big[1 << 16];
  for (int i = (1 << 16) - 1; i >= 0; --i) big[i] = i;
  barrier(CLK_LOCAL_MEM_FENCE);
  out[get_global_id(0)] = big[n];
}
