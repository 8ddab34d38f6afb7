// A 2D image array read: the output is cut into vertical bands, band k
// showing layer k (a float layer coordinate, rounded to the nearest layer),
// each band sampled bilinearly in x and y. The input picture is cut into
// --depth layers top to bottom:
//   texelcall-run layers.cl --test-picture 256 --depth 4 --out bands.png --size 256x64
__constant sampler_t smooth = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

__kernel void layers(__read_only image2d_array_t src, __write_only image2d_t dst) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float bands = (float)get_image_array_size(src);
  const float layer = ((float)x + 0.5f) * bands / (float)get_image_width(dst) - 0.5f;
  const float4 at = (float4)((float)x + 0.25f, (float)y + 0.75f, layer, 0.0f);
  write_imagef(dst, (int2)(x, y), read_imagef(src, smooth, at));
}
