#!/usr/bin/env bash
# Builds the release preset and prints every benchmark's medians as one table.
# Figures that have targets are counters on each row (ratios, per cent of a 16.7 ms frame).
# Usage: bench/run.sh [filter-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
targets=$(ninja -C build/release -t targets all 2>/dev/null | sed -n 's/^\(bench_[a-z_]*\): .*/\1/p' | sort -u)
cmake --build --preset release -j "$(nproc)" --target $targets >/dev/null
filter="${1:-.}"
printf '%-58s %14s  %s\n' "benchmark (median of 5)" "time" "figures"
# The window's frame is measured on a display: a virtual one when there is none (without any,
# bench_render draws offscreen, which skips the present and reads low).
xvfb=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb=(xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1280x1024x24")
fi
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  wrap=()
  # The software renderer's thread count fixed, so frame figures compare across machines.
  [ "$(basename "$b")" = bench_render ] && wrap=(env LP_NUM_THREADS="${LP_NUM_THREADS:-4}" "${xvfb[@]}")
  # Medians as table rows; a program's own summary lines (ratios against a baseline) after them.
  "${wrap[@]}" "$b" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
       --benchmark_format=console --benchmark_color=false 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g' |
    awk '/_median/ {
      name=$1; sub(/_median$/, "", name);
      time=$2 " " $3; figs="";
      for (i = 7; i <= NF; i++) figs = figs " " $i;
      printf "%-58s %14s %s\n", name, time, figs; next }
    # The other aggregates and the header ("Iterations", like "/iterations:N", holds "ratio").
    /_(mean|stddev|cv) / || /^Benchmark / { next }
    /ratio|target|frame_fraction|per cent/ { print "    " $0 }'
done
