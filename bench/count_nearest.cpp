// Instructions per call of every nearest reader on its inside path (the
// coordinates walk the rows of a 256 x 256 image), and of the two building
// blocks.
#include "bench_image.h"
#include "count_harness.h"
#include "texelcall/texelcall.h"

using tc_bench::BenchImage;

namespace {

// Pixels 16 bytes apart serve every format: a reader's instructions do not
// depend on the pitch, and each reads only its own pixel's bytes.
BenchImage image(16);

#define TC_COUNT_NEAREST(O, T, RET, LIN, SOA)                                                      \
  TC_COUNT(read_sample_NEAREST_NO_CLAMP_##O##_##T, BenchImage::coord(i), &image.desc, image.data) \
  TC_COUNT(read_sample_NEAREST_CLAMP_##O##_##T, BenchImage::coord(i), &image.desc, image.data)
TEXELCALL_FORMATS(TC_COUNT_NEAREST)

TC_COUNT(isOutOfBoundsInt, BenchImage::coord(i), &image.desc)
TC_COUNT(extract_pixel_pointer_quad, BenchImage::coord(i), &image.desc, image.data)

}  // namespace

TC_COUNT_MAIN()
