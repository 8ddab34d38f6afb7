// The worked example of README's "Running OpenCL C kernels": a scale by
// linear filtering from one image into another.
__constant sampler_t smp = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

__kernel void scale(__read_only image2d_t src, __write_only image2d_t dst) {
  int x = get_global_id(0), y = get_global_id(1);
  float4 p = read_imagef(src, smp, (float2)((x + 0.5f) / get_image_width(dst), (y + 0.5f) / get_image_height(dst)));
  write_imagef(dst, (int2)(x, y), p);
}
