#!/usr/bin/env bash
# The bitcode module of a level defines exactly the external names of the
# archive of the same level, and needs nothing the archive does not need.
# Usage: bitcode_symbols.sh LLVM-NM ARCHIVE MODULE
set -euo pipefail
nm=$1 archive=$2 module=$3
defined() { "$nm" -g --defined-only --format=just-symbols "$1" 2>/dev/null | grep -v ':$' | grep . | sort -u; }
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
echo "$(echo "$m" | wc -l) names defined by both"
