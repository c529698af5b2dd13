#!/usr/bin/env bash
# Builds the programs and runs the main job: quillstream-cli monitoring the powerline network,
# reprinting the device list after every scan cycle (Ctrl-C stops it and saves).
#   ./scripts/run.sh                      the built-in simulated powerline network
#   ./scripts/run.sh --interface eth1     real adapters (any quillstream-cli global options)
# The database lives in $QS_DATA_DIR (default ~/.local/share/quillstream).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream-cli quillstream-sim pictures
data=${QS_DATA_DIR:-$HOME/.local/share/quillstream}
mkdir -p "$data"
# The vendor list and our pictures; a file already in the data folder is kept.
for file in resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp; do
  [ -f "$data/$(basename "$file")" ] || cp "$file" "$data/"
done
if [ $# -eq 0 ]; then
  exec build/quillstream-cli --data-dir "$data" --simulate monitor
fi
exec build/quillstream-cli --data-dir "$data" "$@" monitor
