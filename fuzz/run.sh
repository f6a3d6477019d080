#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each from its seed corpus for the
# given number of seconds (default 600): the command line's (fuzz/corpus),
# then the kernel texts' (fuzz/kernel_corpus):
#
#   fuzz/run.sh [seconds]
#
# New inputs they find go to a scratch folder; an input that breaks an
# invariant is saved in build-fuzz/ and ends the run with a nonzero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDICE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target command_line_fuzzer kernel_text_fuzzer --parallel "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for fuzzer in command_line_fuzzer:corpus kernel_text_fuzzer:kernel_corpus; do
  mkdir "$scratch/${fuzzer%%:*}"
  "build-fuzz/${fuzzer%%:*}" "$scratch/${fuzzer%%:*}" "fuzz/${fuzzer#*:}" -max_total_time="$seconds" \
    -artifact_prefix="$PWD/build-fuzz/${fuzzer%%:*}-" -print_final_stats=1
done
