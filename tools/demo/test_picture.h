// The built-in test picture of texelcall-demo and texelcall-run: a
// red-green ramp with a checker shade and four coloured corner markers
// (red top left, green top right, blue bottom left, white bottom right), as
// display colours (sRGB-coded values in [0, 1]).
#ifndef TEXELCALL_DEMO_TEST_PICTURE_H
#define TEXELCALL_DEMO_TEST_PICTURE_H

#include <array>

namespace demo {

// The colour of pixel (x, y) of the n x n picture.
inline std::array<float, 4> test_picture_colour(int x, int y, int n) {
  const int m = 6;  // corner marker size
  const bool dark = ((x / 4) + (y / 4)) % 2 != 0;
  const float shade = dark ? 0.55f : 1.0f;
  std::array<float, 4> c{shade * float(x) / float(n - 1), shade * float(y) / float(n - 1), shade * 0.35f, 1.0f};
  const bool left = x < m, right = x >= n - m, top = y < m, bottom = y >= n - m;
  if (top && left) c = {1, 0, 0, 1};
  if (top && right) c = {0, 1, 0, 1};
  if (bottom && left) c = {0, 0, 1, 1};
  if (bottom && right) c = {1, 1, 1, 1};
  return c;
}

}  // namespace demo

#endif
