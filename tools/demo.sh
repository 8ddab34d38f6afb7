#!/usr/bin/env bash
# The second example on a fresh machine (after tools/run-example.sh):
# installs what is missing, builds the optimised configuration's
# texelcall-demo and renders the contact sheet to
# texelcall-demo.png in the repository root (extra arguments go to the demo,
# e.g. --input photo.png or --out elsewhere.png; relative paths are taken
# from the directory the script is run in).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
(
  cd "$root"
  cmake --preset release >/dev/null
  # With what cmake --install copies, so that installing works afterwards.
  cmake --build --preset release --target texelcall-demo texelcall_installables
)
"$root/build/release/tools/texelcall-demo" --out "$root/texelcall-demo.png" "$@"
