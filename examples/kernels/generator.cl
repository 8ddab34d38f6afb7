// A write-only generator: no input image; an XOR pattern with a ramp, of
// the size given:
//   texelcall-run generator.cl --size 256x256 --out pattern.png
__kernel void generator(__write_only image2d_t dst) {
  const int x = get_global_id(0), y = get_global_id(1);
  const float r = (float)((x ^ y) & 255) / 255.0f;
  const float g = (float)(x & 255) / 255.0f;
  const float b = (float)(y & 255) / 255.0f;
  write_imagef(dst, (int2)(x, y), (float4)(r, g, b, 1.0f));
}
