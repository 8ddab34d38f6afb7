#!/usr/bin/env bash
# The bitcode module of a level defines exactly the external names of the
# archive of the same level, none of them hidden, and needs nothing the
# archive does not need.
# Usage: bitcode_symbols.sh LLVM-NM ARCHIVE MODULE (llvm-dis is the one beside LLVM-NM)
set -euo pipefail
nm=$1 archive=$2 module=$3
dis=$(dirname "$nm")/$(basename "$nm" | sed 's/llvm-nm/llvm-dis/')
[ -x "$dis" ] || { echo "no $dis beside $nm"; exit 1; }
# An archive built with AddressSanitizer (the bitcode never is) also defines
# the instrumentation's own names: its ODR indicators (__odr_asan.*) and the
# personality reference of the cleanups that unpoison stack variables.
instrumentation='^(__odr_asan\.|DW\.ref\.__gxx_personality_v0$)'
defined() {
  "$nm" -g --defined-only --format=just-symbols "$1" 2>/dev/null | grep -v ':$' | grep . | grep -vE "$instrumentation" |
    sort -u
}
undefined() { "$nm" -g --undefined-only --format=just-symbols "$1" 2>/dev/null | grep -v ':$' | grep . | sort -u; }
a=$(defined "$archive") m=$(defined "$module")
[ -n "$a" ] || { echo "no symbols read from $archive"; exit 1; }
if [ "$a" != "$m" ]; then
  echo "defined names differ (< archive only, > module only):"
  diff <(echo "$a") <(echo "$m") | grep '^[<>]' | head -20
  exit 1
fi
extra=$(comm -13 <(undefined "$archive") <(undefined "$module"))
if [ -n "$extra" ]; then
  echo "the module needs names the archive does not: $extra"
  exit 1
fi
# Functions and objects of the module's own interface ("define hidden ...",
# "@name = hidden ...") would be local to whatever links it.
hidden=$("$dis" -o - "$module" | grep -E '^(define|@[^ ]+ =)' | grep -vE '\b(internal|private)\b' |
  grep -E '\bhidden\b' || true)
if [ -n "$hidden" ]; then
  echo "hidden definitions in the module:"
  echo "$hidden" | head -20
  exit 1
fi
echo "$(echo "$m" | wc -l) names defined by both, none hidden"
