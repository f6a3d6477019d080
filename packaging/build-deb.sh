#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own programs, with the
# flags of dpkg-buildflags and every hardening feature on, runs the whole
# test suite on the program it ships, then checks the package with lintian
# and hardening-check. Any lintian tag, even a pedantic or an informational
# one, fails the build.
#
#   packaging/build-deb.sh [architecture]
#
# builds for this machine into build-package/, or for another Debian
# architecture (arm64, armhf, armel, i386, mips64el, mipsel, ppc64el,
# riscv64, s390x, powerpc: those with a toolchain file for their target in
# cmake/toolchains) with Debian's cross compiler (g++-<target>) into
# build-package-<architecture>/, whose tests run under qemu-user. The
# Maintainer field is DICE_PACKAGE_MAINTAINER from the environment, else the
# project's default. Needs what the tests need, and dpkg-dev, file, lintian
# and devscripts.
#
# The package is the same, byte for byte, whatever the folder, the umask,
# the time zone, the locale and the day of the build: its time stamps are
# the release's (the changelog's top entry), its modes are fixed, and the
# tools read and write in the C locale.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
export LC_ALL=C TZ=UTC
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export SOURCE_DATE_EPOCH

architecture=${1:-$(dpkg --print-architecture)}
build=build-package
cross=()
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  build=build-package-$architecture
  triple=$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_TYPE 2>/dev/null)
  cross=(-DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake")
fi

eval "$(DEB_HOST_ARCH=$architecture DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# Beyond Debian 12's defaults: stack clash protection; fortify level 3,
# which GCC 12 and glibc 2.36 support, and which also checks copies whose
# bounds are known only at run time (the copy into the message buffer); and
# on x86 the code is built for control-flow protection.
cppflags=${CPPFLAGS/_FORTIFY_SOURCE=2/_FORTIFY_SOURCE=3}
cxxflags="$CXXFLAGS -fstack-clash-protection"
case $architecture in
  amd64 | i386) cxxflags+=" -fcf-protection" ;;
esac

# A maintainer given before, and not now, does not linger in the cache.
if [ -n "${DICE_PACKAGE_MAINTAINER:-}" ]; then
  maintainer=(-DDICE_PACKAGE_MAINTAINER="$DICE_PACKAGE_MAINTAINER")
else
  maintainer=(-UDICE_PACKAGE_MAINTAINER)
fi

cmake -S . -B "$build" "${cross[@]}" "${maintainer[@]}" -DDICE_DEBIAN_PACKAGE=ON \
  -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE="$architecture" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$cxxflags $cppflags" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)"
rm -f "$build"/dice_*.deb
(cd "$build" && cpack -G DEB)
package=$(ls "$build"/dice_*_"$architecture".deb)

lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$package"
# hardening-check fails unless it finds a position-independent program,
# the stack protector, fortified functions, read-only relocations and
# immediate binding. Two things it cannot find here, and the build checks
# or explains instead:
# - Stack clash protection is on, but hardening-check knows only the
#   probing loop of frames of many pages, in x86 code, and reports
#   "unknown" for the program's, whose largest frame (main's, with the
#   message buffer) is under two pages and probed without a loop: on x86
#   the build looks for that probe itself, and its report says what the
#   build found in place of hardening-check's "unknown". hardening-check
#   disassembles the program for that check alone, with objdump, which is
#   given the target's own, as this machine's cannot read another's code.
# - Control-flow protection: hardening-check looks for x86's marking (IBT
#   and SHSTK) and, from Debian 13 on, for arm64's (BTI and PAC, its
#   "branch protection"). The code is built for it (x86's endbr64 at every
#   indirect branch target, arm64's bti and pac; Debian 13 builds arm64's
#   by default), but a program is marked only when every object linked
#   into it is, and the C library's start files (Scrt1.o, crti.o, crtn.o)
#   are on neither x86 release (libc6-dev 2.36 and 2.41: no dynamically
#   linked program gets it, a one-line C program included). So a check is
#   kept for the machine whose start files carry its marking (arm64 on
#   Debian 13), and left out elsewhere.
# Passes when every C start file that the build's compiler links into a
# program carries the marking given.
start_files_marked() {
  local compiler file
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  for file in Scrt1.o crti.o crtn.o; do
    readelf -n "$("$compiler" -print-file-name="$file")" | grep -qF "Properties: $1" || return 1
  done
}
left_out=()
case $architecture in
  amd64 | i386) start_files_marked 'x86 feature: IBT, SHSTK' || left_out+=(--nocfprotection) ;;
  *) left_out+=(--nocfprotection) ;;
esac
if grep -q -- --nobranchprotection "$(command -v hardening-check)"; then
  [ "$architecture" = arm64 ] && start_files_marked 'AArch64 feature: BTI, PAC' || left_out+=(--nobranchprotection)
fi
rm -rf "$build/unpacked" "$build/tools"
dpkg-deb -x "$package" "$build/unpacked"
program=$build/unpacked/usr/bin/dice
mkdir "$build/tools"
ln -s "$(command -v "${triple:-$(dpkg-architecture -q DEB_HOST_GNU_TYPE)}-objdump")" "$build/tools/objdump"
report=$(PATH="$build/tools:$PATH" hardening-check "${left_out[@]}" "$program") || { echo "$report"; exit 1; }
case $architecture in
  amd64 | i386)
    objdump -d "$program" | grep -A1 -E 'sub +\$0x1000,%[er]sp' | grep -qE 'or[lq]? +\$0x0,\(%[er]sp\)' ||
      { echo "packaging/build-deb.sh: no stack clash probe in the program" >&2; exit 1; }
    stack_clash="yes (found by packaging/build-deb.sh: hardening-check knows only the probing loop)"
    ;;
  *) stack_clash="built in, not checked (hardening-check knows x86 code only)" ;;
esac
sed "s|^ Stack clash protection: .*| Stack clash protection: $stack_clash|" <<<"$report"
echo "$package: tested, lintian clean, hardened"
