// An image buffer that nothing outside the image can be read from: the image
// ends at a page end, and the whole 4 GiB + 2 pages after its start are
// inaccessible. texelcall adds a 32-bit wrapped offset, zero-extended, to the
// data address, so every address a reader can form lies in
// [data, data + 2^32 + 16): any read outside the image faults.
#ifndef TEXELCALL_TESTS_FENCE_H
#define TEXELCALL_TESTS_FENCE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tc_test {

class FencedImage {
 public:
  // `bytes` is rounded up to a multiple of 16, so the start stays 16-aligned.
  explicit FencedImage(size_t bytes) {
    bytes_ = (bytes + 15) / 16 * 16;
    if (bytes_ == 0) bytes_ = 16;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t usable = (bytes_ + page - 1) / page * page;
    total_ = usable + (size_t(1) << 32) + 2 * page;
    void* m = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
    if (mprotect(base_, usable, PROT_READ | PROT_WRITE) != 0) std::abort();
    data_ = base_ + usable - bytes_;
  }
  ~FencedImage() { munmap(base_, total_); }
  FencedImage(const FencedImage&) = delete;
  FencedImage& operator=(const FencedImage&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return bytes_; }

 private:
  uint8_t* base_;
  uint8_t* data_;
  size_t bytes_, total_;
};

}  // namespace tc_test

#endif
