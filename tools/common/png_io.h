// PNG reading and writing for the tools (libpng), in the safe form: every
// libpng error comes back as a message, never as a crash, and images larger
// than the limits below are turned down before any pixel memory is taken.
#ifndef TEXELCALL_TOOLS_COMMON_PNG_IO_H
#define TEXELCALL_TOOLS_COMMON_PNG_IO_H

#include <cstdint>
#include <string>
#include <vector>

namespace common {

constexpr uint32_t kMaxInputSide = 4096;
constexpr uint64_t kMaxInputPixels = 4u << 20;  // 4 Mpixels

// 8-bit RGBA pixels, row by row.
struct Rgba8Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Reads any PNG (palette, grey, 16-bit and interlaced ones converted to 8-bit
// RGBA). On failure returns false with a one-line reason in *error.
bool read_png(const std::string& path, Rgba8Image* out, std::string* error);

// RGBA pixels of 8- or 16-bit samples (bits), held as 16-bit values:
// 0..255 for 8-bit files, 0..65535 for 16-bit ones.
struct Rgba16Image {
  uint32_t width = 0, height = 0;
  int bits = 8;
  std::vector<uint16_t> rgba;
};

// Reads any PNG keeping 16-bit samples (palette, grey and grey-alpha files
// expanded to RGBA, a missing alpha opaque).
bool read_png16(const std::string& path, Rgba16Image* out, std::string* error);

// Writes `channels` (1 grey, 2 grey-alpha, 3 RGB, 4 RGBA) samples per pixel
// of `bits` (8: one byte each, 16: one uint16_t each, host order) row by row.
bool write_png(const std::string& path, const void* samples, uint32_t width, uint32_t height, int channels, int bits,
               std::string* error);

// Writes 8-bit RGB rows. On failure returns false with a reason in *error.
bool write_png_rgb(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height, std::string* error);

}  // namespace common

#endif
