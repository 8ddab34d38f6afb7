#!/usr/bin/env bash
# The libraries are compiled with hidden visibility and export only what the
# two export macros mark: in the probe (compiled with the libraries' flags) a
# marked definition is default-visible and an unmarked one hidden, and every
# external definition of each archive is default-visible, so that a shared
# object linked from the archives exports their names. Hidden weak
# definitions are the compiler's own out-of-line copies of inline code
# (template instantiations, __clang_call_terminate, DW.ref.*), which a shared
# object keeps to itself.
# Usage: visibility.sh READELF PROBE-ARCHIVE ARCHIVE...
set -euo pipefail
readelf=$1 probe=$2
shift 2
# "<visibility> <name>" of every defined global symbol of $1 (weak ones with $2 = WEAK).
defined() {
  "$readelf" -sW "$1" | awk -v binding="${2:-GLOBAL}" '$5 == binding && $7 != "UND" { print $6, $8 }' | sort -u
}
fail=0
p=$(defined "$probe")
for expect in "DEFAULT texelcall_probe_marked_c" "DEFAULT _Z26texelcall_probe_marked_cxxi" \
              "HIDDEN texelcall_probe_unmarked_c" "HIDDEN _Z28texelcall_probe_unmarked_cxxi"; do
  grep -qxF "$expect" <<<"$p" || { echo "probe: expected '$expect', have:"; echo "$p"; fail=1; }
done
for archive in "$@"; do
  d=$(defined "$archive")
  [ -n "$d" ] || { echo "no symbols read from $archive"; fail=1; continue; }
  bad=$(grep -v '^DEFAULT ' <<<"$d" || true)
  if [ -n "$bad" ]; then
    echo "$archive defines names that a shared object would not export:"
    echo "$bad" | head -20
    fail=1
  else
    echo "$(basename "$archive"): $(wc -l <<<"$d") names, all default-visible;" \
      "$(defined "$archive" WEAK | grep -c '^HIDDEN ' || true) hidden weak copies"
  fi
done
exit $fail
