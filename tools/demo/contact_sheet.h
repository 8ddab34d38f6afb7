// The layout of texelcall-demo's contact sheet, shared with its test.
//
// One block per format, blocks two across and two down. A block has a header
// line with the format's name and 4 rows x 5 columns of labelled tiles: the
// columns are the addressing modes, the rows the filter and normalisation
// (NEAREST in pixels, NEAREST normalised, LINEAR in pixels, LINEAR normalised).
// Each tile shows the image sampled over [-1, 2) of its longer side (and as
// many pixels along the shorter one), so a square image fills the middle
// ninth and the rest shows what the addressing mode does outside it.
#ifndef TEXELCALL_DEMO_CONTACT_SHEET_H
#define TEXELCALL_DEMO_CONTACT_SHEET_H

#include <cstdint>

#include "texelcall/runtime.h"

namespace demo {

constexpr int kTile = 192;      // tile side in output pixels
constexpr int kGap = 8;         // between tiles and around blocks
constexpr int kLabel = 20;      // two label lines above each tile
constexpr int kHeader = 24;     // the format name above each block
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kBlockWidth = kGap + kColumns * (kTile + kGap);
constexpr int kBlockHeight = kHeader + kRows * (kLabel + kTile + kGap);
constexpr int kBlocksAcross = 2;
constexpr int kBlocksDown = 2;
constexpr int kSheetWidth = kBlocksAcross * kBlockWidth;
constexpr int kSheetHeight = kBlocksDown * kBlockHeight;

// The sampled span, in units of the image size.
constexpr float kSpanLow = -1.0f;
constexpr float kSpanHigh = 2.0f;

// The built-in test image.
constexpr int kImageSize = 32;

// What a sample is drawn over: a checkerboard of kCheck-pixel squares, so
// that transparent samples (a transparent border, the stubs' zeros) show as
// such and opaque grey or black ones do not pass for them. And the sheet's
// own colour.
constexpr int kCheck = 12;
constexpr uint8_t kCheckLight[3] = {168, 168, 168};
constexpr uint8_t kCheckDark[3] = {112, 112, 112};
constexpr uint8_t kSheetBackground[3] = {24, 24, 24};

// The background of tile pixel (i, j).
constexpr const uint8_t* tile_background(int i, int j) {
  return (i / kCheck + j / kCheck) % 2 == 0 ? kCheckLight : kCheckDark;
}

struct Format {
  const char* name;
  uint32_t order, type;
};
constexpr Format kFormats[] = {
    {"RGBA_UNORM_INT8", TEXELCALL_CL_RGBA, TEXELCALL_CL_UNORM_INT8},
    {"sRGBA_UNORM_INT8", TEXELCALL_CL_sRGBA, TEXELCALL_CL_UNORM_INT8},
    {"RGBA_HALF_FLOAT", TEXELCALL_CL_RGBA, TEXELCALL_CL_HALF_FLOAT},
    {"LUMINANCE_UNORM_INT8", TEXELCALL_CL_LUMINANCE, TEXELCALL_CL_UNORM_INT8},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];
static_assert(kFormatCount <= kBlocksAcross * kBlocksDown, "one block per format");

struct Addressing {
  const char* name;
  uint32_t mode;
};
// One column per addressing mode, named as the runtime's mode list names it.
#define DEMO_ADDRESSING(NAME) {#NAME, TEXELCALL_CL_ADDRESS_##NAME},
constexpr Addressing kAddressing[] = {TEXELCALL_ADDRESSING_MODES(DEMO_ADDRESSING)};
#undef DEMO_ADDRESSING
static_assert(sizeof kAddressing / sizeof kAddressing[0] == kColumns, "one column per addressing mode");

struct Row {
  const char* name;
  uint32_t filter;
  bool normalized;
};
constexpr Row kRowKinds[kRows] = {
    {"NEAREST  PIXELS", TEXELCALL_CL_FILTER_NEAREST, false},
    {"NEAREST  NORMALIZED", TEXELCALL_CL_FILTER_NEAREST, true},
    {"LINEAR  PIXELS", TEXELCALL_CL_FILTER_LINEAR, false},
    {"LINEAR  NORMALIZED", TEXELCALL_CL_FILTER_LINEAR, true},
};

struct Point {
  int x, y;
};

// Top-left output pixel of a tile.
constexpr Point tile_origin(int format, int column, int row) {
  return Point{(format % kBlocksAcross) * kBlockWidth + kGap + column * (kTile + kGap),
               (format / kBlocksAcross) * kBlockHeight + kHeader + row * (kLabel + kTile + kGap) + kLabel};
}

// The image-relative position (in units of the image size) that tile pixel i
// samples, along either axis of a square image.
constexpr float tile_position(int i) {
  return kSpanLow + (kSpanHigh - kSpanLow) * (float(i) + 0.5f) / float(kTile);
}

// The same along an axis of n pixels of an image whose longer side is
// `longest` pixels: the longer axis spans [kSpanLow, kSpanHigh) of its size,
// the shorter one as many pixels about its centre, so that the image keeps
// its aspect ratio (tile pixels stay square).
constexpr float tile_position(int i, int n, int longest) {
  return n == longest ? tile_position(i) : 0.5f + (tile_position(i) - 0.5f) * float(longest) / float(n);
}

}  // namespace demo

#endif
