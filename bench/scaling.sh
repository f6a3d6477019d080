#!/usr/bin/env bash
# Draws how the time and the peak memory of a run grow with the number of
# throws, for dice and for shuf -r drawing as many values of a d20, from
# 10^3 to 10^9 throws, as an SVG with gnuplot (log-log).
#
#   bench/scaling.sh [path/to/dice] [picture.svg]
#
# The picture goes to build/scaling.svg unless named: the performance
# document shows docs/scaling.svg, which a new picture replaces by hand.
# Times are hyperfine medians (fewer runs for the long ones); peak memory is
# GNU time's maximum resident set. Needs hyperfine, shuf, /usr/bin/time,
# python3 and gnuplot. Takes four to ten minutes, most of it shuf's.
set -euo pipefail

dice=$(realpath "${1:-build/dice}")
picture=${2:-build/scaling.svg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine shuf /usr/bin/time python3 gnuplot; do
  command -v "$tool" >/dev/null || { echo "bench/scaling.sh: $tool is missing" >&2; exit 1; }
done

# Prints "seconds KiB" for a command: the median time and the peak memory.
measure() {
  local runs=$1
  shift
  hyperfine -N --style none --warmup 1 --runs "$runs" --output=null \
    --export-json "$work/run.json" "$*" >/dev/null 2>&1
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null
  python3 -c "import json, statistics, sys; \
print(statistics.median(json.load(open(sys.argv[1]))['results'][0]['times']), open(sys.argv[2]).read().strip())" \
    "$work/run.json" "$work/peak"
}

echo "# throws  dice_s  dice_KiB  shuf_s  shuf_KiB" >"$work/data"
for exponent in 3 4 5 6 7 8 9; do
  throws=$((10 ** exponent))
  runs=$((exponent >= 9 ? 2 : exponent >= 8 ? 3 : 10))
  echo "$throws $(measure "$runs" "$dice" -s 20 -t "$throws") $(measure "$runs" shuf -r -i 1-20 -n "$throws")" >>"$work/data"
  echo "10^$exponent throws done" >&2
done
cat "$work/data"

mkdir -p "$(dirname "$picture")"
gnuplot <<PLOT
set terminal svg size 900,420 dynamic font "sans,12" background rgb "white"
set output "$picture"
set multiplot layout 1,2 title "d20, $(nproc) cores, $(date -u +%Y-%m-%d)"
set logscale xy
set xrange [500:2e9]
set grid
set key top left
set format x "10^{%T}"
set xlabel "throws"
set ylabel "seconds"
set title "wall time"
plot "$work/data" using 1:2 with linespoints pt 7 title "dice -s 20 -t N", \
     "" using 1:4 with linespoints pt 5 title "shuf -r -i 1-20 -n N"
set ylabel "KiB"
set format y "10^{%T}"
set title "peak resident memory"
plot "$work/data" using 1:3 with linespoints pt 7 title "dice", \
     "" using 1:5 with linespoints pt 5 title "shuf -r"
unset multiplot
PLOT
echo "wrote $picture" >&2
