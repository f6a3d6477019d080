#!/usr/bin/env bash
# Follows every relative link of the Markdown documents given, pictures
# too: the file it names must exist, and a link to a heading (file.md#name,
# or #name in the same document) must find a heading of that name, as the
# document's viewer makes names of headings (lower case, punctuation
# dropped, spaces as hyphens). Links to other sites are not followed.
#
#   docs/links_test.sh DOCUMENT...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: docs/links_test.sh DOCUMENT..." >&2; exit 2; }

# The names of a document's headings, one a line.
anchors() {
  awk '/^ *```/ { inside = !inside; next }
    !inside && /^#+ / {
      name = tolower($0); sub(/^#+ +/, "", name)
      gsub(/[^a-z0-9 _-]/, "", name); gsub(/ /, "-", name)
      print name
    }' "$1"
}

# Every link target of a document outside its code, one a line.
targets() {
  awk '/^ *```/ { inside = !inside; next }
    !inside {
      line = $0
      while (match(line, /\]\([^)]+\)/)) {
        print substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

failures=0 links=0
for document in "$@"; do
  folder=$(dirname "$document")
  while IFS= read -r target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
    esac
    links=$((links + 1))
    path=${target%%#*}
    anchor=
    [[ $target == *'#'* ]] && anchor=${target#*#}
    file=$document
    [ -z "$path" ] || file=$folder/$path
    if [ ! -e "$file" ]; then
      echo "$document: $target: no file $file" >&2
      failures=$((failures + 1))
    elif [ -n "$anchor" ] && ! grep -qxF "$anchor" <<<"$(anchors "$file")"; then
      echo "$document: $target: no heading #$anchor in $file" >&2
      failures=$((failures + 1))
    fi
  done < <(targets "$document")
done
((failures == 0)) && echo "all $links links of $# documents lead where they say"
exit $((failures != 0))
