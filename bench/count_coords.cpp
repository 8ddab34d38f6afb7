// Instructions per call of every translator and building block, and of
// every writer, through function pointers.
#include "count_harness.h"
#include "texelcall/texelcall.h"

namespace {

// A 256 x 256 x 1 image descriptor (no pixel data is read).
ImageDescriptor make_desc() {
  // The fields describe one image and have to agree: lastIndex is extent - 1 in x, y and z,
  // extentF repeats extent as floats, and the row pitch of 1024 is 256 pixels of 4 bytes.
  ImageDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.extent = int4{256, 256, 1, 1};
  d.lastIndex = int4{255, 255, 0, 0};
  d.extentF = float4{256.0f, 256.0f, 1.0f, 1.0f};
  d.pitch = uint4{4, 1024, 0, 0};
  d.checkMask = 0x00FF;
  return d;
}
const ImageDescriptor desc = make_desc();
alignas(16) int4 corner0, corner1;
alignas(16) uint8_t pixel[16];

// Coordinates that move with the loop index, inside and outside [0, 1).
float4 coord(uint32_t i) {
  // The cast to int comes before the subtraction, which would wrap in uint32_t. s runs from -0.312
  // to 0.936 and 0.5f - s from 0.812 down to -0.436, so the outside coordinates are the negative
  // ones.
  const float s = float(int(i % 97) - 24) * 0.013f;
  return float4{s, 0.5f - s, 0.25f, 0.0f};
}
// s runs from -0.1 to about 1.048, so the first two channels pass both ends of [0, 1].
float4 colour(uint32_t i) {
  const float s = float(i % 29) * 0.041f - 0.1f;
  return float4{s, 1.0f - s, 0.5f * s, 0.75f};
}
// Mixes negative values, values above 255 and, in the last channel, one that exceeds 16 bits.
int4 icolour(uint32_t i) { return int4{int(i % 300) - 20, int(i), -int(i), 70000}; }

#define TC_COUNT_TRANSLATORS(A, N)                                                      \
  TC_COUNT(trans_coord_float_##A##_##N##_NEAREST, coord(i), &desc)                      \
  TC_COUNT(trans_coord_float_float_##A##_##N##_NEAREST, coord(i), &desc, &corner0, &corner1) \
  TC_COUNT(trans_coord_float_float_##A##_##N##_LINEAR, coord(i), &desc, &corner0, &corner1)
TEXELCALL_TRANSLATORS(TC_COUNT_TRANSLATORS)

TC_COUNT(ProjectNearest, coord(i))
TC_COUNT(ProjectToEdgeInt, icolour(i), &desc)
TC_COUNT(Unnormalize, coord(i), &desc)
TC_COUNT(frac, coord(i))

template <class V>
V colour_of(uint32_t i);
template <>
float4 colour_of<float4>(uint32_t i) { return colour(i); }
template <>
int4 colour_of<int4>(uint32_t i) { return icolour(i); }
// The vector cast keeps the bits, so a channel of -20 arrives as 4294967276.
template <>
uint4 colour_of<uint4>(uint32_t i) { return (uint4)icolour(i); }

// RET is the colour type the writer takes and selects the colour_of specialisation.
#define TC_COUNT_WRITER(O, T, RET, LIN, SOA) TC_COUNT(write_sample_##O##_##T, colour_of<RET>(i), pixel)
TEXELCALL_FORMATS(TC_COUNT_WRITER)

TC_COUNT(cvt_to_norm, colour(i), float4{255.0f, 255.0f, 255.0f, 255.0f}, float4{})

}  // namespace

TC_COUNT_MAIN()
