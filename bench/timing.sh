# The benchmarks' timing, sourced by them: commands timed in alternating
# rounds, so that each sees the same state of a shared machine.

# Prints, for each command given, its median and its slowest time in
# seconds over all of $rounds rounds (3 runs a command, after one warm-up),
# on a line each. Needs hyperfine, python3 and a scratch folder in $work.
times_of() {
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
    print(statistics.median(series), max(series))
PY
  rm -f "$work"/round-*.json
}

# Prints a table row: its first five cells, then whether the ratio (the
# fourth cell) meets the target (the fifth: "≤ 0.05", or empty for none),
# then the cells after them.
row() {
  python3 -c "import sys; cells = sys.argv[1:]; ratio, target = cells[3], cells[4]; \\
met = '' if not target else 'yes' if float(ratio) <= float(target.split()[-1]) else '**no**'; \\
print('| ' + ' | '.join(cells[:5] + [met] + cells[5:]) + ' |')" "$@"
}
