#!/usr/bin/env bash
# Checks the completions of each shell: after "dice -" the options and the
# help request are offered, after "dice --" their long forms, after "-s " or
# "-t " (in either form) nothing, as a number is due.
#
#   completions/completions_test.sh [--installed | --home HOME]
#
# tests the completions of this folder, or, with --installed, those that
# the shells find where they look for installed ones, as for a user who has
# configured nothing (bash through bash-completion's loader), or, with
# --home, those that a user of that home finds, with the settings of its
# files (zsh's ~/.zshrc must turn its completion system on).
set -euo pipefail
# The candidates are sorted as bytes, whatever the locale of the tests.
export LC_ALL=C
cd "$(dirname "$0")"
installed=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
if [ -n "$installed" ]; then
  # No settings of where to look, and the home given, or one of no files.
  if [ "$installed" = --home ]; then
    export HOME=${2:?"usage: completions/completions_test.sh [--installed | --home HOME]"}
  else
    export HOME=$work/home
    mkdir "$HOME"
  fi
  unset XDG_DATA_DIRS XDG_DATA_HOME XDG_CONFIG_HOME BASH_COMPLETION_USER_DIR
fi

# Prints the candidates that bash offers for a command line, sorted.
bash_candidates() {
  bash -c 'if [ -n "$2" ]; then
      source /usr/share/bash-completion/bash_completion && _completion_loader dice
    else
      source ./dice.bash
    fi
    function=$(complete -p dice | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$function"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$1" "$installed" | sed '/^$/d' | sort
}

fish_candidates() {
  if [ -n "$installed" ]; then
    fish -c 'complete --do-complete=$argv[1]' "$1" | cut -f1 | sort
  else
    fish --no-config -c 'source ./dice.fish; complete --do-complete=$argv[1]' "$1" | cut -f1 | sort
  fi
}

# zsh completes only in its line editor: a zsh on a pseudo-terminal is given
# the line and a tab, a wrapper of compadd records what is offered, and a
# function that zsh calls when the completion is over writes a marker. For
# a home, the zsh reads its ~/.zshrc; else it reads no file, and the
# completion system is turned on for it, with this folder first on its path
# unless the installed completions are tested.
zsh_candidates() {
  rm -f "$work/zsh" "$work/zsh-done"
  zsh -f -c '
    zmodload zsh/zpty
    if [[ $3 == --home ]]; then
      zpty z zsh -i
      zpty -w z "PROMPT=\"\""
    else
      zpty z zsh -f -i
      [[ $3 == --installed ]] && here= || here="fpath=($PWD \$fpath);"
      zpty -w z "PROMPT=\"\"; $here autoload -Uz compinit; compinit -u -D"
    fi
    zpty -w z "compadd() { local -a words; builtin compadd -O words \"\$@\"; print -rl -- \$words >>$1; builtin compadd \"\$@\" }"
    zpty -w z "completed() { print done >$1-done }; comppostfuncs=(completed)"
    zpty -n -w z "$2"$'"'"'\t'"'"'
    for i in {1..200}; do [[ -f $1-done ]] && break; sleep 0.1; done
    zpty -d z' zsh "$work/zsh" "$1" "$installed"
  [[ -f $work/zsh-done ]] || echo "zsh did not finish completing \"$1\"" >&2
  [[ -f $work/zsh ]] && sed '/^$/d' "$work/zsh" | sort -u
  return 0
}

check() {
  local shell=$1 line=$2 expected=$3 got
  got=$("${shell}_candidates" "$line" | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$expected" ]]; then
    echo "$shell, \"$line\": offered [$got], expected [$expected]" >&2
    failures=$((failures + 1))
  fi
}

for shell in bash fish zsh; do
  command -v "$shell" >/dev/null || { echo "$shell is not installed" >&2; exit 1; }
done
if [ -n "$installed" ] && [ ! -e /usr/share/bash-completion/bash_completion ]; then
  echo "bash-completion is not installed" >&2
  exit 1
fi
# shell | command line | what it must offer, sorted
cases=(
  'bash|dice -|-h -s -t'
  'bash|dice --|--help --s --t'
  'bash|dice -s |'
  'bash|dice --s |'
  'bash|dice -s 6 -t |'
  'bash|dice -s 6 --t |'
  'fish|dice -|--help --s --t -h -s -t'
  'fish|dice --|--help --s --t'
  'fish|dice -s |'
  'fish|dice --s |'
  'fish|dice -s 6 --t |'
  'zsh|dice -|--help --s --t -h -help -s -t'
  'zsh|dice --|--help --s --t'
  'zsh|dice -s |'
  'zsh|dice --s |'
  'zsh|dice -s 6 --t |'
  'zsh|dice -s 6 -|--help --t -h -help -t'
)
for case in "${cases[@]}"; do
  IFS='|' read -r shell line expected <<<"$case"
  check "$shell" "$line" "$expected"
done
((failures == 0)) && echo "bash, fish and zsh complete dice as they should${installed:+, from where they look${2:+ for $2}}"
exit $((failures != 0))
