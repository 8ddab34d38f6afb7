// Work-item functions as a compiled kernel sees them: each work-item writes
// what it was told into its own record, indexed by its global linear id.
typedef struct {
  uint work_dim;
  uint pad;
  ulong global_id[3], local_id[3], group_id[3], global_size[3], local_size[3], num_groups[3], global_offset[3];
  ulong beyond[7];  // every function asked for dimension 3
} item_record;

__kernel void record_items(__global item_record* out) {
  size_t gx = get_global_id(0) - get_global_offset(0);
  size_t gy = get_global_id(1) - get_global_offset(1);
  size_t gz = get_global_id(2) - get_global_offset(2);
  __global item_record* r = out + (gz * get_global_size(1) + gy) * get_global_size(0) + gx;
  r->work_dim = get_work_dim();
  for (uint d = 0; d < 3; ++d) {
    r->global_id[d] = get_global_id(d);
    r->local_id[d] = get_local_id(d);
    r->group_id[d] = get_group_id(d);
    r->global_size[d] = get_global_size(d);
    r->local_size[d] = get_local_size(d);
    r->num_groups[d] = get_num_groups(d);
    r->global_offset[d] = get_global_offset(d);
  }
  r->beyond[0] = get_global_id(3);
  r->beyond[1] = get_local_id(3);
  r->beyond[2] = get_group_id(3);
  r->beyond[3] = get_global_size(3);
  r->beyond[4] = get_local_size(3);
  r->beyond[5] = get_num_groups(3);
  r->beyond[6] = get_global_offset(3);
}
