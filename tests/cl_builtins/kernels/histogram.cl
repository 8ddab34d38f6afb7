// A histogram of bytes, one work-item per byte, with the OpenCL C 1.1
// atomics a published kernel uses (no work-groups, no __local bins), and the
// largest byte by atomic_max.
__kernel void histogram(__global const uchar *data, volatile __global uint *bins, volatile __global int *largest) {
  const uchar b = data[get_global_id(0)];
  atomic_inc(&bins[b]);
  atomic_max(largest, (int)b);
}
