// Test images: descriptors filled as a runtime fills them, and pixel buffers
// placed against inaccessible guard pages.
#ifndef TEXELCALL_TESTS_IMAGE_H
#define TEXELCALL_TESTS_IMAGE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "texelcall/descriptor.h"

namespace tc_test {

// Fills a descriptor for an image of the given size (depth 1 and height 1
// for fewer dimensions). Missing dimensions get pitch 0 and no checkMask bits.
inline ImageDescriptor make_descriptor(int dims, int width, int height, int depth, unsigned pixel_bytes,
                                       unsigned row_pitch = 0, unsigned slice_pitch = 0) {
  ImageDescriptor d;
  std::memset(&d, 0xA5, sizeof d);  // the bytes the library does not read
  if (dims < 2) height = 1;
  if (dims < 3) depth = 1;
  if (row_pitch == 0) row_pitch = pixel_bytes * unsigned(width);
  if (slice_pitch == 0) slice_pitch = row_pitch * unsigned(height);
  d.pixels = nullptr;
  d.extent = int4{width, height, depth, 1};
  d.lastIndex = int4{width - 1, height - 1, depth - 1, 0};
  d.extentF = float4{float(width), float(height), float(depth), 1.0f};
  d.pitch = uint4{pixel_bytes, dims >= 2 ? row_pitch : 0u, dims >= 3 ? slice_pitch : 0u, 0u};
  d.checkMask = dims == 1 ? 0x000Fu : dims == 2 ? 0x00FFu : 0x0FFFu;
  return d;
}

// A buffer of `bytes` usable bytes with an inaccessible page right before
// and right after the usable pages. With at_end the data ends exactly at the
// trailing guard page; otherwise it starts exactly at the leading one. With
// align16 and at_end, `bytes` is rounded so that the start stays 16-aligned.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t bytes, bool at_end = true) : bytes_(bytes) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    usable_ = (bytes + page_ - 1) / page_ * page_;
    if (usable_ == 0) usable_ = page_;
    total_ = usable_ + 2 * page_;
    void* m = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + page_ + usable_, page_, PROT_NONE);
    data_ = at_end ? base_ + page_ + usable_ - bytes : base_ + page_;
  }
  ~GuardedBuffer() { munmap(base_, total_); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return bytes_; }
  // An address inside an inaccessible page.
  uint8_t* poison() const { return base_ + page_ + usable_ + 16; }

  void fill_random(uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < bytes_; ++i) data_[i] = uint8_t(rng());
  }

 private:
  size_t page_, usable_, total_, bytes_;
  uint8_t* base_;
  uint8_t* data_;
};

}  // namespace tc_test

#endif
