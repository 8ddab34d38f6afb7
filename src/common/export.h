// The two export macros. Every library is compiled with hidden visibility
// (TEXELCALL_VISIBILITY_FLAGS), so a definition is part of the library's
// interface exactly when it carries one of these:
//   TC_EXPORT      an exported name with C linkage (nearly all of them);
//   TC_EXPORT_CXX  an exported C++ overload under its mangled name (the
//                  vectorised building blocks, the OpenCL C built-ins and
//                  work-item functions).
// A shared object linked from the archives exports these names and no other.
#ifndef TEXELCALL_COMMON_EXPORT_H
#define TEXELCALL_COMMON_EXPORT_H

#define TC_EXPORT_CXX __attribute__((visibility("default")))
#define TC_EXPORT extern "C" TC_EXPORT_CXX

#endif
