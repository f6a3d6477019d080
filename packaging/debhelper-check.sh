#!/usr/bin/env bash
# Packages a source release as a distribution would: with a plain debian/
# folder of its own (debhelper 13, dh with the cmake build system, every
# hardening feature), written here in a scratch folder, as the project ships
# none. Fails unless that build passes the tests, optimises across files,
# and installs none of the project's own Debian files (its copyright file
# and changelog) beside the distribution's.
#
#   packaging/debhelper-check.sh dice-<version>.tar.gz
#
# Needs debhelper, dpkg-dev, build-essential (which dpkg-buildpackage
# requires of every build) and what the tests need.
set -euo pipefail
tarball=$(realpath "$1")
version=$(basename "$tarball" .tar.gz)
version=${version#dice-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$tarball" "$work/dice_$version.orig.tar.gz"
tar -C "$work" -xzf "$tarball"
cd "$work/dice-$version"
mkdir -p debian/source
echo "3.0 (quilt)" >debian/source/format
cat >debian/control <<'EOF'
Source: dice
Section: utils
Priority: optional
Maintainer: A Packager <packager@example.org>
Build-Depends: debhelper-compat (= 13), cmake, libgtest-dev, faketime, zsh, fish, bash-completion, man-db
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: dice
Architecture: any
Depends: ${shlibs:Depends}, ${misc:Depends}
Description: throw dice from the command line
 dice throws a die of any number of faces a given number of times and
 prints every value thrown and their sum.
EOF
printf '%s\n' '#!/usr/bin/make -f' 'export DEB_BUILD_MAINT_OPTIONS = hardening=+all' '%:' \
  '	dh $@ --buildsystem=cmake' >debian/rules
chmod +x debian/rules
cp packaging/copyright debian/copyright
cat >debian/changelog <<EOF
dice ($version-1) unstable; urgency=medium

  * The distribution's package.

 -- A Packager <packager@example.org>  $(date -R)
EOF

dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
grep -q 'Link-time optimisation: on' "$work/build.log" ||
  { echo "debhelper-check: the distribution's build does not optimise across files" >&2; exit 1; }
grep -E '^(100% tests passed|.*tests failed out of)' "$work/build.log"
contents=$(dpkg-deb -c "$work"/dice_"$version"-1_*.deb | awk '{ print $6 }')
echo "$contents"
for path in ./usr/share/lintian/ ./usr/share/doc/dice/changelog.gz; do
  if grep -qxF "$path" <<<"$contents"; then
    echo "debhelper-check: the upstream install put $path into the distribution's package" >&2
    exit 1
  fi
done
echo "debhelper-check: the distribution's build passes the tests, optimises across files and gets no Debian files from upstream"
