// The version this archive was built as, for a runtime to compare with the
// headers it was compiled with.
#include "texelcall/version.h"

extern "C" uint32_t texelcall_version(void) { return TEXELCALL_VERSION; }

extern "C" const char* texelcall_version_string(void) { return TEXELCALL_VERSION_STRING; }
