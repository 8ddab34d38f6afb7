#!/bin/sh
# clinfo through the ICD loader with the given vendor directory: every
# query answered (clinfo prints "<...error...>" for one that is not), the
# expected number of platforms, and each named platform listed.
#   clinfo_check.sh VENDOR_DIR PLATFORMS NAME...
set -u
vendors=$1 platforms=$2
shift 2
out=$(OCL_ICD_VENDORS=$vendors clinfo 2>&1) || { echo "$out"; echo "clinfo failed"; exit 1; }
status=0
if echo "$out" | grep -n -i -E '<[^>]*error[^>]*>|invalid|not found' >&2; then
  echo "clinfo reports errors (above)"
  status=1
fi
echo "$out" | grep -q -E "^Number of platforms +$platforms\$" || { echo "expected $platforms platform(s)"; status=1; }
for name in "$@"; do
  echo "$out" | grep -q -E "^  Platform Name +$name\$" || { echo "platform $name not listed"; status=1; }
done
[ $status -eq 0 ] && echo "clinfo: $platforms platform(s), every query answered"
exit $status
