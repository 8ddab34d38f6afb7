// An image chosen by the fuzz input: format, dimension, size (1 to 64 per
// dimension), row and slice padding, the lane w fields that never address a
// pixel, a checkMask that selects exactly the image's lanes (with any
// non-zero nibble per lane), and pixel data of random bytes that lies against
// an inaccessible page at its start or at its end.
#ifndef TEXELCALL_FUZZ_IMAGE_H
#define TEXELCALL_FUZZ_IMAGE_H

#include <memory>

#include "fuzz_support.h"
#include "image.h"

namespace tc_fuzz {

struct FuzzImage {
  const Format* format = nullptr;
  int dims = 1;
  int size[3] = {1, 1, 1};
  alignas(16) ImageDescriptor desc;
  std::unique_ptr<tc_test::GuardedBuffer> buffer;
  uint8_t* data = nullptr;

  bool inside(int4 c) const {
    for (int k = 0; k < dims; ++k)
      if (c[k] < 0 || c[k] >= size[k]) return false;
    return true;
  }
  // The address of an inside pixel (the 32-bit offset is non-negative there).
  const uint8_t* address(int4 c) const {
    uint32_t off = 0;
    for (int k = 0; k < 3; ++k) off += uint32_t(c[k]) * desc.pitch[k];
    return data + off;
  }
};

// Fills `n` bytes with a cheap pseudo-random sequence of the seed.
inline void fill_bytes(uint8_t* p, size_t n, uint64_t seed) {
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    std::memcpy(p + i, &x, 8);
  }
  for (; i < n; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    p[i] = uint8_t(x >> 32);
  }
}

// Header layout (18 bytes): format, dims and placement, three sizes, row and
// slice padding, content seed (4), checkMask nibbles (2), lane w of extent,
// lastIndex, pitch and extentF (one byte each, widened).
inline void make_image(Input& in, FuzzImage& img, const Format* only = nullptr, int only_dims = 0) {
  const uint8_t f = in.u8();
  img.format = only ? only : &kFormats[f % kFormatCount];
  const uint8_t dp = in.u8();
  img.dims = only_dims ? only_dims : 1 + dp % 3;
  const bool at_start = (dp & 0x80) != 0;
  for (int k = 0; k < 3; ++k) img.size[k] = 1 + in.u8() % 64;
  const unsigned pb = img.format->pixel_bytes();
  // Rows and slices of 16-byte pixels stay multiples of 16 (the alignment
  // the runtime guarantees for them).
  const unsigned pad_unit = pb == 16 ? 16 : 1;
  const unsigned row_pad = (in.u8() % 8) * pad_unit;
  const unsigned slice_pad = (in.u8() % 8) * pad_unit;
  const uint32_t seed = in.u32();
  const uint8_t m0 = in.u8(), m1 = in.u8();
  const int8_t wx = int8_t(in.u8()), wl = int8_t(in.u8()), wp = int8_t(in.u8()), wf = int8_t(in.u8());

  if (img.dims < 2) img.size[1] = 1;
  if (img.dims < 3) img.size[2] = 1;
  const unsigned row = pb * unsigned(img.size[0]) + row_pad;
  const unsigned slice = row * unsigned(img.size[1]) + slice_pad;
  img.desc = tc_test::make_descriptor(img.dims, img.size[0], img.size[1], img.size[2], pb, row, slice);
  // Lane w of every field is read with the others but never addresses a
  // pixel, and checkMask never selects it.
  img.desc.extent[3] = wx;
  img.desc.lastIndex[3] = wl;
  img.desc.pitch[3] = uint32_t(int32_t(wp));
  img.desc.extentF[3] = float(wf);
  // Any non-zero nibble selects a lane as well as 0xF does.
  const uint32_t nib[3] = {1u + m0 % 15u, 1u + (m0 >> 4) % 15u, 1u + m1 % 15u};
  uint32_t mask = 0;
  for (int k = 0; k < img.dims; ++k) mask |= nib[k] << (4 * k);
  img.desc.checkMask = mask | (uint32_t(m1 & 0xF0) << 12);  // bits above 15 have no effect

  // The last pixel ends the buffer exactly (or the first pixel starts it);
  // with 16-byte pixels every size and pitch is a multiple of 16, so the
  // start stays aligned.
  size_t bytes = pb;
  for (int k = 0; k < 3; ++k) bytes += size_t(img.size[k] - 1) * img.desc.pitch[k];
  img.buffer = std::make_unique<tc_test::GuardedBuffer>(bytes, !at_start);
  fill_bytes(img.buffer->data(), bytes, seed);
  img.data = img.buffer->data();
  img.desc.pixels = img.data;
}

}  // namespace tc_fuzz

#endif
