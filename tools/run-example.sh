#!/usr/bin/env bash
# The first job on a fresh machine: installs what is missing, builds the
# optimised configuration's texelcall-run (with the bitcode modules it links
# into kernels) and runs examples/kernels/rotation.cl on the built-in test
# picture, 256 x 256, turned by 30 degrees with bilinear reads; the corners
# that fall outside take the transparent border colour. The picture lands in
# texelcall-rotation.png in the repository root; `--out FILE` names another
# (relative paths are taken from the directory the script is run in), and
# every other argument goes to texelcall-run (e.g. --threads 1, --emit-llvm
# rotation.ll).
#
# With TEXELCALL_RUN set to a texelcall-run binary, nothing is installed or
# built and that binary runs the same command line (the tests do so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/texelcall-rotation.png"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out)
      [ $# -ge 2 ] || { echo "run-example.sh: --out needs a file name" >&2; exit 2; }
      out="$2"
      shift 2
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done
run="${TEXELCALL_RUN:-}"
if [ -z "$run" ]; then
  bash "$root/tools/install-deps.sh"
  export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
  (
    cd "$root"
    cmake --preset release >/dev/null
    cmake --build --preset release --target texelcall-run
  )
  run="$root/build/release/tools/texelcall-run"
fi
"$run" "$root/examples/kernels/rotation.cl" --test-picture 256 --arg 0.8660254,0.5 --out "$out" ${args[@]+"${args[@]}"}
echo "run-example.sh: the rotated test picture is $out"
