# Instruction-set levels: which ones to build, what each is called, and which
# ones the build machine can run.

# TEXELCALL_ARCH is always built; TEXELCALL_ARCHES adds further levels.
set(TEXELCALL_ARCHES "${TEXELCALL_ARCH}" CACHE STRING
  "Instruction-set levels to build side by side, e.g. x86-64-v2;x86-64-v3 (TEXELCALL_ARCH is always included)")
set(TEXELCALL_EXTRA_ARCH_TESTS_REGEX ".*" CACHE STRING
  "Test programs (regular expression on their names) also built for the levels other than TEXELCALL_ARCH")

set(TEXELCALL_KNOWN_ARCHES x86-64 x86-64-v2 x86-64-v3 x86-64-v4)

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

# <lib> and <vmath>: the targets that build the archives of a level (the
# main level's are texelcall and texelcall_vmath themselves).
function(texelcall_arch_targets lib vmath arch)
  if(arch STREQUAL TEXELCALL_ARCH)
    set(${lib} texelcall PARENT_SCOPE)
    set(${vmath} texelcall_vmath PARENT_SCOPE)
  else()
    texelcall_arch_id(id "${arch}")
    set(${lib} texelcall_${id} PARENT_SCOPE)
    set(${vmath} texelcall_vmath_${id} PARENT_SCOPE)
  endif()
endfunction()

set(levels "${TEXELCALL_ARCH}")
foreach(arch IN LISTS TEXELCALL_ARCHES)
  if(NOT arch IN_LIST levels)
    list(APPEND levels "${arch}")
  endif()
endforeach()
set(TEXELCALL_BUILD_ARCHES "${levels}")
unset(levels)

foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
  texelcall_arch_id(id "${arch}")
  check_cxx_compiler_flag("-march=${arch}" TEXELCALL_HAVE_MARCH_${id})
  if(NOT TEXELCALL_HAVE_MARCH_${id})
    message(FATAL_ERROR "The compiler does not accept -march=${arch} (from TEXELCALL_ARCH / TEXELCALL_ARCHES)")
  endif()
endforeach()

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
