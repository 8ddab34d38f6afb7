// sRGB round trip: the reads decode sRGB to linear light, the kernel scales
// the light by `gain`, the writes encode it back to sRGB:
//   texelcall-run srgb.cl --test-picture 256 --format sRGBA_UNORM_INT8 --out brighter.png --arg 1.5
__kernel void srgb(__read_only image2d_t src, __write_only image2d_t dst, float gain) {
  const int2 p = (int2)(get_global_id(0), get_global_id(1));
  float4 c = read_imagef(src, p);
  c.xyz = c.xyz * gain;
  write_imagef(dst, p, c);
}
