#!/usr/bin/env bash
# Shows that the tests guard the numeric contract: builds the library alone
# with -ffp-contract=fast (the contracted preset; the tests keep their own
# flags) and expects the translator and linear tests to fail, with the golden
# translator rows and the end-to-end linear sampling among the failures.
# Exits non-zero if a contracted library passes them.
#
# With the argument aarch64-contracted it checks the AArch64 cross build
# (its programs run under the build's emulator) the other way round: there
# every product the translators add to has a second use (the step that gives
# its NaN the x86 bits), which the compiler cannot fuse, and the blend steps
# are pinned in assembly: contraction finds nothing to fuse in the
# translators and linear reads, and their tests must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-contracted}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
dir=build/$preset/tests
emulator=()
if line=$(grep '^CMAKE_CROSSCOMPILING_EMULATOR:' "build/$preset/CMakeCache.txt"); then
  IFS=';' read -r -a emulator <<<"${line#*=}"
fi
status=0
expect_failures() {  # <program> <test that must fail>...
  local program=$1 log
  shift
  log=$(mktemp)
  if "${emulator[@]}" "$dir/$program" --gtest_brief=1 >"$log" 2>&1; then
    echo "check-contracted: $program PASSED on a contracted library; the numeric tests no longer guard it"
    status=1
  fi
  grep '^\[  FAILED  \] [A-Za-z]' "$log" | sed 's/ ([0-9]* ms)$//' | sort -u || true
  for test in "$@"; do
    if ! grep -q "^\[  FAILED  \] $test " "$log"; then
      echo "check-contracted: $test did not fail on a contracted library"
      status=1
    fi
  done
  rm -f "$log"
}
if [ "$preset" = aarch64-contracted ]; then
  for program in test_coords test_linear; do
    if ! "${emulator[@]}" "$dir/$program" --gtest_brief=1; then
      echo "check-contracted: $program FAILED on a contracted AArch64 library: its results depend on contraction"
      status=1
    fi
  done
  if [ "$status" -eq 0 ]; then
    echo "check-contracted: the contracted AArch64 library passes the translator and linear tests: nothing there is fused"
  fi
  exit "$status"
fi
expect_failures test_coords LinearTranslators.GoldenRowsWhereProductsAndSumsRound
expect_failures test_linear LinearSampling.TranslatorAndReaderEndToEnd
if [ "$status" -eq 0 ]; then
  echo "check-contracted: the contracted library fails the numeric tests, as it must"
fi
exit "$status"
