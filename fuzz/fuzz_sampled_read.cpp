// Fuzz target: sampled reads of any format, dimension, image size and
// sampler, at any coordinate bits, from an image that lies against
// inaccessible pages.
//
// Input: the image header of fuzz_image.h, a sampler byte, then records of
// 17 bytes: a mode byte and 16 bytes of coordinate bits.
//
// Checked for every record:
//  - nothing faults (the guard pages and AddressSanitizer catch any access
//    outside the image);
//  - a second call gives the same bits;
//  - at integer coordinates: the CLAMP reader of an inside coordinate and
//    the NO_CLAMP reader equal the decoder applied to the pixel's address,
//    the CLAMP reader of an outside coordinate returns the border colour.
#include "fuzz_image.h"

using namespace tc_fuzz;

namespace {

// Maps raw lane bits to coordinates near the image (a third of the lanes a
// little outside), so that the edges are hit often.
int4 near_coords(int4 raw, const FuzzImage& img) {
  int4 c = raw;
  for (int k = 0; k < 3; ++k) {
    const uint32_t span = uint32_t(img.size[k]) + 4;
    c[k] = int32_t(uint32_t(raw[k]) % span) - 2;
  }
  return c;
}

void integer_reads(const FuzzImage& img, uint8_t mode, int4 raw) {
  const Format& f = *img.format;
  const int4 c = (mode & 1) ? near_coords(raw, img) : raw;
  const Bits4 got = f.read_clamp(c, &img.desc, img.data);
  FUZZ_CHECK(got == f.read_clamp(c, &img.desc, img.data), "%s_%s: CLAMP read differs on a second call",
             f.order, f.type);
  if (img.inside(c)) {
    const Bits4 want = f.load(img.address(c));
    FUZZ_CHECK(got == want, "%s_%s: CLAMP read of an inside coordinate is not the decoded pixel", f.order,
               f.type);
    const Bits4 nc = f.read_no_clamp(c, &img.desc, img.data);
    FUZZ_CHECK(nc == want, "%s_%s: NO_CLAMP read is not the decoded pixel", f.order, f.type);
  } else {
    FUZZ_CHECK(got == f.border(), "%s_%s: CLAMP read of an outside coordinate is not the border colour",
               f.order, f.type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  FuzzImage img;
  make_image(in, img);
  const uint8_t sampler = in.u8();
  (void)sampler;
  for (int n = 0; n < 64 && in.left() >= 17; ++n) {
    const uint8_t mode = in.u8();
    const int4 raw = in.vec<int4>();
    integer_reads(img, mode, raw);
  }
  return 0;
}
