#!/usr/bin/env bash
# Instructions per call of every function the count_* programs drive (see
# bench/count_harness.h), measured under callgrind: the function's self cost
# divided by the number of calls, the `ret` included. Repeatable, unlike
# timings.
#
#   tools/callgrind-counts.sh [build-dir] [program-name-filter]
#
# Builds the count programs of build-dir (default build/release) first.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
filter="${2:-}"
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-6}" >/dev/null
shopt -s nullglob
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for prog in "$build"/bench/count_*; do
  [ -x "$prog" ] || continue
  name="$(basename "$prog")"
  [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
  calls="$(valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" "$prog" 2>/dev/null | awk '$1 == "calls" { print $2 }')"
  callgrind_annotate --threshold=100 "$work/$name.out" >"$work/$name.txt"
  "$prog" --list >"$work/$name.list"
  echo "== $name ($calls calls each): instructions per call"
  awk -v calls="$calls" '
    NR == FNR {
      # "  180,000 ( 0.42%)  ???:read_sample_... [binary]"
      # C++ overloads appear demangled: "name(arguments)".
      if (match($0, /:[A-Za-z_][A-Za-z0-9_]*(\([^[]*\))?( \[|$)/)) {
        sym = substr($0, RSTART + 1, RLENGTH - 1)
        sub(/ \[$/, "", sym)
        ir = $1
        gsub(",", "", ir)
        cost[sym] += ir
      }
      next
    }
    # A name driven by several drivers: the mean over them.
    { if (!($0 in drivers)) order[++names] = $0; drivers[$0]++ }
    END {
      for (k = 1; k <= names; k++) {
        n = order[k]
        printf "%8.2f  %s\n", (n in cost) ? cost[n] / (calls * drivers[n]) : 0, n
      }
    }
  ' "$work/$name.txt" "$work/$name.list"
done
