// The bits of a float and the float of some bits (no test framework needed,
// so the fuzz targets share it).
#ifndef TEXELCALL_TESTS_FLOAT_BITS_H
#define TEXELCALL_TESTS_FLOAT_BITS_H

#include <cstdint>
#include <cstring>

namespace tc_test {

inline uint32_t fbits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float bitsf(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace tc_test

#endif
