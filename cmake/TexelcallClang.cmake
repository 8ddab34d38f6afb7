# The clang-14 toolchain of the OpenCL C wing, found once: clang-14 (OpenCL C
# kernels), clang++-14 (the non-image built-ins and the bitcode modules),
# llvm-link-14, llvm-nm-14, LLVM 14's CMake package (texelcall-run) and SLEEF
# (the maths built-ins). Also the one compile line of OpenCL C kernels, and
# one compile helper and one link helper that everything compiled by clang-14
# goes through.
#
# The build machine's clang-14 tools alone (TEXELCALL_CLANG_FOUND: clang-14,
# clang++-14, llvm-link-14, llvm-nm-14, whatever the target) give the bitcode
# modules and the tests that run clang-compiled kernels; a cross build has
# them too. TEXELCALL_BUILD_CL (default ON when LLVM 14 and SLEEF for the
# target are found as well) builds the rest of the wing: texelcall_cl_builtins
# and texelcall-run. Without the tools the leaf library, the runtime helpers,
# texelcall_cl_images, the launcher and their other tests need the project's
# compiler alone.

set(TEXELCALL_LLVM_ROOT "" CACHE PATH
  "LLVM 14 installation whose bin/ (clang-14, clang++-14, llvm-link-14) and lib/cmake/llvm the OpenCL C wing uses (empty: /usr/lib/llvm-14, then PATH)")
set(TEXELCALL_SLEEF_ROOT "" CACHE PATH "Prefix of the SLEEF installation (empty: the system's)")
# The target of every clang-14 compile: kernels, built-ins and bitcode modules
# carry the same triple (and so the same data layout), so that llvm-link and
# the kernel pipeline join them without a warning.
set(TEXELCALL_KERNEL_TARGET "x86_64-unknown-linux-gnu" CACHE STRING "Target triple of the OpenCL C kernels, built-ins and bitcode modules")

if(TEXELCALL_LLVM_ROOT)
  set(llvm_search HINTS "${TEXELCALL_LLVM_ROOT}/bin" NO_DEFAULT_PATH)
  set(llvm_cmake_dir "${TEXELCALL_LLVM_ROOT}/lib/cmake/llvm")
else()
  set(llvm_search HINTS /usr/lib/llvm-14/bin)
  set(llvm_cmake_dir /usr/lib/llvm-14/lib/cmake/llvm)
endif()
set(TEXELCALL_CL_MISSING "")
# <var>: the program of LLVM 14 called <name>-14 or, in an LLVM directory,
# <name>; one of another version counts as missing.
function(texelcall_find_llvm_program var name)
  find_program(${var} NAMES ${name}-14 ${name} NAMES_PER_DIR ${llvm_search})
  if(${var})
    execute_process(COMMAND "${${var}}" --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT version MATCHES "version 14\\.")
      message(STATUS "texelcall: ${${var}} is not LLVM 14")
      set(${var} "${var}-NOTFOUND" CACHE FILEPATH "" FORCE)
    endif()
  endif()
  if(NOT ${var})
    set(TEXELCALL_CL_MISSING ${TEXELCALL_CL_MISSING} ${name}-14 PARENT_SCOPE)
  endif()
endfunction()
texelcall_find_llvm_program(TEXELCALL_CLANG clang)
texelcall_find_llvm_program(TEXELCALL_CLANGXX clang++)
texelcall_find_llvm_program(TEXELCALL_LLVM_LINK llvm-link)
texelcall_find_llvm_program(TEXELCALL_LLVM_NM llvm-nm)
if(TEXELCALL_CL_MISSING)
  set(TEXELCALL_CLANG_FOUND OFF)
else()
  set(TEXELCALL_CLANG_FOUND ON)
endif()
find_package(LLVM 14 CONFIG QUIET PATHS "${llvm_cmake_dir}" NO_DEFAULT_PATH)
if(NOT LLVM_FOUND)
  list(APPEND TEXELCALL_CL_MISSING "LLVM 14's CMake package")
endif()
if(TEXELCALL_SLEEF_ROOT)
  set(sleef_search HINTS "${TEXELCALL_SLEEF_ROOT}" PATH_SUFFIXES lib include NO_DEFAULT_PATH)
else()
  set(sleef_search "")
endif()
find_library(TEXELCALL_SLEEF_LIBRARY sleef ${sleef_search})
find_path(TEXELCALL_SLEEF_INCLUDE_DIR sleef.h ${sleef_search})
if(NOT TEXELCALL_SLEEF_LIBRARY OR NOT TEXELCALL_SLEEF_INCLUDE_DIR)
  list(APPEND TEXELCALL_CL_MISSING SLEEF)
endif()
unset(llvm_search)
unset(llvm_cmake_dir)
unset(sleef_search)

if(TEXELCALL_CL_MISSING)
  set(cl_default OFF)
else()
  set(cl_default ON)
endif()
option(TEXELCALL_BUILD_CL
  "Build the OpenCL C wing: the non-image built-ins, the bitcode modules, texelcall-run and their tests (needs clang-14, clang++-14, llvm-link-14, llvm-nm-14, LLVM 14 and SLEEF)"
  ${cl_default})
unset(cl_default)
if(TEXELCALL_BUILD_CL AND TEXELCALL_CL_MISSING)
  list(JOIN TEXELCALL_CL_MISSING ", " missing)
  message(FATAL_ERROR "TEXELCALL_BUILD_CL needs what was not found: ${missing} (TEXELCALL_LLVM_ROOT and TEXELCALL_SLEEF_ROOT point at them)")
endif()
# The reason given by the configure line that lists what is left out
# (texelcall_report_left_out).
if(TEXELCALL_CL_MISSING)
  list(JOIN TEXELCALL_CL_MISSING ", " TEXELCALL_CL_OFF_REASON)
  string(APPEND TEXELCALL_CL_OFF_REASON " not found")
else()
  set(TEXELCALL_CL_OFF_REASON "TEXELCALL_BUILD_CL is OFF")
endif()
if(NOT TEXELCALL_BUILD_CL)
  set_property(GLOBAL APPEND PROPERTY TEXELCALL_LEFT_OUT "texelcall_cl_builtins" "texelcall-run")
endif()
if(NOT TEXELCALL_CLANG_FOUND)
  set_property(GLOBAL APPEND PROPERTY TEXELCALL_LEFT_OUT "the bitcode modules")
endif()

# The compile line of OpenCL C kernels, as a runtime's kernel compiler gives
# it: the test kernels, texelcall-run and README use it, each adding its
# -cl-std=, -march= (the level of the archives it links), -O and output.
# -ffp-contract=off: as the library, no a*b+c is fused unless written.
# clang-14 supports every OpenCL extension (cl_khr_fp64,
# cl_khr_3d_image_writes, ...) on x86 targets and none elsewhere; on those
# -cl-ext=+all gives the x86 set, so kernels compile alike on every target.
set(TEXELCALL_KERNEL_COMPILE_FLAGS
  -x cl -target ${TEXELCALL_KERNEL_TARGET} -Xclang -finclude-default-header -ffp-contract=off)
if(NOT TEXELCALL_KERNEL_TARGET MATCHES "^(x86_64|i[3-6]86)-")
  list(APPEND TEXELCALL_KERNEL_COMPILE_FLAGS -Xclang -cl-ext=+all)
endif()
# texelcall_kernel_flags: the same list as a C++ initialiser list,
# TEXELCALL_KERNEL_COMPILE_FLAGS in texelcall_kernel_flags.h, for programs
# that run clang-14 themselves.
list(JOIN TEXELCALL_KERNEL_COMPILE_FLAGS "\", \"" flags)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/kernel_flags/texelcall_kernel_flags.h"
  CONTENT "// Generated by cmake/TexelcallClang.cmake: the compile line of OpenCL C kernels.\n#pragma once\n#define TEXELCALL_KERNEL_COMPILE_FLAGS \"${flags}\"\n")
unset(flags)
add_library(texelcall_kernel_flags INTERFACE)
target_include_directories(texelcall_kernel_flags INTERFACE "${PROJECT_BINARY_DIR}/kernel_flags")

# texelcall_clang_compile(<output> <source> <language> [FLAGS <flag>...]
#                         [DEPENDS <file>...] [COMMENT <text>])
# One clang-14 compile of <source> to <output> (an object, or bitcode with
# -emit-llvm among FLAGS), with its header dependencies. <language>: cl, an
# OpenCL C kernel (clang-14 with TEXELCALL_KERNEL_COMPILE_FLAGS), or c++
# (clang++-14 for TEXELCALL_KERNEL_TARGET).
#
# clang-14's back ends other than x86's refuse kernel functions' calling
# convention (spir_kernel: "Unsupported calling convention"), and no clang
# option drops it. There a kernel object is made in three steps: the IR, the
# IR with kernels in the C calling convention (what a runtime's kernel
# compiler does before code generation), the object of that IR.
if(TEXELCALL_KERNEL_TARGET MATCHES "^(x86_64|i[3-6]86)-")
  set(TEXELCALL_KERNEL_CC_NATIVE ON)
else()
  set(TEXELCALL_KERNEL_CC_NATIVE OFF)
endif()
function(texelcall_clang_compile output source language)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "COMMENT" "FLAGS;DEPENDS")
  if(language STREQUAL "cl")
    set(compiler "${TEXELCALL_CLANG}" ${TEXELCALL_KERNEL_COMPILE_FLAGS})
  elseif(language STREQUAL "c++")
    set(compiler "${TEXELCALL_CLANGXX}" -x c++ -target ${TEXELCALL_KERNEL_TARGET})
  else()
    message(FATAL_ERROR "texelcall_clang_compile: unknown language '${language}'")
  endif()
  get_filename_component(dir "${output}" DIRECTORY)
  if(language STREQUAL "cl" AND NOT TEXELCALL_KERNEL_CC_NATIVE AND NOT "-emit-llvm" IN_LIST arg_FLAGS)
    set(steps
      COMMAND ${compiler} ${arg_FLAGS} -MD -MF "${output}.d" -MT "${output}" -S -emit-llvm "${source}" -o "${output}.ll"
      COMMAND sed -i -e "s/ spir_kernel / /g" "${output}.ll"
      COMMAND "${TEXELCALL_CLANG}" -target ${TEXELCALL_KERNEL_TARGET} ${arg_FLAGS} -Wno-unused-command-line-argument
              -c "${output}.ll" -o "${output}")
  else()
    set(steps COMMAND ${compiler} ${arg_FLAGS} -MD -MF "${output}.d" -c "${source}" -o "${output}")
  endif()
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    ${steps}
    DEPENDS "${source}" ${arg_DEPENDS}
    DEPFILE "${output}.d"
    COMMENT "${arg_COMMENT}"
    VERBATIM)
endfunction()

# texelcall_bitcode_link(<target> <output> <module>...)
# llvm-link joins the modules into <output>, built by <target> (part of ALL);
# the module is installed beside the archives.
function(texelcall_bitcode_link target output)
  get_filename_component(name "${output}" NAME)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${TEXELCALL_LLVM_LINK}" -o "${output}" ${ARGN}
    DEPENDS ${ARGN}
    COMMENT "Linking bitcode module ${name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
  set_property(GLOBAL APPEND PROPERTY TEXELCALL_BITCODE_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY TEXELCALL_BITCODE_MODULES "${output}")
endfunction()

# The configure line that names what this build leaves out (the global
# property TEXELCALL_LEFT_OUT) and why; called once, at the end.
function(texelcall_report_left_out)
  get_property(left_out GLOBAL PROPERTY TEXELCALL_LEFT_OUT)
  if(left_out)
    list(JOIN left_out ", " left_out)
    message(STATUS "texelcall: OpenCL C wing left out (${TEXELCALL_CL_OFF_REASON}): ${left_out}")
  endif()
endfunction()
