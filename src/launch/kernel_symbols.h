// The launcher's table of every function a kernel may call in it, for a
// program that keeps the launcher's names local (the OpenCL platform): the
// kernel pipeline is handed these addresses in place of the dynamic symbols.
//
// Each family of definitions is one list X(RESULT, NAME, MANGLED, PARAMS,
// CALL), expanded once into the definitions (TC_KERNEL_DEFINE) and once into
// the table's rows (TC_KERNEL_ROW), so no function is defined without its
// row. MANGLED is the link name clang-14 gives the OpenCL C function
// (-target x86_64-unknown-linux-gnu): a test compares the table with the
// archive's definitions.
#ifndef TEXELCALL_LAUNCH_KERNEL_SYMBOLS_H
#define TEXELCALL_LAUNCH_KERNEL_SYMBOLS_H

#include <cstddef>

#include "common/export.h"

namespace tc_launch {

struct KernelSymbol {
  const char* name;     // the link name a kernel calls
  const void* address;  // the launcher's definition
};

// The table; *count is set to its number of rows.
TC_EXPORT_CXX const KernelSymbol* kernel_symbols(size_t* count);

}  // namespace tc_launch

#define TC_KERNEL_DEFINE(R, NAME, MANGLED, PARAMS, CALL) \
  TC_EXPORT_CXX R NAME PARAMS { return CALL; }
#define TC_KERNEL_ROW(R, NAME, MANGLED, PARAMS, CALL) \
  {MANGLED, reinterpret_cast<const void*>(static_cast<R(*) PARAMS>(&NAME))},

#endif
