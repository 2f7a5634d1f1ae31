# Bash completion for navstamp and vellumfix, installed under both names: the options
# (--help and --version as the first word only), the language codes after -lang and
# directories after -path (or -dir), files after -toc.

_helptools() {
  local cur prev words cword options program=${1##*/}
  _init_completion || return
  # The programs take their options in any case.
  case ${prev,,} in
    -path | -dir)
      _filedir -d
      return
      ;;
    -lang)
      [ "$program" = navstamp ] || return
      mapfile -t COMPREPLY < <(compgen -W 'ENU FRA ITA DEU ESN KOR JPN PTB' -- "${cur^^}")
      return
      ;;
    -toc)
      [ "$program" = navstamp ] && _filedir
      return
      ;;
    -date | -year | -select)
      return
      ;;
  esac
  if [ "$program" = navstamp ]; then
    options='-path -dir -lang -y -restamp -check -strict -toc -select'
  else
    options='-path -dir -date -year -y -strict -once'
  fi
  # --help and --version work only as the one word of the command line.
  [ "$cword" -eq 1 ] && options+=' --help --version'
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _helptools navstamp vellumfix
