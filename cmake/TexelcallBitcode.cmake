# LLVM bitcode modules, one per instruction-set level, for kernel compilers
# that link the library into a kernel before optimising it (so that image
# accesses inline): clang++-14 compiles every source of the leaf library with
# the flags of the archives (-emit-llvm), and llvm-link joins them into
#   texelcall.bc / texelcall_<level>.bc            the leaf functions
#   texelcall_vmath.bc / texelcall_vmath_<level>.bc the stand-in routines
#   texelcall_cl_images.bc / texelcall_cl_images_<level>.bc the image built-ins
# beside the archives of the same name (installed next to them). They need
# the build machine's clang-14 tools alone (TEXELCALL_CLANG_FOUND,
# cmake/TexelcallClang.cmake), so a cross build makes them too; not with
# sanitizers or fuzzing.
if(TEXELCALL_CLANG_FOUND AND NOT TEXELCALL_SANITIZE AND NOT TEXELCALL_BUILD_FUZZ)
  set(bitcode_default ON)
else()
  set(bitcode_default OFF)
endif()
option(TEXELCALL_BUILD_BITCODE "Build the LLVM bitcode modules (needs clang-14, clang++-14, llvm-link-14, llvm-nm-14)" ${bitcode_default})
unset(bitcode_default)
if(TEXELCALL_BUILD_BITCODE AND NOT TEXELCALL_CLANG_FOUND)
  message(FATAL_ERROR "TEXELCALL_BUILD_BITCODE needs the clang-14 tools (${TEXELCALL_CL_OFF_REASON})")
endif()

# The last flags of every bitcode compile: LLVM IR, and no debug information
# whatever the build type. The JIT has no use for it, and with -g (the asan
# preset's RelWithDebInfo) the modules are ten times larger and every kernel
# build reads them; their function names in the debug records also look like
# calls left in a kernel's IR.
set(TEXELCALL_BITCODE_EMIT_FLAGS -emit-llvm -g0)

# <target> builds the module <output> of <sources>, compiled for <arch>.
function(texelcall_add_bitcode target output arch)
  get_filename_component(dir "${output}" DIRECTORY)
  get_filename_component(stem "${output}" NAME_WE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(opt_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS_${config}}")
  set(objects "")
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${source}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(object "${dir}/${stem}.bitcode/${id}.bc")
    texelcall_clang_compile("${object}" "${source}" c++
      FLAGS -std=gnu++17 ${opt_flags} ${TEXELCALL_LEVEL_FLAGS_${arch}} -fPIC -Wno-psabi ${TEXELCALL_NUMERIC_FLAGS} -DTEXELCALL_BITCODE=1
            ${TEXELCALL_VISIBILITY_FLAGS} -I "${PROJECT_SOURCE_DIR}/include" -I "${TEXELCALL_GENERATED_INCLUDE_DIR}"
            -I "${PROJECT_SOURCE_DIR}/src" ${TEXELCALL_BITCODE_EMIT_FLAGS}
      COMMENT "Bitcode ${rel} (${arch})")
    list(APPEND objects "${object}")
  endforeach()
  texelcall_bitcode_link(${target} "${output}" ${objects})
endfunction()

if(TEXELCALL_BUILD_BITCODE)
  foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
    texelcall_level_suffix(suffix ${arch})
    texelcall_arch_id(id ${arch})
    texelcall_add_bitcode(texelcall_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall${suffix}.bc" ${arch} ${TEXELCALL_SOURCES})
    texelcall_add_bitcode(texelcall_vmath_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall_vmath${suffix}.bc" ${arch}
      ${TEXELCALL_VMATH_SOURCES})
    texelcall_add_bitcode(texelcall_cl_images_bitcode_${id} "${PROJECT_BINARY_DIR}/texelcall_cl_images${suffix}.bc" ${arch}
      ${TEXELCALL_CL_IMAGES_SOURCES})
  endforeach()
endif()
