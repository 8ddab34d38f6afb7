#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing, builds the
# optimised configuration's texelcall-demo and renders the contact sheet to
# texelcall-demo.png in the repository root (extra arguments go to the demo,
# e.g. --input photo.png or --out elsewhere.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release --target texelcall-demo
build/release/tools/texelcall-demo --out texelcall-demo.png "$@"
