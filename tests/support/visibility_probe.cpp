// Compiled with the libraries' flags for the visibility test: what the export
// macros mark is exported, what they do not mark is hidden.
#include "common/export.h"

TC_EXPORT int texelcall_probe_marked_c(void) { return 1; }
TC_EXPORT_CXX int texelcall_probe_marked_cxx(int x) { return x + 1; }
extern "C" int texelcall_probe_unmarked_c(void) { return 2; }
int texelcall_probe_unmarked_cxx(int x) { return x + 2; }
