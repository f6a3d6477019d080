#!/usr/bin/env bash
# The instructions a throw of dice -s FACES -t 1000000 (valgrind's callgrind,
# start-up included: the same on every run of the same program) for a GCC
# and a clang build, at the narrowest and widest die of every writer of the
# list line, beside the project's bounds, as a Markdown table:
#
#   bench/instructions.sh [path/to/gcc/dice] [path/to/clang/dice]
#
# The bounds: at most 60 instructions a throw for a die whose values have up
# to eight digits, 64 for the die of 2^32 faces, 80 for every wider die, and
# clang within 5% of GCC. Needs valgrind; takes under a minute.
set -euo pipefail

gcc_dice=$(realpath "${1:-build/dice}")
clang_dice=$(realpath "${2:-build-clang/dice}")
command -v valgrind >/dev/null || { echo "bench/instructions.sh: valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the instructions a throw of dice -s faces -t 1000000.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" -s "$2" -t 1000000 >/dev/null 2>"$work/callgrind"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind" | awk '{ printf "%.2f", $1 / 1000000 }'
}

echo "GCC: $gcc_dice; clang: $clang_dice; $(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(date -u +%Y-%m-%d)"
echo
echo "| faces | writer | GCC | clang | clang / GCC | bound | met |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
while read -r faces writer; do
  gcc=$(instructions "$gcc_dice" "$faces")
  clang=$(instructions "$clang_dice" "$faces")
  awk -v faces="$faces" -v writer="$writer" -v gcc="$gcc" -v clang="$clang" 'BEGIN {
    bound = faces + 0 < 100000000 ? 60 : faces == "4294967296" ? 64 : 80
    met = gcc <= bound && clang <= gcc * 1.05
    printf "| %s | %s | %.2f | %.2f | %.3f | %d, clang ≤ 1.05 | %s |\n", faces, writer, gcc, clang, clang / gcc,
      bound, met ? "yes" : "**no**"
  }'
done <<'DICE'
2 pairs
20 pairs
64 pairs
65 table
16384 table
16385 eight-digit
99999999 eight-digit
100000000 ten-digit
4294967296 ten-digit
9999999999 ten-digit
10000000000 sixteen-digit
10000000000000000 sixteen-digit
10000000000000001 any-length
100000000000000000 any-length
9223372036854775807 any-length
DICE
