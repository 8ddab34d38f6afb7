// Edge filter (Sobel) on integer coordinates, in integers throughout: an
// 8-bit unsigned integer image in, the gradient magnitude |gx| + |gy| of each
// channel (saturated to 255) out; the edges repeat their outermost pixels.
//   texelcall-run edge.cl --test-picture 256 --format RGBA_UNSIGNED_INT8 --out edges.png
__constant sampler_t pixels = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

int4 at(__read_only image2d_t src, int x, int y) { return as_int4(read_imageui(src, pixels, (int2)(x, y))); }

int4 absolute(int4 v) { return v < 0 ? -v : v; }

__kernel void edge(__read_only image2d_t src, __write_only image2d_t dst) {
  const int x = get_global_id(0), y = get_global_id(1);
  const int4 a = at(src, x - 1, y - 1), b = at(src, x, y - 1), c = at(src, x + 1, y - 1);
  const int4 d = at(src, x - 1, y), f = at(src, x + 1, y);
  const int4 g = at(src, x - 1, y + 1), h = at(src, x, y + 1), i = at(src, x + 1, y + 1);
  const int4 gx = (c + 2 * f + i) - (a + 2 * d + g);
  const int4 gy = (g + 2 * h + i) - (a + 2 * b + c);
  int4 m = absolute(gx) + absolute(gy);
  m = m > 255 ? (int4)(255) : m;
  m.w = 255;
  write_imageui(dst, (int2)(x, y), as_uint4(m));
}
