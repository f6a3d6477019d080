# What the benchmarks share, sourced by them: commands timed in alternating
# rounds, so that each sees the same state of a shared machine; the
# instructions a throw, and the project's bound for them; the machine.

# The processor and cores of this machine, for a table's heading.
machine() { echo "$(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"; }

# Prints the instructions a throw of the dice given, with -s faces -t
# 1000000, start-up included, as valgrind's callgrind counts them: the same
# on every run of the same program. Needs valgrind and a scratch folder in
# $work.
instructions_a_throw() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" -s "$2" -t 1000000 >/dev/null 2>"$work/callgrind"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind" | awk '{ printf "%.2f", $1 / 1000000 }'
}

# The project's bound of instructions a throw for a die of faces: 30 for the
# dice of up to 64 faces, 51 where its values have up to eight digits, 46
# for the die of 2^32 faces, 66 for the largest die, 70 for every other.
instruction_bound() {
  if [ "$1" -le 64 ]; then echo 30; elif [ "$1" -lt 100000000 ]; then echo 51
  elif [ "$1" = 4294967296 ]; then echo 46; elif [ "$1" = 9223372036854775807 ]; then echo 66; else echo 70; fi
}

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
