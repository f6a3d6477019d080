# Sourced by the tests that install from a build and uninstall again: keeps
# the build's own record of its last install (the files and the folders it
# made, which the uninstall reads) in the scratch folder $work, and puts it
# back when the test ends, when $work is removed.
#
#   build=... work=$(mktemp -d); . cmake/install_records.sh
records=(install_manifest.txt install_directories.txt)
for record in "${records[@]}"; do
  [ ! -e "$build/$record" ] || cp -p "$build/$record" "$work/"
done
restore_install_records() {
  for record in "${records[@]}"; do
    rm -f "$build/$record"
    [ ! -e "$work/$record" ] || cp -p "$work/$record" "$build/"
  done
  rm -rf "$work"
}
trap restore_install_records EXIT
