# bash completion for dice: the options (their long forms after "--"), and
# nothing after -s or -t, where a number is due.
_dice() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $previous in
    -s | --s | -t | --t) return ;;
  esac
  case $current in
    --*) mapfile -t COMPREPLY < <(compgen -W '--s --t --help' -- "$current") ;;
    -* | '') mapfile -t COMPREPLY < <(compgen -W '-s -t -h' -- "$current") ;;
  esac
}
complete -F _dice dice
