#!/usr/bin/env bash
# bash completion of quillstream-cli: what a Tab offers after each kind of word, as bash-completion
# calls the function. Usage: completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1091
source "$source_dir/completions/quillstream-cli.bash" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/folder" && touch "$work/network.json" "$work/other.txt"
cd "$work" || exit 1

status=0
# complete LINE: the candidates offered for the last word of LINE, sorted, on one line.
complete_line() {
  read -r -a COMP_WORDS <<< "$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMPREPLY=()
  _quillstream_cli quillstream-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}
expect() {
  local got
  got=$(complete_line "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL: '$1' offers '$got', expected '$2'"
    status=1
  fi
}

expect "quillstream-cli " "add delete doctor history key monitor profile rename report scan set-network verify"
expect "quillstream-cli s" "scan set-network"
expect "quillstream-cli --sc" "--scan-period"
expect "quillstream-cli --ca" "--capture --capture-keys"
expect "quillstream-cli --json --interface lo " "add delete doctor history key monitor profile rename report scan set-network verify"
expect "quillstream-cli --interface l" "lo"
expect "quillstream-cli --data-dir " "folder"
expect "quillstream-cli --simulate=" "folder network.json"
expect "quillstream-cli --simulate monitor --" "--cycles --help --history --metrics --metrics-any-address --yield"
expect "quillstream-cli monitor --metrics " ""
expect "quillstream-cli report --o" "--output"
expect "quillstream-cli report -o o" "other.txt"
expect "quillstream-cli --json set-network --" "--all --help --public"
expect "quillstream-cli --scan-period " ""
expect "quillstream-cli profile --di" "--diagnostics-level"
exit $status
