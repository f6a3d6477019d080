#!/usr/bin/env bash
# Makes the source release of the committed HEAD, dice-<version>.tar.gz in
# the project's folder: the tracked files under one folder dice-<version>/,
# no build output, and one file written for the release, dice.spec, the
# RPM build recipe (from packaging/dice.spec.in, with the version and
# packaging/changelog's entries). The version is the one in CMakeLists.txt.
# Needs git.
#
#   tools/source_release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(dice VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "tools/source_release.sh: no version in CMakeLists.txt" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The changelog's entries in RPM's form:
#   * Mon Dec 21 2026 Name <address> - 1.0.0-1
#   - A change, its lines
#     folded under it.
rpm_changelog() {
  awk '/^dice \(/ { version = $2; gsub(/[()]/, "", version); changes = ""; next }
    /^  \* / { changes = changes "- " substr($0, 5) "\n"; next }
    /^    / { changes = changes "  " substr($0, 5) "\n"; next }
    /^ -- / {
      who = substr($0, 5); sub(/  [A-Z][a-z][a-z], .*/, "", who)
      split(substr($0, index($0, ">  ") + 3), date, /[ ,]+/)
      printf "* %s %s %s %s %s - %s-1\n%s\n", date[1], date[3], date[2], date[4], who, version, changes
    }' packaging/changelog
}
{ sed "s/@VERSION@/$version/" packaging/dice.spec.in; rpm_changelog; } | sed '$ { /^$/d }' >"$work/dice.spec"
git archive --format=tar.gz --prefix="dice-$version/" --add-file="$work/dice.spec" -o "dice-$version.tar.gz" HEAD
echo "dice-$version.tar.gz"
