#!/usr/bin/env bash
# The instructions a throw of dice -s FACES -t 1000000 (valgrind's callgrind,
# start-up included: the same on every run of the same program) for a GCC
# and a clang build, at the narrowest and widest die of every writer of the
# list line, beside the project's bounds, as a Markdown table:
#
#   bench/instructions.sh [path/to/gcc/dice] [path/to/clang/dice]
#
# The bounds: at most 30 instructions a throw for the dice of up to 64
# faces, 51 for a die whose values have up to eight digits, 46 for the die
# of 2^32 faces, 66 for the largest die, 70 for every other, and clang
# within 5% of GCC. Needs valgrind; takes under a minute.
set -euo pipefail

gcc_dice=$(realpath "${1:-build/dice}")
clang_dice=$(realpath "${2:-build-clang/dice}")
# Exits with 1 when a row misses its bound or valgrind counted nothing for
# it, and with 2, saying so in one line, where valgrind is missing or cannot
# run.
command -v valgrind >/dev/null || { echo "bench/instructions.sh: valgrind is missing" >&2; exit 2; }
valgrind_error=$(valgrind --tool=none /bin/true 2>&1 >/dev/null) ||
  { echo "bench/instructions.sh: valgrind cannot run here: $(head -n 1 <<<"$valgrind_error")" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/timing.sh"

echo "GCC: $gcc_dice; clang: $clang_dice; $(machine); $(date -u +%Y-%m-%d)"
echo
echo "| faces | writer | GCC | clang | clang / GCC | bound | met |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
while read -r faces writer; do
  gcc=$(instructions_a_throw "$gcc_dice" "$faces")
  clang=$(instructions_a_throw "$clang_dice" "$faces")
  awk -v faces="$faces" -v writer="$writer" -v gcc="$gcc" -v clang="$clang" -v bound="$(instruction_bound "$faces")" 'BEGIN {
    met = gcc <= bound && clang <= gcc * 1.05
    printf "| %s | %s | %.2f | %.2f | %.3f | %d, clang ≤ 1.05 | %s |\n", faces, writer, gcc, clang, clang / gcc,
      bound, met ? "yes" : "**no**"
  }'
done <<'DICE' | tee "$work/table"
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

# A row counts as met only with both counts made: a program that valgrind
# could not run would have none.
awk -F ' *[|] *' '/^[|] [0-9]/ {
    rows++
    if ($4 + 0 <= 0 || $5 + 0 <= 0) { print "bench/instructions.sh: valgrind counted nothing for -s " $2; failed = 1 }
    else if ($8 != "yes") missed++
  }
  END {
    if (missed) print "bench/instructions.sh: " missed " of " rows " rows miss their bound"
    exit failed || missed
  }' "$work/table" >&2
