#!/usr/bin/env bash
# Installs the Debian packages that building and testing texelcall need and
# that this machine lacks (idempotent). The OpenCL C wing (TEXELCALL_BUILD_CL)
# is what needs clang-14, libclang-rt-14-dev, llvm-14-dev and libsleef-dev;
# the leaf library and runtime helpers build without them.
# The AArch64 cross build and its tests under emulation need the cross
# compiler and C library, qemu-user and SIMDe (header-only).
set -euo pipefail
packages=(g++ cmake make libgtest-dev libbenchmark-dev libpng-dev pkg-config valgrind binutils opencl-c-headers clang-14 libclang-rt-14-dev libsleef-dev llvm-14-dev pocl-opencl-icd ocl-icd-opencl-dev clinfo python3-numpy python3-pyopencl
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user libsimde-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
