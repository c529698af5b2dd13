#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program under Xvfb: the Main page on the built-in
# simulated network (five devices) once a scan cycle has ended, the Privacy page with a network
# name typed in, the About page, the Diagnostics page at diagnostics level 2 after one cycle, the
# Main page on the example network of HomePlug 1.0 and AV devices, and the rate history window
# over a made-up week (tests/gui/preview).
#   ./scripts/screenshots.sh [OUTPUT_DIR]      default: docs/
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
cmake --build --preset default --target quillstream quillstream-cli >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cmake --build --preset default --target pictures >/dev/null
cp resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp "$data/"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  build/quillstream --simulate --data-dir "$1" &
  pid=$!
  sleep 15  # start, detection and one full scan cycle
  win=$(xdotool search --sync --name "Quillstream Utility" | head -1)
  import -window "$win" "$2/main-page.png"
  # The Set Device Password dialog while it checks a password: select the first device and press
  # "Enter Password" (positions in this Xvfb screen with the default fonts), type its password in
  # lower case without dashes and press Enter; the check tries three spellings, seconds apart, and
  # ends with its box ("Password Verified as correct."), answered here.
  xdotool mousemove --window "$win" 100 207 click 1
  sleep 0.5
  xdotool mousemove --window "$win" 410 392 click 1
  dialog=$(xdotool search --sync --name "Set Device Password" | head -1)
  xdotool type --delay 20 abcdefghijklmnop
  xdotool key Return
  sleep 5
  import -window "$dialog" "$2/password-dialog.png"
  box=$(timeout 120 xdotool search --sync --name "^Success$" | head -1)
  xdotool windowfocus --sync "$box" key Return
  sleep 1
  xdotool windowfocus --sync "$win" key ctrl+Tab
  sleep 1
  xdotool key --window "$win" ctrl+a
  xdotool type --window "$win" "Our home net"
  sleep 1
  import -window "$win" "$2/privacy-page.png"
  xdotool key --window "$win" ctrl+Tab
  sleep 1
  import -window "$win" "$2/about-page.png"
  kill -TERM "$pid"
  wait "$pid"
' _ "$data" "$out"

# The Diagnostics page: a profile that shows it with its statistics, one cycle, then the page.
rm -rf "${data:?}"/*
cp resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp "$data/"
build/quillstream-cli --data-dir "$data" profile --defaults --diagnostics-level 2 >/dev/null
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  build/quillstream --simulate --data-dir "$1" &
  pid=$!
  sleep 15
  win=$(xdotool search --sync --name "Quillstream Utility" | head -1)
  xdotool windowfocus --sync "$win" key ctrl+Tab ctrl+Tab
  sleep 1
  import -window "$win" "$2/diagnostics-page.png"
  kill -TERM "$pid"
  wait "$pid"
' _ "$data" "$out"
# A mixed network: the example network's HomePlug 1.0 and AV devices in one list.
rm -rf "${data:?}"/*
cp resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp "$data/"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  build/quillstream --simulate=sim/example_network.json --data-dir "$1" &
  pid=$!
  sleep 15
  win=$(xdotool search --sync --name "Quillstream Utility" | head -1)
  import -window "$win" "$2/mixed-network.png"
  kill -TERM "$pid"
  wait "$pid"
' _ "$data" "$out"
# The rate history window: the last week of one device, from the preview's made-up points.
cmake --build --preset default --target rate_history_preview >/dev/null
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  build/rate_history_preview 2 &
  pid=$!
  win=$(xdotool search --sync --name "Rate history of" | head -1)
  sleep 2
  import -window "$win" "$1/rate-history.png"
  kill -TERM "$pid"
  wait "$pid" || true
' _ "$out"
echo "wrote $out/main-page.png, $out/password-dialog.png, $out/privacy-page.png, $out/about-page.png, $out/diagnostics-page.png, $out/mixed-network.png and $out/rate-history.png"
