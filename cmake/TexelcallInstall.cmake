# cmake --install: headers, the archives of every level, a CMake package
# (find_package(texelcall)) and pkg-config files.
include(CMakePackageConfigHelpers)

set(TEXELCALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/texelcall")
set(TEXELCALL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/texelcall" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES "${TEXELCALL_GENERATED_INCLUDE_DIR}/texelcall/version.h" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/texelcall")
get_property(exported_targets GLOBAL PROPERTY TEXELCALL_EXPORTED_TARGETS)
get_property(bitcode_modules GLOBAL PROPERTY TEXELCALL_BITCODE_MODULES)
install(TARGETS ${exported_targets} EXPORT texelcallTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
if(bitcode_modules)
  install(FILES ${bitcode_modules} DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endif()
install(EXPORT texelcallTargets NAMESPACE texelcall:: DESTINATION "${TEXELCALL_CMAKE_DIR}")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/texelcallConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/texelcallConfig.cmake" INSTALL_DESTINATION "${TEXELCALL_CMAKE_DIR}")
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/texelcallConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/texelcallConfig.cmake" "${PROJECT_BINARY_DIR}/texelcallConfigVersion.cmake"
  DESTINATION "${TEXELCALL_CMAKE_DIR}")

# pkg-config: texelcall.pc for the main level, texelcall-<level>.pc for
# every level, and with TEXELCALL_BUILD_SHARED texelcall-shared.pc and
# texelcall-shared-<level>.pc for the shared libraries. The files locate the prefix from their own directory, so an
# installed tree can be moved (and cmake --install --prefix works).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TEXELCALL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TEXELCALL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH up "/root/${TEXELCALL_PKGCONFIG_DIR}" "/root")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(TEXELCALL_PC_PREFIX "\${pcfiledir}/${up}")
  set(TEXELCALL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TEXELCALL_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(TEXELCALL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()

# Callers that pass 16-lane vectors and are compiled by GCC add the library's
# vector move flags (README, "Instruction-set level"): the variable gcc_cflags
# (pkg-config --variable=gcc_cflags), kept out of Cflags, which clang callers
# use too and clang rejects them.
set(TEXELCALL_PC_GCC_CFLAGS "")
if(TEXELCALL_HAVE_MOVE_MAX)
  set(TEXELCALL_PC_GCC_CFLAGS "-mmove-max=256 -mstore-max=256")
endif()

function(texelcall_write_pc file arch)
  foreach(base texelcall texelcall_vmath texelcall_runtime texelcall_cl_images texelcall_cl_builtins)
    texelcall_level_target(${base} ${base} ${arch})
  endforeach()
  set(TEXELCALL_PC_ARCH "${arch}")
  list(JOIN TEXELCALL_LEVEL_FLAGS_${arch} " " TEXELCALL_PC_LEVEL_FLAGS)
  # The runtime helpers come first: their name table refers to the leaf
  # symbols of the same level.
  # The OpenCL C built-ins and the launcher come before them (a kernel
  # object calls the built-ins; the non-image ones first, as read_imageh and
  # write_imageh call the image built-ins).
  set(TEXELCALL_PC_LIBS "")
  if(TEXELCALL_BUILD_CL)
    string(APPEND TEXELCALL_PC_LIBS "-l$<TARGET_FILE_BASE_NAME:${texelcall_cl_builtins}> ")
  endif()
  string(APPEND TEXELCALL_PC_LIBS "-l$<TARGET_FILE_BASE_NAME:${texelcall_cl_images}>")
  if(TEXELCALL_BUILD_CL)
    string(APPEND TEXELCALL_PC_LIBS " -lsleef")
  endif()
  string(APPEND TEXELCALL_PC_LIBS " -l$<TARGET_FILE_BASE_NAME:texelcall_launch>")
  string(APPEND TEXELCALL_PC_LIBS " -l$<TARGET_FILE_BASE_NAME:${texelcall_runtime}> -l$<TARGET_FILE_BASE_NAME:${texelcall}>")
  if(TEXELCALL_VMATH_STANDIN)
    string(APPEND TEXELCALL_PC_LIBS " -l$<TARGET_FILE_BASE_NAME:${texelcall_vmath}>")
  endif()
  string(APPEND TEXELCALL_PC_LIBS " -lm -pthread")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/texelcall.pc.in" "${PROJECT_BINARY_DIR}/pkgconfig/${file}.in" @ONLY)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/${file}" INPUT "${PROJECT_BINARY_DIR}/pkgconfig/${file}.in")
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${file}" DESTINATION "${TEXELCALL_PKGCONFIG_DIR}")
endfunction()

function(texelcall_write_shared_pc file arch)
  texelcall_arch_id(id ${arch})
  set(TEXELCALL_PC_ARCH "${arch}")
  list(JOIN TEXELCALL_LEVEL_FLAGS_${arch} " " TEXELCALL_PC_LEVEL_FLAGS)
  set(TEXELCALL_PC_LIBS "-l$<TARGET_FILE_BASE_NAME:texelcall_shared_${id}>")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/texelcall.pc.in" "${PROJECT_BINARY_DIR}/pkgconfig/${file}.in" @ONLY)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/${file}" INPUT "${PROJECT_BINARY_DIR}/pkgconfig/${file}.in")
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${file}" DESTINATION "${TEXELCALL_PKGCONFIG_DIR}")
endfunction()

texelcall_write_pc(texelcall.pc ${TEXELCALL_ARCH})
foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
  texelcall_write_pc(texelcall-${arch}.pc ${arch})
endforeach()
if(TEXELCALL_BUILD_SHARED)
  texelcall_write_shared_pc(texelcall-shared.pc ${TEXELCALL_ARCH})
  foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
    texelcall_write_shared_pc(texelcall-shared-${arch}.pc ${arch})
  endforeach()
endif()

# Everything the rules above install, as one target, for a build that makes
# only some targets: tools/demo.sh builds it beside the demo, so that
# cmake --install works after it.
add_custom_target(texelcall_installables)
get_property(bitcode_targets GLOBAL PROPERTY TEXELCALL_BITCODE_TARGETS)
add_dependencies(texelcall_installables ${exported_targets} ${bitcode_targets} texelcall_names_file)
