// Resize to the output's size (--size), bilinear, edges clamped:
//   texelcall-run resize.cl --test-picture 256 --out resized.png --size 400x300
__constant sampler_t smooth = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

__kernel void resize(__read_only image2d_t src, __write_only image2d_t dst) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float2 size = (float2)((float)get_image_width(dst), (float)get_image_height(dst));
  const float2 at = ((float2)((float)x, (float)y) + 0.5f) / size;
  write_imagef(dst, (int2)(x, y), read_imagef(src, smooth, at));
}
