#!/usr/bin/env bash
# Instructions per call of every function the count_* programs drive (see
# bench/count_harness.h), measured under callgrind: the function's self cost
# divided by the number of calls, the `ret` included; or, for a line
# "calls of DRIVER", everything the driver's calls execute; or, for "A - B",
# a difference of two lines. Repeatable, unlike timings.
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
  callgrind_annotate --threshold=100 --inclusive=yes "$work/$name.out" >"$work/$name.incl"
  "$prog" --list >"$work/$name.list"
  echo "== $name ($calls calls each): instructions per call"
  awk -v calls="$calls" '
    # "  180,000 ( 0.42%)  ???:read_sample_... [binary]"
    # C++ overloads appear demangled: "name(arguments)".
    function symbol_cost(table) {
      if (match($0, /:[A-Za-z_][A-Za-z0-9_]*(\([^[]*\))?( \[|$)/)) {
        sym = substr($0, RSTART + 1, RLENGTH - 1)
        sub(/ \[$/, "", sym)
        ir = $1
        gsub(",", "", ir)
        table[sym] += ir
      }
    }
    FILENAME ~ /\.txt$/ { symbol_cost(cost); next }
    FILENAME ~ /\.incl$/ { symbol_cost(incl); next }
    # A name driven by several drivers: the mean over them.
    { if (!($0 in drivers)) order[++names] = $0; drivers[$0]++ }
    END {
      for (k = 1; k <= names; k++) {
        n = order[k]
        if (index(n, " - ")) {
          split(n, ab, " - ")
          v[n] = v[ab[1]] - v[ab[2]]
        } else if (n ~ /^calls of /) {
          # The callees of one driver: its inclusive cost less its own.
          d = substr(n, 10)
          v[n] = (d in incl) ? (incl[d] - cost[d]) / calls : 0
        } else {
          v[n] = (n in cost) ? cost[n] / (calls * drivers[n]) : 0
        }
        printf "%8.2f  %s\n", v[n], n
      }
    }
  ' "$work/$name.txt" "$work/$name.incl" "$work/$name.list"
done
