# Run by CTest with cmake -P. STEP is one of
#   install       cmake --install into a fresh prefix under WORK_DIR
#   find_package  configure, build and run the consumer project against it
#   pkg_config    compile the consumer with `pkg-config --cflags --libs`, run it
# With SHARED the consumer is also built against the shared library of every
# level (texelcall::texelcall_shared_<level>, texelcall-shared-<level>.pc).
# Consumers of levels this machine cannot run are built but not run. The
# runtime built as a shared object from the archives (README's ICD line, with
# --exclude-libs) must export its own names and none of the library's.
cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIR}/prefix")
string(REPLACE "," ";" ARCHES "${ARCHES}")
string(REPLACE "," ";" RUNNABLE "${RUNNABLE}")
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")

function(run_consumer program arch)
  if(NOT arch IN_LIST RUNNABLE)
    message(STATUS "not run (this machine cannot run ${arch} code): ${program}")
    return()
  endif()
  execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "${program}: ${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} failed (${rc})")
  endif()
endfunction()

# Runs <loader> on the shared object <library> (built for the main level),
# after checking that <library> exports consumer_plugin_sample alone.
function(run_loader loader library)
  execute_process(COMMAND "${NM}" -D --defined-only "${library}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${symbols}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "([^ ]+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH names count)
  if(NOT names STREQUAL "consumer_plugin_sample")
    message(FATAL_ERROR "${library} exports ${count} names, not consumer_plugin_sample alone: the archives' names leak "
      "(the link needs --exclude-libs,ALL)")
  endif()
  run_consumer("${loader};${library}" "${ARCH}")
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${WORK_DIR}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --config "${CONFIG}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(arch IN LISTS ARCHES)
    if(arch STREQUAL ARCH)
      set(archive "libtexelcall.a")
    else()
      set(archive "libtexelcall_${arch}.a")
    endif()
    set(shared "")
    if(SHARED)
      set(shared "${LIBDIR}/libtexelcall-${arch}.so" "${LIBDIR}/pkgconfig/texelcall-shared-${arch}.pc")
    endif()
    foreach(file "${LIBDIR}/${archive}" "${LIBDIR}/pkgconfig/texelcall-${arch}.pc" ${shared})
      if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
      endif()
    endforeach()
  endforeach()
  foreach(file include/texelcall/texelcall.h include/texelcall/arch.h include/texelcall/version.h "${LIBDIR}/libtexelcall_vmath.a"
               "${LIBDIR}/libtexelcall_runtime.a" "${LIBDIR}/pkgconfig/texelcall.pc"
               "${LIBDIR}/cmake/texelcall/texelcallConfig.cmake"
               "${LIBDIR}/cmake/texelcall/texelcallConfigVersion.cmake")
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()

elseif(STEP STREQUAL "find_package")
  set(build "${WORK_DIR}/find_package")
  file(REMOVE_RECURSE "${build}")
  set(cross "")
  if(TOOLCHAIN_FILE)
    # The toolchain searches its sysroot alone: packages in the prefix too.
    set(cross "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${build}" -G "${GENERATOR}" ${cross}
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
      "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      "-DEXPECTED_PREFIX=${prefix}" "-DEXPECTED_ARCHES=${ARCHES}" "-DEXPECTED_CL_BUILTINS=${CL_BUILTINS}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}" COMMAND_ERROR_IS_FATAL ANY)
  run_consumer("${build}/consumer" "${ARCH}")
  run_loader("${build}/load_plugin" "${build}/consumer_plugin.so")
  foreach(arch IN LISTS ARCHES)
    string(MAKE_C_IDENTIFIER "${arch}" id)
    run_consumer("${build}/consumer_${id}" "${arch}")
    if(SHARED)
      run_consumer("${build}/consumer_shared_${id}" "${arch}")
    endif()
  endforeach()
  if(SHARED)
    run_consumer("${build}/consumer_shared" "${ARCH}")
  endif()

elseif(STEP STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is not installed (.ci/run installs it)")
  endif()
  # Only the installed files, nothing of the system's.
  set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/${LIBDIR}/pkgconfig")
  unset(ENV{PKG_CONFIG_PATH})
  execute_process(COMMAND "${PKG_CONFIG}" --modversion texelcall OUTPUT_VARIABLE version
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "texelcall.pc has version '${version}', expected '${VERSION}'")
  endif()
  set(out "${WORK_DIR}/pkg_config")
  file(MAKE_DIRECTORY "${out}")
  set(modules texelcall ${ARCHES})
  if(SHARED)
    list(APPEND modules shared ${ARCHES})
  endif()
  set(kind "")
  foreach(module IN LISTS modules)
    if(module STREQUAL "texelcall")
      set(arch "${ARCH}")
    elseif(module STREQUAL "shared")
      set(kind "shared-")
      set(arch "${ARCH}")
      set(module "texelcall-shared")
    else()
      set(arch "${module}")
      set(module "texelcall-${kind}${arch}")
    endif()
    execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs ${module} OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    string(REGEX MATCH "(^|,)${arch}=([^,]*)" level "${LEVEL_FLAGS}")
    separate_arguments(level UNIX_COMMAND "${CMAKE_MATCH_2}")
    foreach(flag IN LISTS level)
      if(NOT flag IN_LIST flags)
        message(FATAL_ERROR "${module}.pc does not pass ${flag}, an option of ${arch}: ${flags}")
      endif()
    endforeach()
    # Cflags serve GCC and clang callers alike; the vector move flags, which
    # clang rejects, are the variable gcc_cflags.
    if(flags MATCHES "-m(move|store)-max")
      message(FATAL_ERROR "${module}.pc passes GCC-only flags in Cflags: ${flags}")
    endif()
    execute_process(COMMAND "${PKG_CONFIG}" --variable=gcc_cflags ${module} OUTPUT_VARIABLE gcc_flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(gcc_flags UNIX_COMMAND "${gcc_flags}")
    if(MOVE_MAX AND NOT gcc_flags STREQUAL "-mmove-max=256;-mstore-max=256")
      message(FATAL_ERROR "${module}.pc's gcc_cflags are not the vector move flags of 16-lane callers: '${gcc_flags}'")
    endif()
    if(NOT CXX_IS_GNU)
      set(gcc_flags "")
    endif()
    if(kind)
      # The shared library, found where it was installed.
      list(APPEND flags "-Wl,-rpath,${prefix}/${LIBDIR}")
    elseif(NOT VMATH_STANDIN)  # the stand-in in place of the runtime's own vector math library
      if(arch STREQUAL ARCH)
        list(APPEND flags -ltexelcall_vmath)
      else()
        list(APPEND flags -ltexelcall_vmath_${arch})
      endif()
    endif()
    set(program "${out}/${module}")
    execute_process(COMMAND "${CXX}" ${cxx_flags} ${gcc_flags} "-DTEXELCALL_EXPECTED_ARCH=\"${arch}\""
        "${CONSUMER_DIR}/consumer.cpp" -o "${program}" ${flags}
      COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
    run_consumer("${program}" "${arch}")
    if(module STREQUAL "texelcall" AND CLANGXX AND NOT cxx_flags)
      # A clang caller takes the same Cflags (not with a sanitized library:
      # its runtime is the project compiler's).
      execute_process(COMMAND "${CLANGXX}" -std=c++17 "-DTEXELCALL_EXPECTED_ARCH=\"${arch}\"" "${CONSUMER_DIR}/consumer.cpp"
          -o "${program}-clang" ${flags}
        COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
      run_consumer("${program}-clang" "${arch}")
    endif()
    if(module STREQUAL "texelcall")
      # The same link as a shared object, as README's ICD line gives it.
      execute_process(COMMAND "${CXX}" ${cxx_flags} -fPIC -shared "${CONSUMER_DIR}/plugin.cpp"
          -o "${out}/plugin.so" ${flags} -Wl,--exclude-libs,ALL
        COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND "${CXX}" ${cxx_flags} "${CONSUMER_DIR}/load_plugin.cpp" -o "${out}/load_plugin" -ldl
        COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
      run_loader("${out}/load_plugin" "${out}/plugin.so")
    endif()
  endforeach()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
