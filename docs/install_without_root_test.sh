#!/usr/bin/env bash
# Runs the README's install without root as a user pastes it, from a
# project folder whose build is the one given, in a home of its own that
# /etc/skel furnishes, as for a new user:
#
#   docs/install_without_root_test.sh <build folder>
#
# and fails unless the user then has what the README promises: dice on the
# path of that shell, its manual page for man, the completions in bash,
# zsh (through the lines the block appends to ~/.zshrc) and fish, and an
# uninstall that removes every file of the install. The build's own record
# of its last install is kept as it was.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
. "$source/cmake/install_records.sh"
for tool in man bash zsh fish; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

block=$(awk '$0 == "### Install without root" { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$source/README.md")
[ -n "$block" ] || { echo "no block under \"### Install without root\" in README.md" >&2; exit 1; }
home=$work/home
mkdir -p "$home" "$work/project"
[ ! -d /etc/skel ] || cp -a /etc/skel/. "$home"
ln -s "$build" "$work/project/build"

# As the user's shell: nothing of the tests' environment but the path.
as_user() { (cd "$work/project" && env -i HOME="$home" PATH="$PATH" LC_ALL=C.UTF-8 bash -c "$1"); }

failures=0
found=$(as_user "{ $block"$'\n'"} >\"$work/install.log\" 2>&1"$'\n''command -v dice && man -w dice') ||
  { cat "$work/install.log" >&2; echo "the block, or dice and its manual page after it, failed" >&2; failures=$((failures + 1)); }
expected="$home/.local/bin/dice
$home/.local/share/man/man1/dice.1.gz"
if [ "$found" != "$expected" ]; then
  echo "after the block, the shell found [$found], expected [$expected]" >&2
  failures=$((failures + 1))
fi

# In a new shell of the user's, with dice on the path, as at the next login.
PATH=$home/.local/bin:$PATH "$source/completions/completions_test.sh" --home "$home" || failures=$((failures + 1))

installed=$(cat "$build/install_manifest.txt")
as_user 'cmake --build build --target uninstall' >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log" >&2; failures=$((failures + 1)); }
for file in $installed; do
  [ ! -e "$file" ] || { echo "the uninstall left $file" >&2; failures=$((failures + 1)); }
done
((failures == 0)) && echo "the install without root gives dice, its manual page and completions, and is undone whole"
exit $((failures != 0))
