// The OpenCL C 2.0 work-group functions: each work-item writes every
// reduction, scan and broadcast of its value, ten results, indexed by its
// global id.
#define WORK_GROUP_KERNEL(T)                                                      \
  __kernel void work_group_##T(__global const T* in, __global T* out) {          \
    size_t g = get_global_id(0);                                                  \
    T v = in[g];                                                                  \
    __global T* o = out + 10 * g;                                                 \
    o[0] = work_group_reduce_add(v);                                              \
    o[1] = work_group_reduce_min(v);                                              \
    o[2] = work_group_reduce_max(v);                                              \
    o[3] = work_group_scan_inclusive_add(v);                                      \
    o[4] = work_group_scan_inclusive_min(v);                                      \
    o[5] = work_group_scan_inclusive_max(v);                                      \
    o[6] = work_group_scan_exclusive_add(v);                                      \
    o[7] = work_group_scan_exclusive_min(v);                                      \
    o[8] = work_group_scan_exclusive_max(v);                                      \
    o[9] = work_group_broadcast(v, get_local_size(0) - 1);                        \
  }
WORK_GROUP_KERNEL(int)
WORK_GROUP_KERNEL(uint)
WORK_GROUP_KERNEL(long)
WORK_GROUP_KERNEL(ulong)
WORK_GROUP_KERNEL(float)
WORK_GROUP_KERNEL(double)

// In two and three dimensions: all, any, and a broadcast from the
// work-item at (1, 0) or (1, 0, 1); the functions inside a loop.
__kernel void work_group_votes(__global const int* in, __global int* out) {
  size_t g = get_global_linear_id();
  __global int* o = out + 4 * g;
  int v = in[g];
  o[0] = work_group_all(v);
  o[1] = work_group_any(v);
  o[2] = get_work_dim() == 2 ? work_group_broadcast(v, 1, 0) : work_group_broadcast(v, 1, 0, 1);
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += work_group_reduce_add(v + i);
  o[3] = sum;
}

__kernel void broadcast_outside(__global int* out) {
  out[get_global_id(0)] = work_group_broadcast(1, get_local_size(0));
}
