#!/usr/bin/env bash
# Builds the programs and runs the main job: with a display ($DISPLAY or $WAYLAND_DISPLAY), the
# desktop program quillstream; without one, quillstream-cli monitoring the powerline network and
# reprinting the device list after every scan cycle (Ctrl-C stops either and saves).
#   ./scripts/run.sh                      the built-in simulated powerline network
#   ./scripts/run.sh --interface eth1     real adapters (the programs' global options)
# The database lives in the programs' default data folder: $QS_DATA_DIR, else
# $XDG_DATA_HOME/quillstream (~/.local/share/quillstream), with simulated/ below it on the
# simulated network.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream quillstream-cli quillstream-sim pictures
[ $# -eq 0 ] && set -- --simulate
data=${QS_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillstream}
for argument in "$@"; do
  case $argument in --simulate | --simulate=*) data=$data/simulated ;; esac
done
# Private from the start: the folder and any parent made with it are 0700.
(umask 077 && mkdir -p "$data")
# The vendor list and our pictures; a file already in the data folder is kept.
for file in resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp; do
  [ -f "$data/$(basename "$file")" ] || cp "$file" "$data/"
done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/quillstream --data-dir "$data" "$@"
fi
exec build/quillstream-cli --data-dir "$data" "$@" monitor
