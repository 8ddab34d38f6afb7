# LLVM bitcode modules, one per instruction-set level, for kernel compilers
# that link the library into a kernel before optimising it (so that image
# accesses inline): clang 14 compiles every source of the leaf library with
# the flags of the archives (-emit-llvm), and llvm-link joins them into
#   texelcall.bc / texelcall_<level>.bc            the leaf functions
#   texelcall_vmath.bc / texelcall_vmath_<level>.bc the stand-in routines
#   texelcall_cl_images.bc / texelcall_cl_images_<level>.bc the image built-ins
# beside the archives of the same name (installed next to them).
find_program(TEXELCALL_CLANG NAMES clang-14)
find_program(TEXELCALL_LLVM_LINK NAMES llvm-link-14)
if(TEXELCALL_CLANG AND TEXELCALL_LLVM_LINK AND NOT TEXELCALL_SANITIZE AND NOT TEXELCALL_BUILD_FUZZ)
  set(bitcode_default ON)
else()
  set(bitcode_default OFF)
endif()
option(TEXELCALL_BUILD_BITCODE "Build the LLVM bitcode modules (needs clang-14 and llvm-link-14)" ${bitcode_default})
unset(bitcode_default)
if(TEXELCALL_BUILD_BITCODE AND NOT (TEXELCALL_CLANG AND TEXELCALL_LLVM_LINK))
  message(FATAL_ERROR "TEXELCALL_BUILD_BITCODE needs clang-14 and llvm-link-14")
endif()

# <output>: the module's path; the sources are compiled for <arch>.
function(texelcall_add_bitcode target output arch)
  set(sources ${ARGN})
  get_filename_component(dir "${output}" DIRECTORY)
  get_filename_component(stem "${output}" NAME_WE)
  set(objects "")
  file(MAKE_DIRECTORY "${dir}/${stem}.bitcode")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(opt_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${source}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(object "${dir}/${stem}.bitcode/${id}.bc")
    add_custom_command(OUTPUT "${object}"
      COMMAND "${TEXELCALL_CLANG}" -x c++ -std=gnu++17 ${opt_flags} -march=${arch} -fPIC -Wno-psabi
              ${TEXELCALL_NUMERIC_FLAGS} -DTEXELCALL_BITCODE=1 ${TEXELCALL_VISIBILITY_FLAGS}
              -I "${PROJECT_SOURCE_DIR}/include" -I "${TEXELCALL_GENERATED_INCLUDE_DIR}" -I "${PROJECT_SOURCE_DIR}/src"
              -emit-llvm -c "${source}" -o "${object}" -MD -MF "${object}.dep"
      DEPFILE "${object}.dep"
      DEPENDS "${source}"
      COMMENT "Bitcode ${rel} (${arch})"
      VERBATIM)
    list(APPEND objects "${object}")
  endforeach()
  add_custom_command(OUTPUT "${output}"
    COMMAND "${TEXELCALL_LLVM_LINK}" -o "${output}" ${objects}
    DEPENDS ${objects}
    COMMENT "Linking bitcode module ${stem}.bc"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
  set_property(GLOBAL APPEND PROPERTY TEXELCALL_BITCODE_TARGETS ${target})
endfunction()

set(TEXELCALL_BITCODE_MODULES "")
if(TEXELCALL_BUILD_BITCODE)
  foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
    if(arch STREQUAL TEXELCALL_ARCH)
      set(suffix "")
    else()
      set(suffix "_${arch}")
    endif()
    texelcall_arch_id(id ${arch})
    texelcall_add_bitcode(texelcall_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall${suffix}.bc" ${arch} ${TEXELCALL_SOURCES})
    texelcall_add_bitcode(texelcall_vmath_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall_vmath${suffix}.bc" ${arch} ${TEXELCALL_VMATH_SOURCES})
    texelcall_add_bitcode(texelcall_cl_images_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall_cl_images${suffix}.bc" ${arch} ${TEXELCALL_CL_IMAGES_SOURCES})
    list(APPEND TEXELCALL_BITCODE_MODULES "${PROJECT_BINARY_DIR}/texelcall${suffix}.bc" "${PROJECT_BINARY_DIR}/texelcall_vmath${suffix}.bc"
         "${PROJECT_BINARY_DIR}/texelcall_cl_images${suffix}.bc")
  endforeach()
endif()
