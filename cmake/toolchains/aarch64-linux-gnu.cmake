# Cross build for AArch64 Linux with Debian's cross compilers
# (g++-aarch64-linux-gnu, libc6-dev-arm64-cross); programs run under
# qemu-aarch64 with the cross sysroot, so ctest runs the test suite.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TEXELCALL_CROSS_TRIPLE aarch64-linux-gnu)
set(TEXELCALL_CROSS_SYSROOT /usr/${TEXELCALL_CROSS_TRIPLE})

find_program(CMAKE_C_COMPILER ${TEXELCALL_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${TEXELCALL_CROSS_TRIPLE}-g++ REQUIRED)
find_program(TEXELCALL_QEMU qemu-aarch64 REQUIRED)
# Cached, so that scripts that run the test programs themselves
# (tools/check-contracted.sh) find it in CMakeCache.txt.
# -R: the guest's address space is one reserved 64 GiB range. Without it
# qemu-aarch64 7.2 places each new mapping of a program that maps and unmaps
# small guarded buffers in a loop 4 GiB above the last, and its own heap
# grows with them (test_cl_images: 23 GB in 36 s, then the OOM killer).
# -E LD_LIBRARY_PATH: the guest's libraries come from the sysroot too. With
# Debian's arm64 packages also installed (multiarch libc6:arm64), the guest's
# loader would otherwise find the host's /lib/aarch64-linux-gnu/libc.so.6
# through ld.so.cache: a C library of another build than the sysroot's loader,
# under which forked children and threads spin for ever.
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${TEXELCALL_QEMU};-R;0x1000000000;-L;${TEXELCALL_CROSS_SYSROOT};-E;LD_LIBRARY_PATH=${TEXELCALL_CROSS_SYSROOT}/lib" CACHE STRING
  "Runs the target's programs on the build machine")

# Target libraries and headers from the sysroot only; programs from the
# build machine. Packages too, unless the caller says otherwise (the package
# test's consumer finds texelcall in its install prefix).
set(CMAKE_FIND_ROOT_PATH ${TEXELCALL_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
if(NOT DEFINED CMAKE_FIND_ROOT_PATH_MODE_PACKAGE)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()

# clang-14's target for the OpenCL C wing, where it is built (cmake/TexelcallClang.cmake).
set(TEXELCALL_KERNEL_TARGET ${TEXELCALL_CROSS_TRIPLE} CACHE STRING "Target triple of the OpenCL C kernels, built-ins and bitcode modules")
