#!/usr/bin/env bash
# Fails unless every figure that a document quotes is in the document that
# is its source, so that a figure is measured in one place and a quote of
# it cannot go stale unseen:
#
#   docs/figures_test.sh DOCUMENT SOURCE
#
# A figure is a number with a unit of time or size (ns, ms, s, KiB, MiB,
# GiB, KB, MB, GB), outside the document's blocks of code.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: docs/figures_test.sh DOCUMENT SOURCE" >&2; exit 2; }
document=$1 source=$2
units='(ns|ms|s|KiB|MiB|GiB|KB|MB|GB)'

# A document outside its blocks of code.
prose() { awk '/^ *```/ { inside = !inside; next } !inside' "$1"; }

# The figures of a document, one a line.
figures() {
  prose "$1" | grep -oE "(^|[^0-9.^])[0-9]+(\.[0-9]+)? $units([^A-Za-z0-9]|$)" |
    sed -E "s/^[^0-9]*//; s/^([0-9.]+ [A-Za-z]+).*/\1/" || true
}

# Read whole, so that no search stops its writer halfway.
source_prose=$(prose "$source")

failures=0 count=0
while IFS= read -r figure; do
  count=$((count + 1))
  pattern="(^|[^0-9.])${figure//./\\.}([^A-Za-z0-9]|$)"
  if ! grep -qE "$pattern" <<<"$source_prose"; then
    echo "$document quotes $figure, which $source does not give" >&2
    failures=$((failures + 1))
  fi
done < <(figures "$document")
((count > 0)) || { echo "no figures found in $document" >&2; exit 1; }
((failures == 0)) && echo "all $count figures of $document are in $source"
exit $((failures != 0))
