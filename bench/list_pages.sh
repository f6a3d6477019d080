#!/usr/bin/env bash
# The time that dice builds take to fault in the pages of lists on both
# sides of the window of huge pages (4 MiB to 128 MiB), in alternating runs
# (GNU time, standard output to /dev/null), and whether the kernel stalled
# in compaction for them (compact_stall of /proc/vmstat, before and after
# each run), as a Markdown table:
#
#   bench/list_pages.sh [rounds] NAME=path/to/dice...
#
# NAME labels a build in the table: the program as it is, and builds of it
# changed to take its pages otherwise. Needs /usr/bin/time and python3;
# takes about a minute a build with 15 rounds, and 1 GB of memory.
set -euo pipefail

rounds=${1:-15}
shift
[ $# -gt 0 ] || { echo "usage: bench/list_pages.sh [rounds] NAME=path/to/dice..." >&2; exit 2; }
for tool in /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench/list_pages.sh: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/timing.sh"

stalls() { awk '$1 == "compact_stall" { print $2 }' /proc/vmstat; }

# Lists of 79 MB (within the window), 315 MB and 800 MB (above it).
lists=("-s 4294967296 -t 19750000" "-s 4294967296 -t 78750000" "-s 9223372036854775807 -t 100000000")
for _ in $(seq "$rounds"); do
  for list in "${lists[@]}"; do
    for build in "$@"; do
      before=$(stalls)
      # shellcheck disable=SC2086 # the list's options, word by word
      /usr/bin/time -f '%e %S' -o "$work/time" "${build#*=}" $list >/dev/null
      echo "$list|${build%%=*}|$(cat "$work/time")|$(($(stalls) - before))" >>"$work/runs"
    done
  done
done

echo "$(machine); $(date -u +%Y-%m-%d); $rounds rounds, a run of each build a round; $(free -m | awk '/^Mem:/ { printf "%d MiB of memory, %d MiB of it free", $2, $4 }')"
echo
echo "| list | build | median | slowest | system time, median | compaction stalls |"
echo "| --- | --- | --- | --- | --- | --- |"
python3 - "$work/runs" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    lst, build, times, stalls = line.rstrip("\n").split("|")
    elapsed, system = map(float, times.split())
    rows.setdefault((lst, build), []).append((elapsed, system, int(stalls)))
for (lst, build), runs in rows.items():
    elapsed = [r[0] for r in runs]
    print(f"| `dice {lst}` | {build} | {statistics.median(elapsed):.2f} s | {max(elapsed):.2f} s "
          f"| {statistics.median(r[1] for r in runs):.2f} s | {sum(r[2] for r in runs)} |")
PY
