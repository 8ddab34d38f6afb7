#!/bin/sh
# A platform library holds the code of its level and none above: at the
# baseline and x86-64-v2 (the front among them) no VEX-encoded instruction
# (AVX) at all; at x86-64-v3 AVX code but no AVX-512 register; at x86-64-v4
# AVX-512 code. A library that linked another level's archives (the main
# level's runtime through the pipeline's link interface, say) fails here.
#   level_code.sh OBJDUMP LIBRARY LEVEL
set -eu
objdump=$1 lib=$2 level=$3
code=$("$objdump" -d --no-show-raw-insn "$lib")
vex=$(echo "$code" | grep -cE '^ +[0-9a-f]+:[[:space:]]+v[a-z0-9]+[[:space:]]' || true)
zmm=$(echo "$code" | grep -cE '%zmm|%k[0-7]' || true)
case $level in
  x86-64 | x86-64-v2) [ "$vex" -eq 0 ] || { echo "$lib: $vex AVX instructions at $level"; exit 1; } ;;
  x86-64-v3) [ "$vex" -gt 0 ] && [ "$zmm" -eq 0 ] || { echo "$lib: $vex AVX, $zmm AVX-512 instructions at $level"; exit 1; } ;;
  x86-64-v4) [ "$zmm" -gt 0 ] || { echo "$lib: no AVX-512 instruction at $level"; exit 1; } ;;
  *) echo "level_code.sh: no rule for $level"; exit 1 ;;
esac
echo "$lib: $vex VEX-encoded and $zmm AVX-512 instructions, as $level has"
