// Pixel buffers placed against inaccessible memory, so that a read or write
// outside them faults: one reservation of inaccessible address space in which
// only the buffer's own pages are opened.
//
// texelcall adds a 32-bit wrapped offset, zero-extended, to the data address,
// so every address a reader can form lies in [data, data + 2^32 + 16): the
// fenced shapes keep all of that inaccessible beyond the buffer.
#ifndef TEXELCALL_TESTS_GUARDED_BUFFER_H
#define TEXELCALL_TESTS_GUARDED_BUFFER_H

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace tc_test {

class GuardedBuffer {
 public:
  // `bytes` usable bytes with an inaccessible page right before and right
  // after the usable pages. With at_end the data ends exactly at the trailing
  // guard page; otherwise it starts exactly at the leading one.
  explicit GuardedBuffer(size_t bytes, bool at_end = true) : bytes_(bytes) {
    const size_t usable = std::max(round_up(bytes, page_), page_);
    reserve(usable + 2 * page_);
    open(base_ + page_, usable);
    data_ = at_end ? base_ + page_ + usable - bytes : base_ + page_;
    poison_ = base_ + page_ + usable + 16;
  }

  // `bytes` (rounded up to a multiple of 16, so the start stays 16-aligned)
  // ending at a page end, with the whole 4 GiB + 2 pages after the start
  // inaccessible: any read outside the buffer faults.
  static GuardedBuffer fenced(size_t bytes) { return GuardedBuffer(Fenced{}, bytes); }

  // `rows` rows of exactly one page each, every one followed by an
  // inaccessible page (row r at data() + 2 * r * page()), two inaccessible
  // pages before the first, inside more than 4 GiB of inaccessible address
  // space: any address formed for a neighbour one step outside a row (a
  // wrapped negative offset lands 4 GiB up) faults.
  static GuardedBuffer fenced_rows(int rows) { return GuardedBuffer(FencedRows{}, rows); }

  ~GuardedBuffer() { munmap(base_, total_); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return bytes_; }
  // An address inside an inaccessible page.
  uint8_t* poison() const { return poison_; }
  size_t page() const { return page_; }
  // The rows of fenced_rows (a single row otherwise).
  int rows() const { return rows_; }
  uint8_t* row(int r) const { return data_ + size_t(r) * 2 * page_; }

  void fill_random(uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < bytes_; ++i) data_[i] = uint8_t(rng());
  }

 private:
  struct Fenced {};
  struct FencedRows {};
  static constexpr size_t k4GiB = size_t(1) << 32;

  GuardedBuffer(Fenced, size_t bytes) : bytes_(std::max(round_up(bytes, 16), size_t(16))) {
    const size_t usable = round_up(bytes_, page_);
    reserve(usable + k4GiB + 2 * page_);
    open(base_, usable);
    data_ = base_ + usable - bytes_;
    poison_ = base_ + usable + 16;
  }
  GuardedBuffer(FencedRows, int rows) : bytes_(page_), rows_(rows) {
    reserve(k4GiB + size_t(2 * rows + 4) * page_);
    data_ = base_ + 2 * page_;
    for (int r = 0; r < rows; ++r) open(row(r), page_);
    poison_ = data_ + page_ + 16;
  }

  static size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }
  void reserve(size_t total) {
    total_ = total;
    void* m = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
  }
  static void open(uint8_t* at, size_t bytes) {
    if (mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) std::abort();
  }

  size_t page_ = size_t(sysconf(_SC_PAGESIZE));
  size_t bytes_ = 0, total_ = 0;
  int rows_ = 1;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  uint8_t* poison_ = nullptr;
};

}  // namespace tc_test

#endif
