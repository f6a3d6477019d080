#!/usr/bin/env bash
# Runs the examples of the documents and compares what they print with what
# the documents show, so that neither can change without the other:
#
#   docs/examples_test.sh [--emulator 'WORDS' --pinned-clock 'HOW'] [--no-clock-tools] PROGRAM DOCUMENT...
#
# An example is a line "$ COMMAND" in a fenced block of a Markdown document
# (or between .EX and .EE in the manual page's source), and the lines that
# continue it (after a line that ends in "\" or "|"), followed by the
# lines it prints, standard output and standard error together as a
# terminal shows them, up to the next "$ " line or the end of the block.
# Each runs in bash, in a scratch folder, with PROGRAM first on the path as
# dice (through the emulator's words, for a program of another machine or
# a static one). Its output must be the lines shown, with two exceptions
# where the clock is not pinned. A list line's values are the run's own:
# the list must hold as many values as shown, each a face of the die four
# lines above, and the line after it must be their sum, in the run and in
# the document alike. And the numbers of an output made from the throws
# (one that changes with the second the run starts in, as the example run
# at two pinned seconds shows) are the run's own: the lines must be the
# same once each number is taken as any number. An example shown without
# output must end with status 0. The clock of a program under the emulator
# is pinned as the build says (HOW, from its dice-pinned-clock). With
# --no-clock-tools (a sanitized program, into which no clock tool can be
# preloaded), or where the build can pin no clock, the examples that run
# faketime, or whose output is made from the throws, are skipped, and the
# last line says why.
set -euo pipefail
emulator=
pinned_into= pinned_detail=
unpinned=
while [ $# -gt 0 ]; do
  case $1 in
    --emulator) emulator=$2; shift 2 ;;
    --pinned-clock) read -r pinned_into pinned_detail <<<"$2"; shift 2 ;;
    --no-clock-tools) unpinned="clock tools cannot be preloaded into a sanitized program"; shift ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || {
  echo "usage: docs/examples_test.sh [--emulator 'WORDS' --pinned-clock 'HOW'] [--no-clock-tools] PROGRAM DOCUMENT..." >&2
  exit 2
}
[ "$pinned_into" != none ] || unpinned=$pinned_detail
program=$(realpath "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dice on the path, named as typed, so that the usage text says "dice".
mkdir "$work/bin" "$work/examples" "$work/run"
if [ -n "$emulator" ]; then
  # The emulator keeps a clock tool's library, built for this machine, out
  # of the program, and gives it the argument 0 typed. libfaketime cannot
  # pin the clock of a program under it (qemu-user may be static, and the
  # library is this machine's), so faketime's command line here puts its
  # second in PINNED_CLOCK_SECOND, for the build's own clock library.
  case $pinned_into in
    program) pin='[ -z "${PINNED_CLOCK_SECOND:-}" ] || set -- -E "LD_PRELOAD=$library" "$@"' ;;
    emulator) pin='[ -z "${PINNED_CLOCK_SECOND:-}" ] || export LD_PRELOAD="$library"' ;;
    *) pin= ;;
  esac
  printf '#!/bin/sh\nlibrary=%q\nset -- -0 dice %q "$@"\n%s\nexec %s -U LD_PRELOAD "$@"\n' \
    "$pinned_detail" "$program" "$pin" "$emulator" >"$work/bin/dice"
  cat >"$work/bin/faketime" <<'EOF'
#!/bin/sh
[ "$#" -ge 3 ] && [ "$1" = -f ] || { echo "faketime: only -f TIME COMMAND... here" >&2; exit 2; }
PINNED_CLOCK_SECOND=$(date -d "$2" +%s) || exit
export PINNED_CLOCK_SECOND
shift 2
exec "$@"
EOF
  chmod +x "$work/bin/dice" "$work/bin/faketime"
else
  ln -s "$program" "$work/bin/dice"
  # faketime, with the same command line, through its library alone: what
  # an earlier run of the faketime command left in /dev/shm cannot fail
  # them.
  ln -s "$(realpath "$(dirname "$0")/../tools/preload_faketime.sh")" "$work/bin/faketime"
fi

# Splits the documents into examples: N.command, N.shown and N.where.
for document in "$@"; do
  case $document in
    *.md) format=markdown ;;
    *) format=roff ;;
  esac
  awk -v format="$format" -v document="$document" -v out="$work/examples" '
    function close_example() { if (n) { close(out "/" n ".command"); close(out "/" n ".shown") } }
    function roff(text) {
      gsub(/\\-/, "-", text); gsub(/\\\(aq/, "\047", text); gsub(/\\\(dq/, "\"", text)
      gsub(/\\&/, "", text); gsub(/\\e/, "\\", text)
      return text
    }
    BEGIN { n = 0; while ((getline line < (out "/count")) > 0) n = line; inside = 0; continued = 0 }
    format == "markdown" && /^ *```/ {
      if (!inside) { inside = 1; match($0, /^ */); indent = RLENGTH; example = 0 } else { inside = 0; example = 0 }
      next
    }
    format == "roff" && /^\.EX/ { inside = 1; indent = 0; example = 0; next }
    format == "roff" && /^\.EE/ { inside = 0; example = 0; next }
    inside {
      line = substr($0, indent + 1)
      if (format == "roff") line = roff(line)
      if (continued) {
        printf "%s\n", line > (out "/" n ".command")
        continued = line ~ /[\\|]$/
      } else if (line ~ /^\$ /) {
        close_example(); n++; example = 1
        printf "%s\n", substr(line, 3) > (out "/" n ".command")
        continued = line ~ /[\\|]$/
        printf "" > (out "/" n ".shown")
        printf "%s:%d", document, FNR > (out "/" n ".where")
        close(out "/" n ".where")
      } else if (example) {
        printf "%s\n", line >> (out "/" n ".shown")
      }
    }
    END { close_example(); print n > (out "/count") }' "$document"
done

# Whether the lines of a run (or of the document) with a list line in place
# of another's are a run of the same die and count: the other lines the
# same, each list line as long as the other, its values faces of the die,
# and the next line their sum.
same_kind_of_run() {
  awk 'NR == FNR { shown[FNR] = $0; shownCount = FNR; next }
    { run[FNR] = $0; runCount = FNR }
    function values(line, into) { gsub(/^\[|\]$/, "", line); return line == "" ? 0 : split(line, into, " ") }
    function fits(line, faces, sum,   count, i, v, total) {
      count = values(line, v); total = 0
      for (i = 1; i <= count; i++) {
        if (v[i] !~ /^[0-9]+$/ || v[i] + 0 < 1 || v[i] + 0 > faces + 0) return 0
        total += v[i]
      }
      return total == sum + 0
    }
    END {
      if (shownCount != runCount) exit 1
      for (i = 1; i <= runCount; i++) {
        if (shown[i] ~ /^\[.*\]$/ && i > 4 && i < runCount) {
          a[0] = ""; b[0] = ""
          if (values(shown[i], a) != values(run[i], b)) exit 1
          if (!fits(shown[i], shown[i - 4], shown[i + 1]) || !fits(run[i], run[i - 4], run[i + 1])) exit 1
          i++
        } else if (shown[i] != run[i]) exit 1
      }
    }' "$1" "$2"
}

# The output of an example run with the clock pinned at a second.
pinned_run() {
  (cd "$work/run" && PATH="$work/bin:$PATH" TZ=UTC timeout 120 env -u LD_PRELOAD -u FAKETIME -u FAKETIME_SHARED -u PINNED_CLOCK_SECOND \
    faketime -f "$2" bash -c "$1") 2>&1
}

# Whether an example's output is made from the throws: whether it changes
# with the second the run starts in.
made_from_throws() {
  [ "$(pinned_run "$1" '2001-01-01 00:00:00')" != "$(pinned_run "$1" '2001-01-01 00:00:01')" ]
}

# Whether two outputs are the same lines once each number stands for any.
same_but_numbers() { cmp -s <(sed -E 's/[0-9]+/0/g' "$1") <(sed -E 's/[0-9]+/0/g' "$2"); }

count=$(cat "$work/examples/count")
failures=0 skipped=0
for ((i = 1; i <= count; i++)); do
  command=$(cat "$work/examples/$i.command")
  where=$(cat "$work/examples/$i.where")
  if [[ $command == *faketime* && -n $unpinned ]]; then
    skipped=$((skipped + 1))
    continue
  fi
  status=0
  # As a user's shell runs it: without a clock tool that the tests may be
  # run under (a build under a shifted clock preloads one).
  (cd "$work/run" && PATH="$work/bin:$PATH" timeout 120 env -u LD_PRELOAD -u FAKETIME -u FAKETIME_SHARED -u PINNED_CLOCK_SECOND \
    bash -c "$command") >"$work/output" 2>&1 || status=$?
  if [ ! -s "$work/examples/$i.shown" ]; then
    [ "$status" -eq 0 ] && continue
    echo "$where: \$ $command ended with status $status" >&2
  elif cmp -s "$work/examples/$i.shown" "$work/output"; then
    continue
  elif [[ $command != *faketime* ]] && same_kind_of_run "$work/examples/$i.shown" "$work/output"; then
    continue
  elif [[ $command != *faketime* ]] && ! grep -qx '\[.*\]' "$work/examples/$i.shown" &&
    same_but_numbers "$work/examples/$i.shown" "$work/output"; then
    [ -z "$unpinned" ] || { skipped=$((skipped + 1)) && continue; }
    made_from_throws "$command" && continue
    echo "$where: \$ $command printed other numbers, though its output is not made from the throws:" >&2
    diff "$work/examples/$i.shown" "$work/output" >&2 || true
  else
    echo "$where: \$ $command printed:" >&2
    diff "$work/examples/$i.shown" "$work/output" >&2 || true
  fi
  failures=$((failures + 1))
done
[ "$count" -gt 0 ] || { echo "no examples found in $*" >&2; exit 1; }
note=
[ "$skipped" -eq 0 ] || note=", $skipped under faketime or made from the throws skipped: $unpinned"
echo "$((count - failures - skipped)) of $count examples print what the documents show$note"
exit $((failures != 0))
