#!/usr/bin/env bash
# The cost of a throw at every width of die, from a coin to the widest: the
# instructions a throw of the whole process (valgrind's callgrind over 10^6
# throws, the same on every run of the same program), and the time of 10^7
# throws beside shuf -r drawing as many values (medians over alternating
# rounds, with dice's slowest run), as a Markdown table.
#
#   bench/width_sweep.sh [path/to/dice] [rounds]
#
# Needs valgrind, hyperfine, shuf (coreutils) and python3. Takes about
# ten minutes with 10 rounds, most of it shuf's.
set -euo pipefail

dice=$(realpath "${1:-build/dice}")
rounds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in valgrind hyperfine shuf python3; do
  command -v "$tool" >/dev/null || { echo "bench/width_sweep.sh: $tool is missing" >&2; exit 1; }
done
. "$(dirname "$0")/timing.sh"

# The project's bounds: every width within a tenth of shuf's time, the d20
# within a twentieth, and the instructions a throw of instruction_bound.
time_target() { if [ "$1" = 20 ]; then echo "≤ 0.05"; else echo "≤ 0.10"; fi; }

echo "dice: $dice; $(machine); $(date -u +%Y-%m-%d); $rounds rounds of 3 runs per command"
echo
echo "| faces | bits | instructions a throw | dice, -t 10^7 | slowest | shuf | ratio | target | met |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
for faces in 2 6 20 1000 10000 100000 1000000 10000000 100000000 1000000000 4294967296 \
  1000000000000 100000000000000 10000000000000000 100000000000000000 1000000000000000000 9223372036854775807; do
  bits=$(python3 -c "import sys; print((int(sys.argv[1]) - 1).bit_length())" "$faces")
  count=$(instructions_a_throw "$dice" "$faces")
  mapfile -t t < <(times_of "$dice -s $faces -t 10000000" "shuf -r -i 1-$faces -n 10000000")
  python3 - "$faces" "$bits" "$count" "${t[0]}" "${t[1]}" "$(time_target "$faces")" "$(instruction_bound "$faces")" <<'PY'
import sys
faces, bits, count, ours, theirs, target, most = sys.argv[1:]
median, slowest = map(float, ours.split())
other = float(theirs.split()[0])
ratio = median / other
met = float(count) <= float(most) and ratio <= float(target.split()[-1])
print(f"| {faces} | {bits} | {count} | {median*1e3:.1f} ms | {slowest*1e3:.1f} ms | {other*1e3:.1f} ms "
      f"| {ratio:.3f} | {target}, ≤ {most} | {'yes' if met else '**no**'} |")
PY
done
