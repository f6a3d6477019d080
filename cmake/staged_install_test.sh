#!/usr/bin/env bash
# Checks a staged install of a build and its uninstall, as packagers and
# people by hand make them: into a staging folder that does not exist yet,
# which must end, put in place the files it lists (the program, its manual,
# the three shells' completions and the licence), and be undone whole, the
# staging folder included; into one that exists, where every folder that
# was there before stays; and a plain install, whose uninstall leaves a
# folder that a package of the system owns.
#
#   cmake/staged_install_test.sh <build folder>
#
# The build's own record of its last install is kept as it was.
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
. "$(dirname "$0")/install_records.sh"

failures=0

# Installs into stage (with DESTDIR, or under prefix, an absolute one, as
# a plain install) and uninstalls, expecting the files of the install's
# list in between, and after, only the folders named in left.
check() {
  local stage=$1 left=$2 prefix=${3:-/usr/local} destdir=$1
  [ "$prefix" = /usr/local ] || destdir=
  if ! DESTDIR=$destdir timeout 60 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    echo "the install into $stage failed or did not end:" >&2
    cat "$work/install.log" >&2
    failures=$((failures + 1))
    return
  fi
  local listed installed
  listed=$(sed "s|^|$destdir|" "$build/install_manifest.txt" | sort)
  installed=$(find "$stage" -type f | sort)
  if [ "$installed" != "$listed" ] || [ "$(wc -l <<<"$listed")" -lt 6 ] ||
    ! grep -q '/bin/dice$' <<<"$listed" || ! grep -q '/man1/dice\.1\.gz$' <<<"$listed" ||
    ! grep -q '/completions/dice$' <<<"$listed" || ! grep -q '/_dice$' <<<"$listed" ||
    ! grep -q '/dice\.fish$' <<<"$listed"; then
    echo "installed into $stage: $installed; listed: $listed" >&2
    failures=$((failures + 1))
  fi
  DESTDIR=$destdir cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log" >&2; failures=$((failures + 1)); }
  local remaining
  remaining=$(cd "$work" && find stages -mindepth 1 2>/dev/null | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$remaining" != "$left" ]; then
    echo "after the uninstall from $stage, left: [$remaining], expected [$left]" >&2
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/stages"
check "$work/stages/new/stage" ""
mkdir -p "$work/stages/old/usr/local/share/man"
check "$work/stages/old" "stages/old stages/old/usr stages/old/usr/local stages/old/usr/local/share \
stages/old/usr/local/share/man"
rm -rf "$work/stages/old"

# A folder that the install made, and that a package of the system took as
# its own before the uninstall (fish's vendor folder, when fish is installed
# after dice), stays: here the package database is a fake, which owns it.
# A plain install goes where the build says: not for a build that puts the
# completions in absolute folders (a distribution's), outside any prefix.
absolute=$(sed -n 's/^DICE_\(ZSH\|FISH\)_COMPLETIONS_DIR:[A-Z]*=\(\/.*\)$/\2/p' "$build/CMakeCache.txt" | tr '\n' ' ')
if [ -n "$absolute" ]; then
  echo "no plain install: this build puts completions in ${absolute% }, outside any prefix"
else
  mkdir "$work/packages"
  owned=$work/stages/plain/share/fish/vendor_completions.d
  printf '#!/bin/sh\n[ "$1" = -S ] && [ "$2" = %q ] && echo "fish-common: $2" && exit 0\nexit 1\n' "$owned" \
    >"$work/packages/dpkg-query"
  printf '#!/bin/sh\nexit 1\n' >"$work/packages/rpm"
  chmod +x "$work/packages/dpkg-query" "$work/packages/rpm"
  PATH=$work/packages:$PATH check "$work/stages/plain" "stages/plain stages/plain/share stages/plain/share/fish \
stages/plain/share/fish/vendor_completions.d" "$work/stages/plain"
  grep -q "Keeping: $owned/, which the package fish-common owns" "$work/uninstall.log" ||
    { echo "the uninstall did not say why it kept $owned" >&2; failures=$((failures + 1)); }
fi
((failures == 0)) && echo "a staged install ends, puts its files in place, and its uninstall leaves what was there"
exit $((failures != 0))
