// Floats to half by every rounding mode, back to float, and converted, as a
// kernel packing floats to half-precision storage would.
__kernel void half_store(__global const float *in, __global half *rte, __global half *rtz, __global half *rtp,
                         __global half *rtn, __global float *back) {
  const size_t i = get_global_id(0);
  const float x = in[i];
  vstore_half_rte(x, i, rte);
  vstore_half_rtz(x, i, rtz);
  vstore_half_rtp(x, i, rtp);
  vstore_half_rtn(x, i, rtn);
  back[i] = vload_half(i, rtn);
}
