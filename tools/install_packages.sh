#!/usr/bin/env bash
# Installs the Debian packages that building and testing dice need and that
# this machine lacks, and any others named on the command line: directly as
# root, else through sudo.
#
#   tools/install_packages.sh [package...]
set -euo pipefail

# The compilers and build tools; GoogleTest; faketime, for the replay of a
# past second; zsh and fish, whose completions are tested with bash's.
packages=(cmake make g++ libgtest-dev faketime zsh fish "$@")

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "tools/install_packages.sh: not a Debian system; install these yourself: ${packages[*]}" >&2
  exit 1
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "tools/install_packages.sh: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
