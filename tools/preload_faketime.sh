#!/usr/bin/env bash
# Runs a command with its clock set, as the faketime command does and with
# its command line, by preloading libfaketime itself:
#
#   tools/preload_faketime.sh -f 'YYYY-MM-DD hh:mm:ss' COMMAND [ARGUMENT...]
#   tools/preload_faketime.sh DATE COMMAND [ARGUMENT...]
#
# With -f the time is the library's own: a second of the time zone in TZ,
# at which the clock stands still. Otherwise it is anything that date -d
# reads (@1700000000, +1days), from which the clock runs on: an offset from
# the real clock, the same in every process. The faketime command makes a
# semaphore and shared memory named by its own process id in /dev/shm, and
# fails where a run that was killed left a pair with that id; the library
# passes over such a pair.
#
# The library's path holds $LIB, which the dynamic loader expands to the
# machine's library folder (lib/x86_64-linux-gnu on Debian, lib64 on
# Fedora): where faketime looks for it.
set -euo pipefail
[ $# -ge 2 ] && { [ "$1" != -f ] || [ $# -ge 3 ]; } ||
  { echo "usage: tools/preload_faketime.sh [-f] TIME COMMAND [ARGUMENT...]" >&2; exit 2; }
if [ "$1" = -f ]; then
  time=$2
  shift 2
else
  offset=$(($(date -d "$1" +%s) - $(date +%s)))
  time=$(printf '%+d' "$offset")
  shift
fi
export LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1' FAKETIME=$time
unset FAKETIME_SHARED
# The library makes a pair of its own in the first process it is loaded
# into, for that process's children, and removes it when that process
# exits. A process that ends by exec, or without exit's handlers (qemu-user
# ends so), would leave it: a shell that does neither runs the command and
# waits for it. Its status is the command's (128 + the signal's number for
# one that a signal ended).
exec bash -c '"$@"; exit "$?"' bash "$@"
