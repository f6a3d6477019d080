# bash completion for dice: the options, and nothing after -s or -t, where a
# number is due.
_dice() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $previous in
    -s | --s | -t | --t) return ;;
  esac
  if [[ -z $current || $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-s -t -h' -- "$current")
  fi
}
complete -F _dice dice
