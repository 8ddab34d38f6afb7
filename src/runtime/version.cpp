// The version this archive was built as, for a runtime to compare with the
// headers it was compiled with.
#include "common/export.h"
#include "texelcall/version.h"

TC_EXPORT uint32_t texelcall_version(void) { return TEXELCALL_VERSION; }

TC_EXPORT const char* texelcall_version_string(void) { return TEXELCALL_VERSION_STRING; }
