# Writes every function that clang's opencl-c.h declares for one language
# version, one line each: its mangled name, then the declaration as the
# header writes it.
#
#   _Z5fractfPU8CLglobalf float fract(float x, __global float *iptr)
#
#   cmake -DCLANG=<clang-14> -DFLAGS=<kernel compile flags> -DSTD=<CL1.2|CL2.0> -DOUT=<file> -P declarations.cmake
#
# FLAGS: TEXELCALL_KERNEL_COMPILE_FLAGS, separated by spaces. A kernel compile
# declares the built-ins from clang's own tables, which list almost but not
# exactly what the header does and cannot be printed; with -cl-no-stdinc the
# header itself is included, under the same macros. clang's JSON syntax
# tree gives each declaration's mangled name as code generation mangles it.
cmake_policy(VERSION 3.20)
set(stub "${OUT}.cl")
file(WRITE "${stub}" "")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(
  COMMAND "${CLANG}" ${flags} -cl-std=${STD} -cl-no-stdinc -Xclang -finclude-default-header
          -fsyntax-only -Xclang -ast-dump=json "${stub}"
  OUTPUT_FILE "${OUT}.json" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLANG} -ast-dump=json of opencl-c.h failed (${rc})")
endif()
# The dump's fields at fixed depths: a top-level declaration's at 6 spaces
# (its type at 8), its parameters' at 10 (their types at 12).
file(STRINGS "${OUT}.json" lines
  REGEX "^(      \"(kind|name|mangledName)\"|        \"qualType\"|          \"(kind|name)\"|            \"qualType\")")
file(REMOVE "${stub}" "${OUT}.json")

# The parameter's type as written in the header: no __private on a value
# parameter or on a pointer itself.
macro(written_type out type)
  set(${out} "${type}")
  if(${out} MATCHES "\\*__private$")
    string(REGEX REPLACE " ?__private$" "" ${out} "${${out}}")
  else()
    string(REGEX REPLACE "^__private " "" ${out} "${${out}}")
  endif()
endmacro()

# One line: the function read last.
macro(emit)
  if(variadic)
    string(APPEND params ", ...")
  endif()
  string(APPEND text "${mangled} ${result} ${name}(${params})\n")
  math(EXPR count "${count} + 1")
endmacro()

set(text "")
set(count 0)
set(in_function FALSE)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^( *)\"([a-zA-Z]+)\": (.*)$" _ "${line}")
  string(LENGTH "${CMAKE_MATCH_1}" depth)
  set(field "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^\"(.*)\",?$" "\\1" value "${CMAKE_MATCH_3}")
  if(depth EQUAL 6 AND field STREQUAL "kind")
    if(in_function)
      emit()
    endif()
    set(in_function FALSE)
    set(where "")
    if(value STREQUAL "FunctionDecl")
      set(in_function TRUE)
      set(where function)
      set(params "")
      set(mangled "")
    endif()
  elseif(NOT in_function)
  elseif(depth EQUAL 6 AND field STREQUAL "name")
    set(name "${value}")
  elseif(depth EQUAL 6 AND field STREQUAL "mangledName")
    set(mangled "${value}")
  elseif(depth EQUAL 8 AND where STREQUAL "function")
    string(REGEX REPLACE " \\(.*$" "" result "${value}")
    string(REGEX MATCH "\\.\\.\\.\\)$" variadic "${value}")
  elseif(depth EQUAL 10 AND field STREQUAL "kind")
    set(where "${value}")
    set(parameter "")
    if(value STREQUAL "ParmVarDecl" AND NOT params STREQUAL "")
      string(APPEND params ", ")
    endif()
  elseif(where STREQUAL "ParmVarDecl" AND depth EQUAL 10)
    set(parameter "${value}")
  elseif(where STREQUAL "ParmVarDecl" AND depth EQUAL 12)
    written_type(type "${value}")
    if(type MATCHES "\\*$" OR parameter STREQUAL "")
      string(APPEND params "${type}${parameter}")
    else()
      string(APPEND params "${type} ${parameter}")
    endif()
  endif()
endforeach()
if(in_function)
  emit()
endif()
if(count LESS 10000)
  message(FATAL_ERROR "only ${count} functions found in opencl-c.h (${STD})")
endif()
file(WRITE "${OUT}" "${text}")
