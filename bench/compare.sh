#!/usr/bin/env bash
# Times the runs of dice that the sweep of every width leaves out (the
# widest die at fewer throws, a billion throws, the start-up) beside the
# tools a user would otherwise reach for, measures its peak memory, checks
# the output of its longest runs, and prints Markdown tables of medians,
# ratios and peak memory.
#
#   bench/compare.sh [path/to/dice] [rounds]
#
# Each round runs the two commands of a case one after the other with
# hyperfine, so that both see the same state of a shared machine; the
# medians are taken over all rounds, but a billion throws get one round
# (shuf takes most of a minute a run). The last memory row runs ten
# billion throws (about a minute, 6 GB of memory). Needs hyperfine, shuf
# (coreutils), GNU time (/usr/bin/time), python3, and output_check beside
# dice (cmake --build build --target output_check).
set -euo pipefail

dice=$(realpath "${1:-build/dice}")
rounds=${2:-10}
check=$(dirname "$dice")/output_check
huge=9223372036854775807
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine shuf /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench/compare.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$check" ] ||
  { echo "bench/compare.sh: $check is missing: cmake --build $(dirname "$dice") --target output_check" >&2; exit 1; }

. "$(dirname "$0")/timing.sh"

# The median seconds of each command over all rounds, one per line.
medians() { times_of "$@" | cut -d' ' -f1; }

# Prints one table row comparing dice with another command: the medians,
# their ratio, and dice's slowest run, in seconds from a second up.
compare() {
  local name=$1 target=$2 ours=$3 theirs=$4
  mapfile -t t < <(times_of "$ours" "$theirs")
  mapfile -t f < <(python3 -c "import sys; (a, slowest), b = map(float, sys.argv[1].split()), float(sys.argv[2].split()[0]); \
shown = lambda t: f'{t:.2f} s' if t >= 1 else f'{t*1e3:.1f} ms'; \
print(shown(a)); print(shown(b)); print(f'{a/b:.3f}'); print(shown(slowest))" "${t[0]}" "${t[1]}")
  row "$name" "${f[0]}" "${f[1]}" "${f[2]}" "$target" "${f[3]}"
}

# Compares dice -s faces -t throws with shuf drawing as many values.
compare_shuf() {
  local faces=$1 throws=$2 target=$3
  compare "\`-s $faces -t $throws\` vs \`shuf -r -i 1-$faces -n $throws\`" "$target" \
    "$dice -s $faces -t $throws" "shuf -r -i 1-$faces -n $throws"
}

# Prints a row comparing the cost a throw of dice -s faces at many throws
# with its cost at fewer: a ratio near 1 shows no knee as the list grows.
compare_per_throw() {
  local faces=$1 many=$2 few=$3 target=$4
  mapfile -t m < <(medians "$dice -s $faces -t $many" "$dice -s $faces -t $few")
  mapfile -t f < <(python3 -c "import sys; a, b, many, few = map(float, sys.argv[1:5]); \
print(f'{a/many*1e9:.2f} ns'); print(f'{b/few*1e9:.2f} ns'); print(f'{(a/many)/(b/few):.3f}')" \
    "${m[0]}" "${m[1]}" "$many" "$few")
  row "\`-s $faces\`, a throw at \`-t $many\` vs at \`-t $few\`" "${f[0]}" "${f[1]}" "${f[2]}" "$target" ""
}

# The bits a value of a die of faces takes in the list: its own up to 56,
# a whole word of 64 above.
bits() { python3 -c "import sys; b = (int(sys.argv[1]) - 1).bit_length(); print(b if b <= 56 else 64)" "$1"; }

# Prints a row of the peak memory of dice -s faces -t throws against
# bits / 8 bytes a throw + slack MiB, in MiB. The output is checked as it
# streams.
memory_row() {
  local faces=$1 throws=$2 slack=$3
  local width allowed kib checked
  width=$(bits "$faces")
  allowed=$(( (width * throws / 8 >> 10) + (slack << 10) ))
  checked=$( { /usr/bin/time -f '%M' -o "$work/peak" "$dice" -s "$faces" -t "$throws" | "$check"; } 2>&1)  || true
  kib=$(cat "$work/peak")
  echo "| \`dice -s $faces -t $throws\` | $width | $(mib "$kib") | $(mib "$allowed") | $( ((kib <= allowed)) && echo yes || echo NO) | $checked |"
}

# KiB in MiB, to a tenth.
mib() { awk -v kib="$1" 'BEGIN { printf "%.1f MiB", kib / 1024 }'; }

echo "dice: $dice; $(machine); $(date -u +%Y-%m-%d); $rounds rounds of 3 runs per command, one for 10^9 throws"
echo
echo "| case | dice | other | ratio | target | met | dice's slowest |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
compare_shuf "$huge" 3000000 "≤ 0.20"
rounds=1 compare_shuf 20 1000000000 ""
compare_per_throw "$huge" 10000000 1000000 "≤ 1.2"
compare "no arguments vs \`/bin/true\`" "≤ 2" "$dice" "/bin/true"

echo
echo "| run | bits a throw | peak resident memory | allowed | within | output |"
echo "| --- | --- | --- | --- | --- | --- |"
memory_row 20 1 4
memory_row 1 100000000 4
memory_row 2 100000000 4
memory_row 6 10000000 4
memory_row 20 10000000 4
memory_row 1000 10000000 4
memory_row 4294967296 10000000 4
memory_row "$huge" 3000000 4
memory_row "$huge" 10000000 4
memory_row 20 1000000000 64
memory_row 20 10000000000 64
