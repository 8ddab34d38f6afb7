/*
 * Places buffers so that they end against an inaccessible page, and turns a fault just outside one
 * into a message that names it. watch_block copies a block's addresses and label into static
 * tables, and on_fault looks the faulting address up there, because a signal handler cannot safely
 * allocate memory or take locks. install_guard sets the kernel's label and installs the handlers,
 * so it has to run before the kernel does. Temporary paths sit in a table of atomic pointers,
 * which the handlers walk to unlink the files.
 */
#include "guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace run {

namespace {

size_t page_size() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}

constexpr size_t kMaxWatched = 256, kMaxTemporaries = 256;

// What the handler reads: filled before the kernel runs, each entry
// published by its `used` flag.
struct Watched {
  uintptr_t start = 0, end = 0;  // the block
  uintptr_t low = 0, high = 0;   // the guard pages around it
  char label[160] = {};          // " buffer N (parameter 'P')"
  std::atomic<bool> used{false};
};
Watched watched[kMaxWatched];
std::atomic<size_t> watched_count{0};
std::atomic<const std::string*> temporaries[kMaxTemporaries];
char kernel_label[160];  // "texelcall-run: kernel 'K' "

void say(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    // write may take only part of the text, hence the loop; an error drops the rest of the
    // message.
    if (n <= 0) return;
    text += n, left -= size_t(n);
  }
}

void remove_temporaries() {
  // The strings are read in place, so a path must not be changed while it is registered.
  for (auto& t : temporaries)
    if (const std::string* p = t.load()) unlink(p->c_str());
}

bool is_write(const void* context) {
#if defined(__x86_64__)
  // The page-fault error code: bit 1 set for a write.
  return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
  (void)context;
  return true;
#endif
}

void on_fault(int sig, siginfo_t* info, void* context) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  const size_t n = watched_count.load();
  for (size_t k = 0; k < n && k < kMaxWatched; ++k) {
    const Watched& w = watched[k];
    // Only the surroundings of a block count as a guard hit; a fault at an address inside it ends
    // in the crash message.
    if (!w.used.load() || at < w.low || at >= w.high || (at >= w.start && at < w.end)) continue;
    say(kernel_label);
    say(is_write(context) ? "wrote " : "read ");
    say(at >= w.end ? "past the end of" : "before the start of");
    say(w.label);
    remove_temporaries();
    _exit(1);
  }
  say(kernel_label);
  say(sig == SIGBUS ? "crashed (SIGBUS)\n" : "crashed (SIGSEGV)\n");
  remove_temporaries();
  signal(sig, SIG_DFL);  // the faulting access runs again and ends the process
}

void on_stop(int sig) {
  remove_temporaries();
  signal(sig, SIG_DFL);
  // The signal is blocked while its own handler runs, so the raised one takes its default action
  // once this returns.
  raise(sig);
}

void copy_text(char* to, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

}  // namespace

GuardedBlock::GuardedBlock(GuardedBlock&& o) noexcept { *this = std::move(o); }

GuardedBlock& GuardedBlock::operator=(GuardedBlock&& o) noexcept {
  // The source receives this object's old mapping and unmaps it in its destructor; after a move
  // construction the source is empty.
  std::swap(map_, o.map_);
  std::swap(map_bytes_, o.map_bytes_);
  std::swap(data_, o.data_);
  std::swap(bytes_, o.bytes_);
  return *this;
}

GuardedBlock::~GuardedBlock() {
  if (map_) munmap(map_, map_bytes_);
}

bool GuardedBlock::allocate(uint64_t bytes) {
  const size_t page = page_size();
  constexpr uint64_t kMaxAlign = 128;
  // bytes & (~bytes + 1) is the lowest set bit: 48 bytes give 16, and 4096 bytes give the cap of
  // 128.
  const uint64_t align = bytes == 0 ? kMaxAlign : std::min(kMaxAlign, bytes & (~bytes + 1));
  const uint64_t span = (bytes + align - 1) / align * align;  // bytes rounded up to the alignment
  const uint64_t body = (span + page - 1) / page * page;
  if (bytes > (uint64_t(1) << 40)) {
    errno = ENOMEM;
    return false;
  }
  void* map = mmap(nullptr, body + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) return false;
  unsigned char* base = static_cast<unsigned char*>(map);
  if (body > 0 && mprotect(base + page, body, PROT_READ | PROT_WRITE) != 0) {
    munmap(map, body + 2 * page);
    return false;
  }
  // The old mapping goes only after the new one is usable, so a failed call leaves the block as it
  // was.
  if (map_) munmap(map_, map_bytes_);
  map_ = map, map_bytes_ = body + 2 * page;
  // With 4096-byte pages, 48 bytes give base + 4096 + 4096 - 48, so the block ends at base + 8192,
  // where the closing guard page starts. Zero bytes put data_ on the border of the two guard
  // pages.
  data_ = base + page + body - span, bytes_ = bytes;
  return true;
}

void install_guard(const std::string& kernel_name) {
  copy_text(kernel_label, sizeof kernel_label, "texelcall-run: kernel '" + kernel_name + "' ");
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A handler cannot run on a stack that has overflowed, so faults get a stack of their own.
  static char alt_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction fault {};
  fault.sa_sigaction = on_fault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&fault.sa_mask);
  sigaction(SIGSEGV, &fault, nullptr);
  sigaction(SIGBUS, &fault, nullptr);
  struct sigaction stop {};
  stop.sa_handler = on_stop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
}

// Calls must not overlap, as the count is read and stored in separate steps. Blocks beyond the
// table's size are not watched, and faults around them are reported as plain crashes.
void watch_block(const GuardedBlock& block, const char* what, size_t index, const std::string& param) {
  const size_t k = watched_count.load();
  if (k >= kMaxWatched) return;
  Watched& w = watched[k];
  const size_t page = page_size();
  w.start = reinterpret_cast<uintptr_t>(block.data());
  w.end = w.start + block.size();
  w.low = (w.start / page) * page - page;
  w.high = (w.end + page - 1) / page * page + page;
  copy_text(w.label, sizeof w.label,
            std::string(" ") + what + " " + std::to_string(index) + " (parameter '" + param + "')\n");
  // The fields are filled before the flag and the count are set, so a handler never meets a
  // half-written entry.
  w.used.store(true);
  watched_count.store(k + 1);
}

void register_temporary(const std::string* path) {
  for (auto& t : temporaries) {
    // A failed exchange overwrites this with the slot's value, so it starts afresh for each slot.
    const std::string* empty = nullptr;
    if (t.compare_exchange_strong(empty, path)) return;
  }
}

void unregister_temporary(const std::string* path) {
  for (auto& t : temporaries) {
    const std::string* p = path;
    if (t.compare_exchange_strong(p, nullptr)) return;
  }
}

}  // namespace run
