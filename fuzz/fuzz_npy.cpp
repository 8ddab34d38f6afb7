// Fuzz target: the .npy reader of the tools, with any file.
//
// Checked for every input: a refusal comes with a one-line reason; an
// accepted file has a served dtype, elements that are exactly the bytes
// after its header (their count the shape's product), and written again
// it reads back as the same array.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/npy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common::NpyArray a;
  std::string error;
  if (!common::parse_npy(data, size, &a, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (!((a.kind == 'u' || a.kind == 'i') && (a.bytes == 1 || a.bytes == 2 || a.bytes == 4)) &&
      !(a.kind == 'f' && (a.bytes == 2 || a.bytes == 4)))
    std::abort();
  uint64_t elements = 1;
  for (const uint64_t n : a.shape) elements *= n;
  if (a.data.size() != elements * uint64_t(a.bytes) || a.data.size() > size ||
      !std::equal(a.data.begin(), a.data.end(), data + (size - a.data.size())))
    std::abort();
  const std::vector<unsigned char> again = common::format_npy(a);
  common::NpyArray b;
  if (!common::parse_npy(again.data(), again.size(), &b, &error) || b.kind != a.kind || b.bytes != a.bytes ||
      b.shape != a.shape || b.data != a.data)
    std::abort();
  return 0;
}
