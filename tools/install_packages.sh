#!/usr/bin/env bash
# Installs the Debian packages that dice needs and that this machine lacks:
#
#   tools/install_packages.sh build [package...]    what building needs
#   tools/install_packages.sh test [package...]     that, and what the tests need
#   tools/install_packages.sh release [package...]  what the source release needs
#
# and any other packages named (with clang, llvm too: see below). As root
# it installs them directly, else through sudo; with neither, it names the
# missing packages and the command to run as root, and fails.
set -euo pipefail
name=tools/install_packages.sh

# Building: cmake, make and a C++ compiler. Testing: GoogleTest; faketime,
# for the replay of a past second; zsh and fish, whose completions are
# tested with bash's, bash-completion, which loads an installed one, and
# man-db, whose man finds the manual page of an install in a home. The
# source release: git.
case ${1:-} in
  build) packages=(cmake make g++) ;;
  test) packages=(cmake make g++ libgtest-dev faketime zsh fish bash-completion man-db) ;;
  release) packages=(git) ;;
  *)
    echo "usage: $name build|test|release [package...]" >&2
    exit 2
    ;;
esac
shift
packages+=("$@")
# clang optimises across files only with LLVM's own archiver and ranlib,
# which come with llvm, a package that it merely recommends.
for package in "$@"; do
  [ "$package" != clang ] || packages+=(llvm)
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "$name: not a Debian system; install these yourself: ${packages[*]}" >&2
  exit 1
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$name: missing packages: ${missing[*]}; as root, run: apt-get update && apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
# apt's and dpkg's lines go to a log, shown only when the install fails.
log=$(mktemp "${TMPDIR:-/tmp}/install_packages.XXXXXX.log")
echo "$name: installing ${missing[*]}" >&2
if ! { "${as_root[@]}" apt-get update -qq &&
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "$name: the install failed; its log is $log" >&2
  exit 1
fi
rm -f "$log"
