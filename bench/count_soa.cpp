// Instructions per call of every vectorised read (all lanes inside a
// 256 x 256 image) and writer, and of the RGBA_UNSIGNED_INT8 building blocks.
#include "bench_image.h"
#include "count_harness.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

namespace {

// Pixels 16 bytes apart serve every format (see count_nearest.cpp).
BenchImage image(16);

// Serves coordinates and colours alike. For x16 the lanes are 1, 6, 11 and so on up to 76; the
// modulo keeps each value below kSize, which is what makes them valid positions in both
// dimensions.
template <class V>
V lanes(int scale, int offset) {
  V v;
  for (int i = 0; i < int(sizeof(V) / 4); ++i) v[i] = (i * scale + offset) % BenchImage::kSize;
  return v;
}
const int4 x4 = lanes<int4>(5, 1), y4 = lanes<int4>(3, 2);
const int8 x8 = lanes<int8>(5, 1), y8 = lanes<int8>(3, 2);
const int16 x16 = lanes<int16>(5, 1), y16 = lanes<int16>(3, 2);
const uint4 c4 = lanes<uint4>(70, 3);
const uint8 c8 = lanes<uint8>(70, 3);
const uint16 c16 = lanes<uint16>(70, 3);
// Room for four uint16, one per channel; o4, o8 and o16 all start here, so each read overwrites
// the results of the one before.
alignas(64) uint16 out[4];
uint4* const o4 = reinterpret_cast<uint4*>(out);
uint8* const o8 = reinterpret_cast<uint8*>(out);
uint16* const o16 = reinterpret_cast<uint16*>(out);
// Sixteen bytes matches the pixel distance given to image, so neighbouring pointers do not overlap
// for pixels of up to 16 bytes. The writers store through q as well.
uint8_t* p(int i) { return image.data + 16 * i; }
// Addresses of inside pixels, for the gathers.
unsigned char* const q[16] = {p(0), p(1), p(2),  p(3),  p(4),  p(5),  p(6),  p(7),
                              p(8), p(9), p(10), p(11), p(12), p(13), p(14), p(15)};

#define TC_PTRS_4(a) a[0], a[1], a[2], a[3]
#define TC_PTRS_8(a) TC_PTRS_4(a), a[4], a[5], a[6], a[7]
#define TC_PTRS_16(a) TC_PTRS_8(a), a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]

// N is pasted into the argument names, so every width needs its own xN, yN, cN, oN and TC_PTRS_N.
// The narrower writers take the first N pointers of q.
#define TC_COUNT_SOA_WIDTH(N, I, U, O, T)                                                                \
  TC_COUNT(soa##N##_read_sample_NEAREST_NO_CLAMP_##O##_##T, x##N, y##N, &image.desc, image.data, o##N,   \
           o##N + 1, o##N + 2, o##N + 3)                                                                  \
  TC_COUNT(soa##N##_read_sample_NEAREST_CLAMP_##O##_##T, x##N, y##N, &image.desc, image.data, o##N,      \
           o##N + 1, o##N + 2, o##N + 3)                                                                  \
  TC_COUNT(soa##N##_write_sample_##O##_##T, c##N, c##N, c##N, c##N, TC_PTRS_##N(q))
// The SOA field of a format's row decides whether it gets these drivers.
#define TC_COUNT_SOA(O, T, RET, LIN, SOA) TEXELCALL_IF(SOA, TEXELCALL_SOA_WIDTHS(TC_COUNT_SOA_WIDTH, O, T))
TEXELCALL_FORMATS(TC_COUNT_SOA)

}  // namespace

TC_COUNT_MAIN()
