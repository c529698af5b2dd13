#!/usr/bin/env bash
# Builds everything and runs every test: unit, integration (engine against the simulator in
# virtual time), end-to-end (real interfaces in network namespaces, when the machine allows), the
# fuzz corpora as regression tests, then each libFuzzer target for a short bounded run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
./scripts/fuzz.sh "${QS_FUZZ_SECONDS:-20}"
