#!/usr/bin/env bash
# Builds the command-line fuzzer with clang and runs it from the seed corpus
# for the given number of seconds (default 600):
#
#   fuzz/run.sh [seconds]
#
# New inputs it finds go to a scratch folder; an input that breaks an
# invariant is saved in build-fuzz/ and ends the run with a nonzero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDICE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target command_line_fuzzer --parallel "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build-fuzz/command_line_fuzzer "$scratch" fuzz/corpus -max_total_time="$seconds" \
  -artifact_prefix="$PWD/build-fuzz/" -print_final_stats=1
