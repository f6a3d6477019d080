#!/usr/bin/env bash
# Makes the source release of the committed HEAD, dice-<version>.tar.gz in
# the project's folder: the tracked files under one folder dice-<version>/,
# no build output. The version is the one in CMakeLists.txt. Needs git.
#
#   tools/source_release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(dice VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "tools/source_release.sh: no version in CMakeLists.txt" >&2; exit 1; }
git archive --format=tar.gz --prefix="dice-$version/" -o "dice-$version.tar.gz" HEAD
echo "dice-$version.tar.gz"
