# bash completion for quillstream-cli: global options before the command, the commands, each
# command's own options, interfaces from /sys/class/net, files and folders where they are asked.

_quillstream_cli() {
  local cur prev words cword
  _init_completion -n = || return

  local globals="--simulate --interface --data-dir --capture --capture-keys --json --yes --no
    --scan-period --help --version"
  local commands="scan monitor report set-network verify add rename delete key doctor profile
    history"

  case $prev in
    --interface)
      COMPREPLY=($(compgen -W "$(command ls /sys/class/net 2>/dev/null)" -- "$cur"))
      return ;;
    --data-dir)
      _filedir -d
      return ;;
    --capture | -o | --output)
      _filedir
      return ;;
    --scan-period | --cycles | --since | --until | --metrics)
      return ;;
  esac
  if [[ $cur == --simulate=* ]]; then
    cur=${cur#--simulate=}
    _filedir json
    return
  fi

  local i command=""
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --interface | --data-dir | --capture | --scan-period) ((i++)) ;;
      -*) ;;
      *) command=${words[i]}; break ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$globals" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi
  case $command in
    monitor)
      COMPREPLY=($(compgen -W "--cycles --history --metrics --metrics-any-address --yield --help" -- "$cur")) ;;
    history) COMPREPLY=($(compgen -W "--since --until --csv --summary --help" -- "$cur")) ;;
    report) COMPREPLY=($(compgen -W "--output --help" -- "$cur")) ;;
    profile)
      COMPREPLY=($(compgen -W "--output --defaults --product-name --notice --web-address
        --vendor-name --vendor-prefix --diagnostics-level --scan-period --autoscan
        --twelve-hour-clock --quality-style --icon-size --text-colour --rate-column
        --quality-column --help" -- "$cur")) ;;
    set-network) COMPREPLY=($(compgen -W "--all --public --help" -- "$cur")) ;;
    *) [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
  esac
} && complete -F _quillstream_cli quillstream-cli
