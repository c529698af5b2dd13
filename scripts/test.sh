#!/usr/bin/env bash
# Builds everything and runs every test: unit, integration (engine against the simulator in
# virtual time), end-to-end (real interfaces in network namespaces, when the machine allows), the
# fuzz corpora as regression tests and the hardening of the built programs; then the unit and
# integration tests again in an AddressSanitizer and UndefinedBehaviorSanitizer build, then each
# libFuzzer target for a short bounded run. Warnings are errors in every build. Each stage prints
# how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
# Most tests wait (on the simulated network's real-time replies, child programs, sockets) far more
# than they compute, so twice as many run at once as there are cores.
test_jobs=$((jobs * 2))
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}
build() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }
stage "default build" build default
stage "default tests" ctest --preset default -j "$test_jobs"
stage "sanitizer build" build sanitize
stage "sanitizer tests" ctest --preset sanitize -j "$test_jobs"
stage "fuzz build" build fuzz
stage "fuzz runs" ./scripts/fuzz.sh -j "$jobs" "${QS_FUZZ_SECONDS:-20}"
