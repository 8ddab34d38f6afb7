// PNG reading and writing for texelcall-demo (libpng), in the safe form: every
// libpng error comes back as a message, never as a crash, and images larger
// than the limits below are turned down before any pixel memory is taken.
#ifndef TEXELCALL_DEMO_PNG_IO_H
#define TEXELCALL_DEMO_PNG_IO_H

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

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

// Writes 8-bit RGB rows. On failure returns false with a reason in *error.
bool write_png_rgb(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height, std::string* error);

}  // namespace demo

#endif
