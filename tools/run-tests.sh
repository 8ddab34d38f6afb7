#!/usr/bin/env bash
# Builds and runs the whole test suite in every CI configuration:
# optimised at x86-64-v3, and ASan + UBSan at x86-64-v2.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in release asan; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
