// Kernels that need a barrier: the launcher must stop them.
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
