#!/usr/bin/env bash
# A kernel compiled by the kernel compile line links with the bitcode modules
# of its level without a word from llvm-link: the same triple and data layout.
#   bitcode_link.sh CLANG LLVM_LINK KERNEL.cl OUT.bc MODULE.bc... -- FLAGS...
set -euo pipefail
clang=$1 link=$2 kernel=$3 out=$4
shift 4
modules=()
while [ "$1" != "--" ]; do
  modules+=("$1")
  shift
done
shift
"$clang" "$@" -emit-llvm -c "$kernel" -o "$out"
messages=$("$link" "$out" "${modules[@]}" -o /dev/null 2>&1)
if [ -n "$messages" ]; then
  echo "llvm-link of $kernel with ${modules[*]}:"
  echo "$messages"
  exit 1
fi
echo "linked without a message: ${#modules[@]} modules"
