#!/usr/bin/env bash
# Shows that the tests guard the numeric contract: builds the library alone
# with -ffp-contract=fast (the contracted preset; the tests keep their own
# flags) and expects the translator and linear tests to fail, with the golden
# translator rows and the end-to-end linear sampling among the failures.
# Exits non-zero if a contracted library passes them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset contracted >/dev/null
cmake --build --preset contracted
dir=build/contracted/tests
status=0
expect_failures() {  # <program> <test that must fail>...
  local program=$1 log
  shift
  log=$(mktemp)
  if "$dir/$program" --gtest_brief=1 >"$log" 2>&1; then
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
expect_failures test_coords LinearTranslators.GoldenRowsWhereProductsAndSumsRound
expect_failures test_linear LinearSampling.TranslatorAndReaderEndToEnd
if [ "$status" -eq 0 ]; then
  echo "check-contracted: the contracted library fails the numeric tests, as it must"
fi
exit "$status"
