// Tiling: the output shows the input `tiles` times across and down, read
// through a host sampler with normalised coordinates. REPEAT repeats the
// picture, MIRRORED_REPEAT mirrors every other tile:
//   texelcall-run tile.cl --test-picture 128 --out tiles.png --size 512x512 \
//     --sampler MIRRORED_REPEAT,true,NEAREST --arg 3.5,3.5
__kernel void tile(__read_only image2d_t src, __write_only image2d_t dst, sampler_t tiling, float2 tiles) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float2 scale = tiles / (float2)((float)get_image_width(dst), (float)get_image_height(dst));
  const float2 at = ((float2)((float)x, (float)y) + 0.5f) * scale;
  write_imagef(dst, (int2)(x, y), read_imagef(src, tiling, at));
}
