// A 3D image read: the output steps through the volume's depth from left to
// right, trilinearly filtered, so each column blends the two nearest slices.
// The input picture is cut into --depth slices top to bottom:
//   texelcall-run volume.cl --test-picture 256 --depth 4 --out volume.png --size 256x64
__constant sampler_t smooth = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_LINEAR;

__kernel void volume(__read_only image3d_t src, __write_only image2d_t dst) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float w = (float)get_image_width(dst), h = (float)get_image_height(dst);
  const float4 at = (float4)(((float)x + 0.5f) / w, ((float)y + 0.5f) / h, ((float)x + 0.5f) / w, 0.0f);
  write_imagef(dst, (int2)(x, y), read_imagef(src, smooth, at));
}
