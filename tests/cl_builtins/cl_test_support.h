// Helpers of the built-in value tests.
#ifndef TEXELCALL_TEST_CL_SUPPORT_H
#define TEXELCALL_TEST_CL_SUPPORT_H

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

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

}  // namespace cl_test

#endif
