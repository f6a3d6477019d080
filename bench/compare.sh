#!/usr/bin/env bash
# Times dice beside the tools a user would otherwise reach for, and prints a
# Markdown table of medians, ratios and peak memory.
#
#   bench/compare.sh [path/to/dice] [rounds]
#
# Each round runs the two commands of a case one after the other with
# hyperfine, so that both see the same state of a shared machine; the
# medians are taken over all rounds. Needs hyperfine, shuf (coreutils),
# GNU time (/usr/bin/time) and python3.
set -euo pipefail

dice=$(realpath "${1:-build/dice}")
rounds=${2:-10}
huge=9223372036854775807
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine shuf /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench/compare.sh: $tool is missing" >&2; exit 1; }
done

# Prints the median seconds of each command over all rounds, one per line.
medians() {
  for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --output=null \
      --export-json "$work/round-$round.json" "$@" >/dev/null 2>&1
  done
  python3 - "$work" "$#" <<'PY'
import glob, json, statistics, sys
work, count = sys.argv[1], int(sys.argv[2])
times = [[] for _ in range(count)]
for path in glob.glob(f"{work}/round-*.json"):
    for i, result in enumerate(json.load(open(path))["results"]):
        times[i].extend(result["times"])
for series in times:
    print(statistics.median(series))
PY
  rm -f "$work"/round-*.json
}

# Prints one table row comparing dice with another command.
compare() {
  local name=$1 target=$2 ours=$3 theirs=$4
  mapfile -t m < <(medians "$ours" "$theirs")
  python3 -c "import sys; a, b = map(float, sys.argv[1:3]); \
print(f'| {sys.argv[3]} | {a*1e3:.1f} ms | {b*1e3:.1f} ms | {a/b:.3f} | {sys.argv[4]} |')" \
    "${m[0]}" "${m[1]}" "$name" "$target"
}

# Peak resident memory in KiB of a run whose output goes to a file.
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out"
  cat "$work/peak"
}

echo "dice: $dice; $(nproc) cores; $(date -u +%Y-%m-%d); $rounds rounds of 3 runs per command"
echo
echo "| case | dice | other | ratio | target |"
echo "| --- | --- | --- | --- | --- |"
compare "\`-s 20 -t 10000000\` vs \`shuf -r -i 1-20 -n 10000000\`" "≤ 0.10" \
  "$dice -s 20 -t 10000000" "shuf -r -i 1-20 -n 10000000"
compare "\`-s $huge -t 3000000\` vs \`shuf -r -i 1-$huge -n 3000000\`" "≤ 0.20" \
  "$dice -s $huge -t 3000000" "shuf -r -i 1-$huge -n 3000000"
compare "no arguments vs \`/bin/true\`" "≤ 2" "$dice" "/bin/true"

echo
echo "| run | peak resident memory | allowed | checks |"
echo "| --- | --- | --- | --- |"
kib=$(peak_kib "$dice" -t 10000000)
echo "| \`dice -t 10000000\` | $kib KiB | $(( (8 * 10000000 >> 10) + 16 * 1024 )) KiB | |"
kib=$(peak_kib "$dice" -t 1000000000)
lines=$(wc -l <"$work/out")
values=$(sed -n 5p "$work/out" | tr -cd ' ' | wc -c)
echo "| \`dice -t 1000000000\` | $kib KiB | $(( (8 * 1000000000 >> 10) + 64 * 1024 )) KiB | $lines lines, $((values + 1)) values |"
