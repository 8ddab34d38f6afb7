#!/usr/bin/env bash
# The link test's objects call exactly the names the archive defines: no
# built-in of the archive is left out of the link test, and (with the link
# itself) none of the link test's calls is missing from the archive.
# Usage: link_names.sh NM ARCHIVE OBJECT...
set -euo pipefail
nm=$1 archive=$2
shift 2
defined=$("$nm" -g --defined-only --format=just-symbols "$archive" | grep '^_Z' | sort -u)
called=$(for object in "$@"; do "$nm" -g --undefined-only --format=just-symbols "$object"; done | grep '^_Z' | sort -u)
[ -n "$defined" ] || { echo "no names read from $archive"; exit 1; }
if [ "$defined" != "$called" ]; then
  echo "names differ (< archive only, > called only):"
  diff <(echo "$defined") <(echo "$called") | grep '^[<>]' | head -20
  exit 1
fi
echo "$(echo "$defined" | wc -l) names defined and called"
