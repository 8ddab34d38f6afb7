// The safety net of a run: buffers placed between inaccessible pages, a
// SIGSEGV/SIGBUS handler that names the buffer a faulting access ran past,
// and temporary output files removed on SIGINT, SIGTERM and a crash.
#ifndef TEXELCALL_RUN_GUARD_H
#define TEXELCALL_RUN_GUARD_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace run {

// Memory of `bytes` bytes whose end touches an inaccessible page and whose
// start follows one (with at most `align` - 1 bytes between). Its start is
// aligned to the largest power of two that divides `bytes`, at most 128: a
// buffer of N elements is aligned for its element and ends exactly at the
// page, so that the first access past it faults. Zeroed.
class GuardedBlock {
 public:
  GuardedBlock() = default;
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  GuardedBlock(GuardedBlock&& o) noexcept;
  GuardedBlock& operator=(GuardedBlock&& o) noexcept;
  ~GuardedBlock();
  // False (errno set) when the mapping fails.
  bool allocate(uint64_t bytes);
  unsigned char* data() const { return data_; }
  uint64_t size() const { return bytes_; }

 private:
  void* map_ = nullptr;
  size_t map_bytes_ = 0;
  unsigned char* data_ = nullptr;
  uint64_t bytes_ = 0;
};

// Installs the handlers (once; an alternate signal stack for the main
// thread). A fault inside a guard page of a watched block prints
//   texelcall-run: kernel 'K' wrote past the end of buffer N (parameter 'P')
// (or "image N")
// ("read", "before the start" as they apply), removes the registered
// temporary files and exits with status 1; any other fault prints that the
// kernel crashed, removes them and dies of the signal. SIGINT and SIGTERM
// remove them and die of the signal.
void install_guard(const std::string& kernel_name);
// Watches a block as `what` ("buffer", "image") `index` (the kernel
// argument's index, counted from 0 as clSetKernelArg counts) of parameter
// `param`; up to 256 blocks.
void watch_block(const GuardedBlock& block, const char* what, size_t index, const std::string& param);
// Temporary files removed when a signal ends the run (up to 256); the
// string must outlive the registration.
void register_temporary(const std::string* path);
void unregister_temporary(const std::string* path);

}  // namespace run

#endif
