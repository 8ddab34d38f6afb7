// NumPy .npy files: arrays of little-endian unsigned, signed and float
// elements of 1, 2 or 4 bytes in C order (version 1.0 and 2.0 headers).
// The reader checks every header field and every size against the file and
// refuses what it does not serve (Fortran order, big-endian, other dtypes)
// with a one-line reason.
#ifndef TEXELCALL_TOOLS_COMMON_NPY_H
#define TEXELCALL_TOOLS_COMMON_NPY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

struct NpyArray {
  char kind = 'u';  // 'u' unsigned, 'i' signed, 'f' float
  int bytes = 1;    // of an element: 1, 2 or 4 (floats 2 or 4)
  std::vector<uint64_t> shape;
  std::vector<unsigned char> data;  // the elements, little-endian, C order

  std::string dtype() const;  // "|u1", "<f4", ...
};

// At most 2^40 bytes of elements and 32 dimensions.
bool parse_npy(const unsigned char* file, size_t size, NpyArray* out, std::string* error);
bool read_npy(const std::string& path, NpyArray* out, std::string* error);
// The file's bytes: a version 1.0 header padded to 64 bytes, then the data
// (which must hold the shape's elements).
std::vector<unsigned char> format_npy(const NpyArray& array);
bool write_npy(const std::string& path, const NpyArray& array, std::string* error);

}  // namespace common

#endif
