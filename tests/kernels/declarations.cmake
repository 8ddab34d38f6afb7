# Writes every function that clang's opencl-c.h declares for one language
# version, one line each: its mangled name, the mangled name a kernel's call
# of it gets ("-" where a kernel compile does not declare it), then the
# declaration as the header writes it. The one reading of the header: the
# completeness check (tests/cl_builtins/test_cl_complete.cpp) reads the list,
# and overloads.cmake writes the image functions' calls from it.
#
#   _Z5fractfPU8CLglobalf _Z5fractfPU8CLglobalf float fract(float x, __global float *iptr)
#
#   cmake -DCLANG=<clang-14> -DFLAGS=<kernel compile flags> -DSTD=<CL1.2|CL2.0> -DOUT=<file> -P declarations.cmake
#
# FLAGS: TEXELCALL_KERNEL_COMPILE_FLAGS, separated by spaces. A kernel compile
# declares the built-ins from clang's own tables, which list almost but not
# exactly what the header does and cannot be printed; with -cl-no-stdinc the
# header itself is included, under the same macros, and clang's JSON syntax
# tree gives each declaration's mangled name. A second file calls each
# declaration once with its own parameter types, compiled as a kernel is: the
# calls clang's tables cannot resolve (vendor and 1.2 sub-group functions,
# 2.0's mipmapped image forms, the scalar half fast_length, fast_distance and
# fast_normalize) are left out, and the others give the kernel's names, the
# header's but for those three (which resolve to float) and 1.2's
# wait_group_events (a generic pointer).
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

# The function read last: its mangled name (mangled_<n>), its declaration
# (declaration_<n>) and its call (call_<n>).
macro(emit)
  if(variadic)
    string(APPEND params ", ...")
  endif()
  set(mangled_${count} "${mangled}")
  set(declaration_${count} "${result} ${name}(${params})")
  set(call_${count} "void f${count}(${call_params}) { ${name}(${call_args}); }\n")
  math(EXPR count "${count} + 1")
endmacro()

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
      set(call_params "")
      set(call_args "")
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
      string(APPEND call_params ", ")
      string(APPEND call_args ", ")
    endif()
  elseif(where STREQUAL "ParmVarDecl" AND depth EQUAL 10)
    set(parameter "${value}")
  elseif(where STREQUAL "ParmVarDecl" AND depth EQUAL 12)
    written_type(type "${value}")
    string(REGEX MATCHALL ", " index "${call_args}")
    list(LENGTH index index)
    if(type MATCHES "\\*$")
      string(APPEND params "${type}${parameter}")
      string(APPEND call_params "${type}p${index}")
    else()
      string(APPEND params "${type}")
      if(NOT parameter STREQUAL "")
        string(APPEND params " ${parameter}")
      endif()
      string(APPEND call_params "${type} p${index}")
    endif()
    string(APPEND call_args "p${index}")
  endif()
endforeach()
if(in_function)
  emit()
endif()
if(count LESS 10000)
  message(FATAL_ERROR "only ${count} functions found in opencl-c.h (${STD})")
endif()

# The calls as a kernel compile sees them: the lines it refuses (f<n> is on
# line n + 2) are dropped, the others compiled to IR, where f<n>'s first call
# names the built-in.
set(calls_file "${OUT}.calls.cl")
set(pragma "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n")
math(EXPR last "${count} - 1")
set(calls "${pragma}")
foreach(n RANGE ${last})
  string(APPEND calls "${call_${n}}")
endforeach()
file(WRITE "${calls_file}" "${calls}")
execute_process(
  COMMAND "${CLANG}" ${flags} -cl-std=${STD} -fsyntax-only -ferror-limit=0 "${calls_file}"
  OUTPUT_QUIET ERROR_VARIABLE errors)
string(REGEX MATCHALL "calls\\.cl:[0-9]+:[0-9]+: error" refused "${errors}")
foreach(error IN LISTS refused)
  string(REGEX MATCH ":([0-9]+):" _ "${error}")
  math(EXPR n "${CMAKE_MATCH_1} - 2")
  set(refused_${n} TRUE)
endforeach()
set(calls "${pragma}")
foreach(n RANGE ${last})
  if(NOT refused_${n})
    string(APPEND calls "${call_${n}}")
  endif()
endforeach()
file(WRITE "${calls_file}" "${calls}")
execute_process(
  COMMAND "${CLANG}" ${flags} -cl-std=${STD} -O0 -S -emit-llvm -o "${OUT}.ll" "${calls_file}"
  RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLANG} refused the accepted calls (${rc}): ${errors}")
endif()
file(STRINGS "${OUT}.ll" ir REGEX "^define .*@f[0-9]+\\(|^  .*call .*@[A-Za-z_0-9]+\\(")
file(REMOVE "${calls_file}" "${OUT}.ll")
set(caller "")
foreach(line IN LISTS ir)
  if(line MATCHES "^define .*@f([0-9]+)\\(")
    set(caller ${CMAKE_MATCH_1})
  elseif(NOT caller STREQUAL "" AND line MATCHES "call .*@([A-Za-z_0-9]+)\\(")
    set(kernel_${caller} "${CMAKE_MATCH_1}")
    set(caller "")
  endif()
endforeach()

set(text "")
set(resolved 0)
foreach(n RANGE ${last})
  if(NOT DEFINED kernel_${n})
    set(kernel_${n} "-")
  else()
    math(EXPR resolved "${resolved} + 1")
  endif()
  string(APPEND text "${mangled_${n}} ${kernel_${n}} ${declaration_${n}}\n")
endforeach()
if(resolved LESS 10000)
  message(FATAL_ERROR "a kernel compile resolves only ${resolved} of the ${count} functions (${STD})")
endif()
file(WRITE "${OUT}" "${text}")
