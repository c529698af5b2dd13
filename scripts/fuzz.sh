#!/usr/bin/env bash
# Runs libFuzzer targets built in build-fuzz from their seed corpora and says, per target, how many
# inputs ran and whether anything was found. Fails when a target finds a crash, a leak or
# undefined behaviour (its log is shown; the input that did it is kept in build-fuzz).
#
#   scripts/fuzz.sh [-j JOBS] [SECONDS | -n COUNT] [TARGET...]
#
# SECONDS bounds each target's run (default 20); -n COUNT runs each target COUNT inputs instead.
# TARGET names pick targets (with or without the _fuzz ending); default: every built target.
# -j JOBS runs that many targets at once (default 1), each on a core of its own; the summaries
# still come in the targets' order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
limit=(-max_total_time=20)
what="20 s"
jobs=1
if [ "${1:-}" = -j ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: -j needs a number of jobs" >&2; exit 2; }
  jobs=$2
  shift 2
fi
case "${1:-}" in
  -n)
    [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: -n needs a count" >&2; exit 2; }
    limit=(-runs="$2")
    what="$2 inputs"
    shift 2
    ;;
  [0-9]*)
    [[ "$1" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: $1 is not a number of seconds" >&2; exit 2; }
    limit=(-max_total_time="$1")
    what="$1 s"
    shift
    ;;
esac
targets=()
if [ $# -eq 0 ]; then
  for target in build-fuzz/*_fuzz; do
    [ -x "$target" ] && targets+=("$target")
  done
else
  for name in "$@"; do
    target=build-fuzz/${name%_fuzz}_fuzz
    [ -x "$target" ] || { echo "fuzz.sh: no built target $target" >&2; exit 2; }
    targets+=("$target")
  done
fi
# Runs one target and writes its outcome (and, on a finding, the end of its log) to $1.
fuzz_one() {
  local summary=$1 target=$2 name work log finding runs
  name=$(basename "$target")
  # Absolute paths: the targets change into scratch folders of their own.
  work=$root/build-fuzz/corpus-$name
  log=$root/build-fuzz/$name.log
  mkdir -p "$work"
  {
    if UBSAN_OPTIONS=halt_on_error=1 "$target" "${limit[@]}" -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/$name-" "$work" "$root/tests/fuzz/seeds/$name" \
        > "$log" 2>&1; then
      finding="no finding"
    else
      tail -40 "$log"
      finding="FINDING (see $log)"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$name: ${runs:-?} executions, $finding"
  } > "$summary"
  [ "$finding" = "no finding" ]
}
summaries=$(mktemp -d)
trap 'rm -rf "$summaries"' EXIT
pids=()
running=0
for i in "${!targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true  # its outcome is read again below
    running=$((running - 1))
  fi
  running=$((running + 1))
  echo "== $(basename "${targets[$i]}") ($what)"
  fuzz_one "$summaries/$i" "${targets[$i]}" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$summaries/$i"
done
exit $status
