# TEXELCALL_BUILD_SHARED: per instruction-set level, one shared library
# libtexelcall-<level>.so holding the leaf functions and the runtime helpers
# (and, with TEXELCALL_VMATH_STANDIN, the stand-ins, kept local), so that a
# runtime can dlopen the level texelcall_detect_arch names. It exports the
# names of the name table and the texelcall_* helpers, nothing else: a
# version script written from the list of exported names.
# Targets: texelcall::texelcall_shared_<level id> for every level and
# texelcall::texelcall_shared for the main one.
if(NOT TEXELCALL_BUILD_SHARED)
  return()
endif()
if(NOT CMAKE_POSITION_INDEPENDENT_CODE)
  message(FATAL_ERROR "TEXELCALL_BUILD_SHARED needs the position-independent archives (CMAKE_POSITION_INDEPENDENT_CODE=ON)")
endif()

set(TEXELCALL_VERSION_SCRIPT "${PROJECT_BINARY_DIR}/texelcall.map")
add_custom_command(OUTPUT "${TEXELCALL_VERSION_SCRIPT}"
  COMMAND "${CMAKE_COMMAND}" "-DNAMES=${TEXELCALL_NAMES_FILE}" "-DOUTPUT=${TEXELCALL_VERSION_SCRIPT}"
          -P "${PROJECT_SOURCE_DIR}/cmake/write_version_script.cmake"
  DEPENDS texelcall_names_file "${TEXELCALL_NAMES_FILE}" "${PROJECT_SOURCE_DIR}/cmake/write_version_script.cmake"
  COMMENT "Writing the version script of the shared libraries")
add_custom_target(texelcall_version_script DEPENDS "${TEXELCALL_VERSION_SCRIPT}")

set(TEXELCALL_SHARED_TARGETS "")
foreach(arch IN LISTS TEXELCALL_BUILD_ARCHES)
  texelcall_arch_id(id ${arch})
  texelcall_level_target(lib texelcall ${arch})
  texelcall_level_target(vmath texelcall_vmath ${arch})
  texelcall_level_target(runtime texelcall_runtime ${arch})
  set(target texelcall_shared_${id})
  # No sources of its own: every member of the level's archives.
  add_library(${target} SHARED "${PROJECT_SOURCE_DIR}/cmake/empty.c")
  set(members ${lib} ${runtime})
  if(TEXELCALL_VMATH_STANDIN)
    list(APPEND members ${vmath})
  endif()
  # The archives as files: their targets would bring their own link
  # interfaces in again beside the whole-archive ones.
  set(files "")
  foreach(member IN LISTS members)
    list(APPEND files "$<TARGET_FILE:${member}>")
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive
    $<$<PLATFORM_ID:Linux>:m>)
  add_dependencies(${target} ${members})
  target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${TEXELCALL_GENERATED_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # Callers of the vector functions must be compiled for the same level.
  target_compile_options(${target} INTERFACE ${TEXELCALL_LEVEL_FLAGS_${arch}})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${TEXELCALL_VERSION_SCRIPT}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME texelcall-${arch} LINKER_LANGUAGE CXX
    LINK_DEPENDS "${TEXELCALL_VERSION_SCRIPT}")
  add_dependencies(${target} texelcall_version_script)
  add_library(texelcall::${target} ALIAS ${target})
  list(APPEND TEXELCALL_SHARED_TARGETS ${target})
  if(arch STREQUAL TEXELCALL_ARCH)
    add_library(texelcall_shared INTERFACE)
    target_link_libraries(texelcall_shared INTERFACE ${target})
    add_library(texelcall::texelcall_shared ALIAS texelcall_shared)
    list(APPEND TEXELCALL_SHARED_TARGETS texelcall_shared)
  endif()
endforeach()
set_property(GLOBAL APPEND PROPERTY TEXELCALL_EXPORTED_TARGETS ${TEXELCALL_SHARED_TARGETS})
