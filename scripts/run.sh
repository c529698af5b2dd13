#!/usr/bin/env bash
# Builds the programs and runs the main job: on real adapters when there are any, otherwise on the
# built-in simulated powerline network.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream-probe
exec build/quillstream-probe "$@"
