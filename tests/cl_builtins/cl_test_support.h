// Helpers of the built-in value tests: the kernels by name, OpenCL C's type
// names, arrays the kernels' vector loads and stores can use, and how the
// failure messages print values.
#ifndef TEXELCALL_TEST_CL_SUPPORT_H
#define TEXELCALL_TEST_CL_SUPPORT_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace cl_test {

// The bits of f as a To of the same size.
template <class To, class From>
To as(From f) {
  static_assert(sizeof(To) == sizeof(From));
  To t;
  std::memcpy(&t, &f, sizeof t);
  return t;
}

// A value as the failure messages print it: floats in hexadecimal.
template <class T>
std::string show(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", double(v));
    return b;
  } else {
    return std::to_string(v);
  }
}

// Bits in hexadecimal, at least `digits` of them.
inline std::string hex(uint64_t v, int digits = 1) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%0*llx", digits, static_cast<unsigned long long>(v));
  return b;
}

// The kernel `name` of this program (the test programs export their
// symbols) as a Fn; null, and a failure, where there is none.
template <class Fn>
Fn kernel(const std::string& name) {
  void* p = dlsym(RTLD_DEFAULT, name.c_str());
  if (!p) ADD_FAILURE() << "no kernel " << name;
  return reinterpret_cast<Fn>(p);
}

// OpenCL C's name of the C++ type T, as the kernels' names spell it (for a
// type without one the compiler reports the missing return).
template <class T>
const char* type_name() {
  if constexpr (std::is_same_v<T, char>) return "char";
  if constexpr (std::is_same_v<T, unsigned char>) return "uchar";
  if constexpr (std::is_same_v<T, short>) return "short";
  if constexpr (std::is_same_v<T, unsigned short>) return "ushort";
  if constexpr (std::is_same_v<T, int>) return "int";
  if constexpr (std::is_same_v<T, unsigned int>) return "uint";
  if constexpr (std::is_same_v<T, long>) return "long";
  if constexpr (std::is_same_v<T, unsigned long>) return "ulong";
  if constexpr (std::is_same_v<T, float>) return "float";
  if constexpr (std::is_same_v<T, double>) return "double";
}

// Arrays for the kernels: vector loads and stores need the vector's
// alignment, up to 128 bytes (a double16).
template <class T>
struct Aligned {
  using value_type = T;
  Aligned() = default;
  template <class U>
  Aligned(const Aligned<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(std::aligned_alloc(128, (n * sizeof(T) + 127) / 128 * 128)); }
  void deallocate(T* p, size_t) { std::free(p); }
  bool operator==(const Aligned&) const { return true; }
  bool operator!=(const Aligned&) const { return false; }
};
template <class T>
using Buffer = std::vector<T, Aligned<T>>;

}  // namespace cl_test

#endif
