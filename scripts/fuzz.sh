#!/usr/bin/env bash
# Runs every libFuzzer target built in build-fuzz for the given number of seconds each (default 20),
# starting from its seed corpus. Fails when a target finds a crash, a leak or undefined behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-20}
status=0
for target in build-fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  # Absolute paths: the targets change into scratch folders of their own.
  work=$root/build-fuzz/corpus-$name
  mkdir -p "$work"
  echo "== $name ($seconds s)"
  if ! UBSAN_OPTIONS=halt_on_error=1 "$target" -max_total_time="$seconds" -print_final_stats=0 \
      "$work" "$root/tests/fuzz/seeds/$name" > "$root/build-fuzz/$name.log" 2>&1; then
    tail -40 "$root/build-fuzz/$name.log"
    status=1
  fi
done
exit $status
