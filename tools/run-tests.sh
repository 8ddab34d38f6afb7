#!/usr/bin/env bash
# Builds and runs the whole test suite in every CI configuration: optimised
# at x86-64-v3 (with the x86-64-v2 archive checks), the same built by clang
# at x86-64-v3, ASan + UBSan at x86-64-v2, the concurrency test under
# ThreadSanitizer, the build with GCC alone (clang-14, LLVM and SLEEF not
# found: the leaf library, runtime helpers, image built-ins, launcher and
# their tests), the AArch64 cross build with its tests under qemu-aarch64;
# then builds the libFuzzer targets (clang, ASan + UBSan), shows that the
# translator and linear tests fail a library built with contraction on (and
# that the AArch64 library passes them so built), and runs each fuzz target
# for a bounded time (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in release clang-release asan tsan gcc-only aarch64 fuzz; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
# The gcc-only build proves something only while its finds do fail.
if ! grep -qx 'TEXELCALL_BUILD_CL:BOOL=OFF' build/gcc-only/CMakeCache.txt; then
  echo "gcc-only: the OpenCL C wing was configured: clang-14, LLVM or SLEEF was found" >&2
  exit 1
fi
echo "=== contracted ==="
bash tools/check-contracted.sh
bash tools/check-contracted.sh aarch64-contracted
echo "=== fuzz runs ==="
bash tools/run-fuzz.sh "${FUZZ_SECONDS:-30}"
