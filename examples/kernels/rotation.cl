// Rotation about the image centre, bilinear: each output pixel reads the
// input at its rotated position in normalised coordinates; the corners that
// fall outside take the border colour (CLAMP). `turn` is (cos, sin) of the
// angle, e.g. 30 degrees:
//   texelcall-run rotation.cl --test-picture 256 --out rotated.png --arg 0.8660254,0.5
#ifndef ROTATE_SAMPLER
#define ROTATE_SAMPLER (CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP | CLK_FILTER_LINEAR)
#endif
__constant sampler_t bilinear = ROTATE_SAMPLER;

__kernel void rotation(__read_only image2d_t src, __write_only image2d_t dst, float2 turn) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float2 size = (float2)((float)get_image_width(dst), (float)get_image_height(dst));
  const float2 d = (float2)((float)x + 0.5f, (float)y + 0.5f) - 0.5f * size;
  const float2 r = (float2)(turn.x * d.x + turn.y * d.y, turn.x * d.y - turn.y * d.x) + 0.5f * size;
  write_imagef(dst, (int2)(x, y), read_imagef(src, bilinear, r / size));
}
