// The 1D, 2D and 3D views of the shared benchmark image that the linear
// benchmarks and counts read, and the corners they walk: every neighbour
// inside. Pixels 16 bytes apart serve every format (the pitch does not change
// a reader's work, and each reads only its own pixels' bytes).
#ifndef TEXELCALL_BENCH_LINEAR_VIEWS_H
#define TEXELCALL_BENCH_LINEAR_VIEWS_H

#include "bench_image.h"

namespace tc_bench {

inline BenchImage& linear_image() {
  static BenchImage image(16);
  return image;
}

inline ImageDescriptor linear_view(int dims) {
  ImageDescriptor d = linear_image().desc;
  if (dims == 1) {
    d.extent = int4{BenchImage::kSize, 1, 1, 1};
    d.pitch = uint4{16, 0, 0, 0};
    d.checkMask = 0x000F;
  } else if (dims == 3) {
    d.extent = int4{16, 16, 16, 1};
    d.pitch = uint4{16, 16 * 16, 16 * 16 * 16, 0};
    d.checkMask = 0x0FFF;
  }
  d.lastIndex = d.extent - 1;
  return d;
}

// The first corner of the i-th read; the second is the next position in
// every dimension.
inline int4 linear_corner0(int dims, uint32_t i) {
  if (dims == 3) return int4{int(i % 15), int(i / 15 % 15), int(i / 225 % 15), 0};
  const int n = BenchImage::kSize - 1;
  return dims == 1 ? int4{int(i % n), 0, 0, 0} : int4{int(i % n), int(i / n % n), 0, 0};
}
inline int4 linear_corner1(int dims, uint32_t i) {
  return linear_corner0(dims, i) + int4{1, dims >= 2 ? 1 : 0, dims >= 3 ? 1 : 0, 0};
}

}  // namespace tc_bench

#endif
