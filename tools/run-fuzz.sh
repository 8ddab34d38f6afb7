#!/usr/bin/env bash
# Runs every libFuzzer program of the fuzz build (build/fuzz, from
# `cmake --workflow --preset fuzz`) for a bounded time each, starting from
# its checked-in seed corpus (fuzz/corpus/<name>/, which is not modified).
#
#   tools/run-fuzz.sh [seconds per program, default $FUZZ_SECONDS or 30] [program names...]
#
# Prints each program's execution count. A crash, a failed check or a
# sanitizer report fails the run; the input that caused it is printed as a
# hex dump and kept under build/fuzz/artifacts/.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-30}}"
shift || true
build=build/fuzz
if [ $# -gt 0 ]; then
  programs=("$@")
else
  programs=()
  for p in "$build"/fuzz/fuzz_*; do
    [ -x "$p" ] && [ -f "$p" ] && programs+=("$(basename "$p")")
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz programs in $build/fuzz (run: cmake --workflow --preset fuzz)" >&2
  exit 1
fi
mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
status=0
passed=0
failed=0
for program in "${programs[@]}"; do
  # fuzz_sampled_read_x86_64_v2 grows the corpus of sampled_read.
  name="${program#fuzz_}"
  name="${name%_x86_64*}"
  seed="fuzz/corpus/$name"
  work="$build/corpus/$program"
  log="$build/logs/$program.log"
  mkdir -p "$work"
  rm -f "$build/artifacts/$program-"*
  "$build/fuzz/$program" "$work" "$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$program-" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz: $program: ${runs:-?} executions in ${seconds} s, no crash"
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    echo "fuzz: $program FAILED (exit $rc) after ${runs:-?} executions; log $log"
    tail -n 60 "$log"
    for a in "$build/artifacts/$program-"*; do
      [ -f "$a" ] || continue
      echo "--- input $a ($(stat -c %s "$a") bytes):"
      od -A x -t x1z -v "$a"
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
