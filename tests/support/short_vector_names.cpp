// Without TEXELCALL_NO_SHORT_NAMES the short spellings are the prefixed
// types themselves, globally and in namespace texelcall (compiled by the
// header check).
#include <type_traits>

#include "texelcall/texelcall.h"

#define TEXELCALL_CHECK_SHORT_NAME(name, elem, bytes)                                                        \
  static_assert(std::is_same<::name, texelcall_##name>::value && std::is_same<texelcall::name, ::name>::value && \
                    sizeof(::name) == bytes,                                                                 \
                #name " is texelcall_" #name);
TEXELCALL_VECTOR_TYPES(TEXELCALL_CHECK_SHORT_NAME)
