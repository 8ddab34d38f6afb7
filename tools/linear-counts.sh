#!/usr/bin/env bash
# Instructions per call of the linear readers, measured under callgrind
# (build/release must be built; bench/count_linear calls each reader 1000 times).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp)
valgrind --tool=callgrind --callgrind-out-file="$out" build/release/bench/count_linear >/dev/null 2>&1
callgrind_annotate "$out" 2>/dev/null | grep -E 'read_sample_LINEAR' |
  sed -E 's/^ *([0-9,]+) .*:(read_sample_[A-Za-z0-9_]+) .*/\2 \1/' | tr -d ',' |
  awk '{printf "%-52s %6.1f\n", $1, $2 / 1000}' | sort
rm -f "$out"
