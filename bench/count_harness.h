// Instruction counts under callgrind: each counted function gets one named,
// non-inlined driver that calls it kCalls times through a volatile function
// pointer (as a runtime calls it), so callgrind's self cost of the function
// divided by kCalls is its instructions per call, the `ret` included.
//
// Usage, in a bench/count_<family>.cpp:
//
//   #include "count_harness.h"
//   TC_COUNT(read_sample_NEAREST_CLAMP_RGBA_FLOAT, BenchImage::coord(i), &img16.desc, img16.data)
//   TC_COUNT_MAIN()
//
// The arguments are evaluated in the driver for each call and may use the
// loop index `i` (uint32_t). Drivers run in the order they are written.
// `count_<family> --list` prints the counted names, one a line; a run prints
// "calls <kCalls>" first. tools/callgrind-counts.sh runs every count_*
// program under callgrind and prints the table. Besides function names it
// reads two kinds of line (registered without a driver, or with one):
//   "calls of DRIVER"  everything the calls of driver function DRIVER
//                      execute (its callees' cost, the driver's loop not
//                      included), per call;
//   "A - B"            the difference of two lines above it.
#ifndef TEXELCALL_BENCH_COUNT_HARNESS_H
#define TEXELCALL_BENCH_COUNT_HARNESS_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tc_count {

constexpr uint32_t kCalls = 10000;

struct Driver {
  const char* name;
  void (*run)();
};

inline std::vector<Driver>& drivers() {
  static std::vector<Driver> list;
  return list;
}

struct Register {
  // Without `run`, only listed.
  explicit Register(const char* name, void (*run)() = nullptr) { drivers().push_back({name, run}); }
};

// Keeps a result alive without further work in the callee.
template <class T>
inline void consume(const T& value) {
  asm volatile("" : : "m"(value) : "memory");
}

// Calls fn and keeps its result alive; a template, so that the branch of
// the other kind of function is discarded (void writers, valued readers).
template <class F, class... A>
__attribute__((always_inline)) inline void call(F fn, A... args) {
  if constexpr (std::is_void_v<decltype(fn(args...))>) {
    fn(args...);
  } else {
    consume(fn(args...));
  }
}

inline int main(int argc, char** argv) {
  const bool list = argc > 1 && std::strcmp(argv[1], "--list") == 0;
  if (!list) std::printf("calls %u\n", kCalls);
  for (const Driver& d : drivers()) {
    if (list)
      std::printf("%s\n", d.name);
    else if (d.run)
      d.run();
  }
  return 0;
}

}  // namespace tc_count

#define TC_COUNT(fn, ...)                                                          \
  __attribute__((noinline)) void count_driver_##fn() {                             \
    decltype(&fn) volatile slot = &fn;                                             \
    for (uint32_t i = 0; i < ::tc_count::kCalls; ++i) {                            \
      (void)i;                                                                     \
      ::tc_count::call(slot, __VA_ARGS__);                                         \
    }                                                                              \
  }                                                                                \
  static ::tc_count::Register count_register_##fn(#fn, count_driver_##fn);

#define TC_COUNT_MAIN() \
  int main(int argc, char** argv) { return ::tc_count::main(argc, argv); }

#endif
