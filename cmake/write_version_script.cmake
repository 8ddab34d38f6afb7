# Run with cmake -P: writes the linker version script of the shared
# libraries, OUTPUT, from the list of exported names NAMES (one a line, a C++
# overload as "<linker name><tab><signature>"). The leaf names are listed one
# by one; the runtime helpers are every texelcall_* name (no leaf name and no
# internal one starts so: internal C++ names are mangled). Everything else,
# the stand-in conversion routines included, stays local.
file(STRINGS "${NAMES}" lines)
set(body "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "\t.*" "" name "${line}")
  if(name)
    string(APPEND body "    ${name};\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "{\n  global:\n${body}    texelcall_*;\n  local:\n    *;\n};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
