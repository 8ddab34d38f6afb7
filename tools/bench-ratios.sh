#!/usr/bin/env bash
# The vectorised sampled reads against the scalar pair, robust to a noisy
# machine: each round runs the pair, the 8-lane and the 16-lane read of one
# case in one process (random interleaving, pinned to one core), and the
# minimum and the median over the rounds are printed in ns per sample, with
# the ratios pair / vectorised of both. The pair's time moves far more
# between processes than the vectorised reads' do, so compare rounds, not
# single runs.
#
#   tools/bench-ratios.sh [-b bench_sample] [-r rounds] [-c core] [-s size] CASE...
#
#   tools/bench-ratios.sh LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_FLOAT LINEAR_CLAMP_TO_EDGE_TRUE_RGBA_UNORM_INT8
set -euo pipefail
bench=build/release/bench/bench_sample
rounds=7
core=3
size=256
while getopts "b:r:c:s:" opt; do
  case "$opt" in
    b) bench="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    c) core="$OPTARG" ;;
    s) size="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-b bench] [-r rounds] [-c core] [-s size] CASE..." >&2; exit 2; }
for c in "$@"; do
  for _ in $(seq "$rounds"); do
    taskset -c "$core" "$bench" --benchmark_filter="^(pair|soa8|soa16)/$c/$size\$" --benchmark_min_time=0.1 \
      --benchmark_enable_random_interleaving=true 2>/dev/null |
      awk '/^(pair|soa8|soa16)\// { split($1, a, "/"); n = a[1] == "pair" ? 1 : a[1] == "soa8" ? 8 : 16; print a[1], $2 / n }'
  done | sort -k1,1 -k2,2n | awk -v c="$c/$size" '
    { v[$1, ++n[$1]] = $2 }
    END {
      for (k in n) { lo[k] = v[k, 1]; md[k] = v[k, int((n[k] + 1) / 2)] }
      printf "%s  min / median ns per sample\n", c
      printf "  pair  %6.2f / %6.2f\n", lo["pair"], md["pair"]
      printf "  soa8  %6.2f / %6.2f   %.2fx / %.2fx\n", lo["soa8"], md["soa8"], lo["pair"] / lo["soa8"], md["pair"] / md["soa8"]
      printf "  soa16 %6.2f / %6.2f   %.2fx / %.2fx\n", lo["soa16"], md["soa16"], lo["pair"] / lo["soa16"], md["pair"] / md["soa16"]
    }'
done
