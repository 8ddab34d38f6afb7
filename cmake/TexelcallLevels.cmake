# Instruction-set levels: which ones to build, what each is called, and which
# ones the build machine can run.

# TEXELCALL_ARCH is always built; TEXELCALL_ARCHES adds further levels.
set(TEXELCALL_ARCHES "${TEXELCALL_ARCH}" CACHE STRING
  "Instruction-set levels to build side by side, e.g. x86-64-v2;x86-64-v3 (TEXELCALL_ARCH is always included)")
set(TEXELCALL_EXTRA_ARCH_TESTS_REGEX ".*" CACHE STRING
  "Test programs (regular expression on their names) also built for the levels other than TEXELCALL_ARCH")

# The levels of the target architecture, lowest first, and the lowest, which
# every processor of the architecture runs (the level of the parts built
# for any processor: the runtime helpers' level-independent code, the
# launcher).
if(TEXELCALL_TARGET_AARCH64)
  # AArch64: one level, Armv8-A with Advanced SIMD (every AArch64 processor).
  set(TEXELCALL_KNOWN_ARCHES aarch64)
else()
  set(TEXELCALL_KNOWN_ARCHES x86-64 x86-64-v2 x86-64-v3 x86-64-v4)
endif()
list(GET TEXELCALL_KNOWN_ARCHES 0 TEXELCALL_BASELINE_ARCH)

# <out>: the compiler options that select a level: -march=<level> for the
# x86-64 levels; the AArch64 level's -march names the architecture version.
function(texelcall_arch_flags out arch)
  if(arch STREQUAL "aarch64")
    set(${out} -march=armv8-a PARENT_SCOPE)
  else()
    set(${out} -march=${arch} PARENT_SCOPE)
  endif()
endfunction()

# <out>: 1 for x86-64 ... 4 for x86-64-v4, 0 for a level outside that list.
function(texelcall_arch_rank out arch)
  list(FIND TEXELCALL_KNOWN_ARCHES "${arch}" index)
  math(EXPR rank "${index} + 1")
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# <out>: the identifier form of a level, used in target names (x86_64_v3).
function(texelcall_arch_id out arch)
  string(MAKE_C_IDENTIFIER "${arch}" id)
  set(${out} ${id} PARENT_SCOPE)
endfunction()

# The naming of a level, used wherever something is built per level: the
# main level (TEXELCALL_ARCH) carries no suffix, every other level its id in
# target names and its name in file names.
# <out>: the target that builds <base> for <arch>: <base> itself for the main
# level, <base>_<level id> for the others (texelcall, texelcall_x86_64_v2).
function(texelcall_level_target out base arch)
  if(arch STREQUAL TEXELCALL_ARCH)
    set(${out} ${base} PARENT_SCOPE)
  else()
    texelcall_arch_id(id "${arch}")
    set(${out} ${base}_${id} PARENT_SCOPE)
  endif()
endfunction()

# <out>: the suffix of <arch>'s file names (archives, bitcode modules): none
# for the main level, _<level> for the others (libtexelcall_x86-64-v2.a).
function(texelcall_level_suffix out arch)
  if(arch STREQUAL TEXELCALL_ARCH)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "_${arch}" PARENT_SCOPE)
  endif()
endfunction()

# Stamps the library <base> for every built level: <maker>(<target> <arch>)
# creates the level's target (named by texelcall_level_target); the other
# levels' archives are named <base>_<level>, and for the main level
# <base>_<level id> is an interface target naming <base>, so that every level
# is texelcall::<base>_<level id> and the main level also texelcall::<base>.
# The targets join the global property TEXELCALL_EXPORTED_TARGETS (installed
# and exported).
function(texelcall_add_levels base maker)
  foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
    texelcall_arch_id(id "${arch}")
    texelcall_level_target(target ${base} "${arch}")
    texelcall_level_suffix(suffix "${arch}")
    cmake_language(CALL ${maker} ${target} "${arch}")
    if(arch STREQUAL TEXELCALL_ARCH)
      add_library(${base}_${id} INTERFACE)
      target_link_libraries(${base}_${id} INTERFACE ${base})
      add_library(texelcall::${base} ALIAS ${base})
      set_property(GLOBAL APPEND PROPERTY TEXELCALL_EXPORTED_TARGETS ${base} ${base}_${id})
    else()
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base}${suffix})
      set_property(GLOBAL APPEND PROPERTY TEXELCALL_EXPORTED_TARGETS ${target})
    endif()
    add_library(texelcall::${base}_${id} ALIAS ${base}_${id})
  endforeach()
endfunction()

set(levels "${TEXELCALL_ARCH}")
foreach(arch IN LISTS TEXELCALL_ARCHES)
  if(NOT arch IN_LIST levels)
    list(APPEND levels "${arch}")
  endif()
endforeach()
set(TEXELCALL_BUILD_ARCHES "${levels}")
unset(levels)

# TEXELCALL_LEVEL_FLAGS_<level>: the options of each level built, and
# TEXELCALL_BASELINE_FLAGS those of the baseline.
foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES TEXELCALL_BASELINE_ARCH)
  texelcall_arch_id(id "${arch}")
  texelcall_arch_flags(flags "${arch}")
  check_cxx_compiler_flag("${flags}" TEXELCALL_HAVE_MARCH_${id})
  if(NOT TEXELCALL_HAVE_MARCH_${id})
    message(FATAL_ERROR "The compiler does not accept ${flags} (for the level ${arch})")
  endif()
  set(TEXELCALL_LEVEL_FLAGS_${arch} ${flags})
endforeach()
set(TEXELCALL_BASELINE_FLAGS ${TEXELCALL_LEVEL_FLAGS_${TEXELCALL_BASELINE_ARCH}})

# The build machine's level, found by running the detection function once.
if(NOT TEXELCALL_HOST_ARCH)
  if(CMAKE_CROSSCOMPILING)
    set(host "")
  else()
    try_run(run_result compile_result "${CMAKE_BINARY_DIR}/texelcall-host-arch"
      SOURCES "${PROJECT_SOURCE_DIR}/cmake/print_arch.cpp" "${PROJECT_SOURCE_DIR}/src/runtime/detect_arch.cpp"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/include;${PROJECT_SOURCE_DIR}/src"
      COMPILE_OUTPUT_VARIABLE compile_output
      RUN_OUTPUT_VARIABLE host)
    if(NOT compile_result OR NOT run_result EQUAL 0)
      # Loud, and not cached: without the host level only the main level's
      # tests are built, and a silent fallback would hide the other levels.
      message(WARNING "texelcall: the build machine's level could not be detected; "
        "only the main level's tests are built\n${compile_output}")
      set(host "")
    endif()
  endif()
  if(host)
    set(TEXELCALL_HOST_ARCH "${host}" CACHE INTERNAL "Instruction-set level of the build machine")
  endif()
  unset(host)
endif()
if(TEXELCALL_HOST_ARCH)
  message(STATUS "texelcall: levels ${TEXELCALL_BUILD_ARCHES}; this machine runs ${TEXELCALL_HOST_ARCH}")
endif()

# <out>: TRUE when programs built for <arch> can run on the build machine.
# A level outside the known list is taken to run when it is the main level.
function(texelcall_arch_runs_here out arch)
  texelcall_arch_rank(rank "${arch}")
  texelcall_arch_rank(host "${TEXELCALL_HOST_ARCH}")
  if(rank EQUAL 0 OR host EQUAL 0)
    if(arch STREQUAL TEXELCALL_ARCH)
      set(${out} TRUE PARENT_SCOPE)
    else()
      set(${out} FALSE PARENT_SCOPE)
    endif()
  elseif(rank LESS_EQUAL host)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(TEXELCALL_RUNNABLE_ARCHES "")
foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
  texelcall_arch_runs_here(runs "${arch}")
  if(runs)
    list(APPEND TEXELCALL_RUNNABLE_ARCHES "${arch}")
  endif()
endforeach()
