#!/usr/bin/env bash
# Runs dice as built for this machine (build/dice) and as built in each
# build folder given (for another machine, or linked statically: then under
# qemu-user, as the folder's dice-emulator says) with the clock pinned past
# 2038 (by the tests' clock library, as the folder's dice-pinned-clock
# says), on a set of runs that covers every kind of output: small and huge
# dice, long lists, the refusals, the usage text and every message. Fails
# unless standard output, standard error and the exit status are the same
# bytes for every build. A build whose clock cannot be pinned (a static
# program under a static qemu-user) is left out, and a line says so and
# why; a comparison that leaves out every build fails.
#
#   tools/compare_architectures.sh build-aarch64-linux-gnu build-static ...
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tools/compare_architectures.sh BUILD-FOLDER..." >&2; exit 2; }
for build in build "$@"; do
  [ -x "$build/dice" ] && [ -s "$build/dice-pinned-clock" ] || {
    echo "tools/compare_architectures.sh: no program at $build/dice, or no dice-pinned-clock beside it:" \
      "build it with its tests first" >&2
    exit 1
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=(
  ""
  "-s 6 -t 10"
  "-s 2 -t 100000"
  "-s 20 -t 300000"
  "-s 1 -t 1000"
  "-s 1000000 -t 1000"
  "-s 4294967296 -t 1000"
  "-s 4294967297 -t 1000"
  "-s 10000000000000000 -t 1000"
  "-s 9223372036854775807 -t 1000"
  "-s 0x10 -t 0b101"
  "-s 1_000 -t 010"
  "-t 0"
  "-t -5"
  "-s -9223372036854775808 -t 0"
  "-s 0 -t 1"
  "-s -7 -t 3"
  "-t 1000000000000000000"
  "-t 9223372036854775807"
  "-h"
  "--help=yes"
  "-x"
  "-s6"
  "---s 6"
  "-=6"
  "-t"
  "-s 0x"
  "-s 08"
  "-s 9223372036854775808"
  "-s 99999999999999999999x"
  "-t=3=4"
  $'-t \xff\x01\u00a0"'  # a value that is not valid UTF-8 (no space in it, so one word)
)

# Runs one machine's dice through all runs, each result in its own folder,
# at 2040-06-01 12:00:00 UTC.
pinned_second=2222164800
run_all() {
  local name=$1
  shift
  local i=0
  for run in "${runs[@]}"; do
    mkdir -p "$work/$name/$i"
    # shellcheck disable=SC2086 # the words of a run are split on purpose
    PINNED_CLOCK_SECOND=$pinned_second "$@" $run >"$work/$name/$i/out" 2>"$work/$name/$i/err" &&
      echo 0 >"$work/$name/$i/status" || echo $? >"$work/$name/$i/status"
    i=$((i + 1))
  done
}

# Runs a build's dice through all runs, its clock pinned, with the same
# argument 0 everywhere, for the usage text; false where its clock cannot
# be pinned, which it then puts in left_out.
declare -A left_out
run_build() {
  local name=$1 build=$2 into library emulator
  read -r into library <"$build/dice-pinned-clock"
  read -r -a emulator <"$build/dice-emulator" || true
  if [ "$into" = none ]; then
    left_out[$library]+=" $build"
    return 1
  elif [ "${#emulator[@]}" -eq 0 ]; then
    run_all "$name" env LD_PRELOAD="$library" bash -c 'exec -a dice "$0" "$@"' "$build/dice"
  elif [ "$into" = program ]; then
    # The library built for the program's machine, which its own loader
    # loads, and none of this machine's.
    run_all "$name" "${emulator[@]}" -U LD_PRELOAD -E LD_PRELOAD="$library" -0 dice "$build/dice"
  else
    # Into the emulator, and kept out of the program.
    run_all "$name" env LD_PRELOAD="$library" "${emulator[@]}" -U LD_PRELOAD -0 dice "$build/dice"
  fi
}

run_build native build || { echo "build/dice's clock cannot be pinned" >&2; exit 1; }
compared=()
for build in "$@"; do
  ! run_build "${build//\//_}" "$build" || compared+=("$build")
done
for reason in "${!left_out[@]}"; do
  echo "left out:${left_out[$reason]}: $reason"
done
[ "${#compared[@]}" -gt 0 ] || { echo "tools/compare_architectures.sh: no build compared" >&2; exit 1; }

failed=0
for build in "${compared[@]}"; do
  if diff -r "$work/native" "$work/${build//\//_}" >"$work/diff"; then
    echo "$build: the same bytes and statuses as build/dice in all ${#runs[@]} runs"
  else
    echo "$build differs from build/dice:" >&2
    head -n 40 "$work/diff" >&2
    failed=1
  fi
done
exit "$failed"
