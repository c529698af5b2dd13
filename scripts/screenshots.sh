#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program under Xvfb with the openbox window manager,
# on the built-in simulated network (five devices), each in three looks:
#   NAME.png       light: the GTK platform theme with Adwaita, at 1x
#   NAME-dark.png  dark:  the GTK platform theme with Adwaita:dark, at 1x
#   NAME-2x.png    light at twice the scale (QT_SCALE_FACTOR=2) on a 1280x1024 screen
# The pictures: the Main page once a scan cycle has ended (main-page), the Set Device Password
# dialog while it checks a password (password-dialog), the Add Device to Network dialog
# (add-device-dialog), the Privacy page with a network name typed in (privacy-page), the About page
# (about-page), the Diagnostics page at diagnostics level 2 after one cycle (diagnostics-page), the
# Main page on the example network of HomePlug 1.0 and AV devices (mixed-network) and the rate
# history window over a made-up week (rate-history, from tests/gui/preview). The window is
# driven by keyboard only (Tab, Alt+letters), so no position depends on the fonts or the scale.
#   ./scripts/screenshots.sh [OUTPUT_DIR]      default: docs/
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
cmake --build --preset default --target quillstream quillstream-cli rate_history_preview \
  pictures >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A fresh data folder with the vendor list and the pictures; `profile ...` adds a branding profile.
fresh_data() {
  rm -rf "${work:?}/data" "${work:?}/home"
  mkdir -p "$work/data" "$work/home"
  cp resources/OUIList.txt build/pictures/cert.bmp build/pictures/oemDeviceIconHS.bmp "$work/data/"
  if [ $# -gt 0 ]; then build/quillstream-cli --data-dir "$work/data" "$@" >/dev/null; fi
}

# Presses key $2 in window $1 until a window titled $3 opens (the window's buttons are disabled
# while a scan cycle runs), and prints that window.
press_for() {
  local found=""
  for _ in $(seq 30); do
    xdotool windowactivate --sync "$1" key "$2"
    found=$(timeout 2 xdotool search --sync --name "$3" | head -1) || true
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
  done
  echo "screenshots: no window \"$3\" after $2" >&2
  return 1
}

# Runs inside Xvfb: openbox, then the window, and the pictures of one look (suffix $1); $4 says
# which: the pages and dialogs (no), the Diagnostics page (yes) or the mixed network (mixed).
tour() {
  set -euo pipefail
  local suffix=$1 data=$2 out=$3 diagnostics=$4
  openbox --sm-disable >/dev/null 2>&1 &
  local wm=$!
  sleep 1
  local network=--simulate
  if [ "$diagnostics" = mixed ]; then network=--simulate=sim/example_network.json; fi
  build/quillstream "$network" --data-dir "$data" &
  local pid=$!
  local win
  win=$(xdotool search --sync --name "Quillstream Utility" | head -1)
  xdotool windowactivate --sync "$win"
  sleep 10 # start, detection and one full scan cycle
  if [ "$diagnostics" = yes ]; then
    xdotool key alt+d
    sleep 1
    import -window "$win" "$out/diagnostics-page$suffix.png"
  elif [ "$diagnostics" = mixed ]; then
    import -window "$win" "$out/mixed-network$suffix.png"
  else
    import -window "$win" "$out/main-page$suffix.png"
    # The first device (its password is ABCD-EFGH-IJKL-MNOP): Rename (Alt+R) with no device
    # selected gives the device list the focus and asks to select one; that box answered,
    # Ctrl+Home moves to the list's first row and Space selects it. Enter Password (Alt+E), the password typed in lower
    # case without dashes and Enter: the check tries three spellings, seconds apart, and ends with
    # its box ("Password Verified as correct."), answered here.
    local box dialog
    box=$(press_for "$win" alt+r "^Attention!$")
    xdotool windowactivate --sync "$box" key Return
    sleep 0.5
    xdotool windowactivate --sync "$win" key ctrl+Home space
    dialog=$(press_for "$win" alt+e "^Set Device Password$")
    xdotool type --delay 20 abcdefghijklmnop
    xdotool key Return
    sleep 4
    import -window "$dialog" "$out/password-dialog$suffix.png"
    box=$(timeout 120 xdotool search --sync --name "^Success$" | head -1)
    xdotool windowactivate --sync "$box" key Return
    sleep 1
    # Add (Alt+A), its dialog as it opens, then Esc.
    dialog=$(press_for "$win" alt+a "^Add Device to Network$")
    sleep 1
    import -window "$dialog" "$out/add-device-dialog$suffix.png"
    xdotool key Escape
    sleep 1
    # Privacy (Alt+P): the network name box has the focus; a name typed over its text.
    xdotool windowactivate --sync "$win" key alt+p
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 20 "Our home net"
    sleep 1
    import -window "$win" "$out/privacy-page$suffix.png"
    xdotool key alt+b
    sleep 1
    import -window "$win" "$out/about-page$suffix.png"
  fi
  kill -TERM "$pid"
  wait "$pid"
  if [ "$diagnostics" = no ]; then
    # The rate history window: the last week of one device, from the preview's made-up points.
    build/rate_history_preview 2 &
    pid=$!
    win=$(xdotool search --sync --name "Rate history of" | head -1)
    sleep 2
    import -window "$win" "$out/rate-history$suffix.png"
    kill -TERM "$pid"
    wait "$pid" || true
  fi
  kill -TERM "$wm"
  wait "$wm" || true
}

# One look: its suffix, the screen, then the environment it runs in.
look() {
  local suffix=$1 screen=$2
  shift 2
  for diagnostics in no yes mixed; do
    if [ "$diagnostics" = yes ]; then
      fresh_data profile --defaults --diagnostics-level 2
    else
      fresh_data
    fi
    # The window's settings (its size) start empty in a home of their own.
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$@" \
      xvfb-run -a -s "-screen 0 ${screen}x24" \
      bash -c "$(declare -f press_for tour)"'; tour "$@"' _ "$suffix" "$work/data" "$out" "$diagnostics"
  done
}

look "" 1280x1024 QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita
look -dark 1280x1024 QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
look -2x 1280x1024 QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita QT_SCALE_FACTOR=2

# Smaller files: each as it is and reduced to 256 colours (without dithering; the pictures hold
# few), both through optipng where it is installed, and the smaller one kept.
names=(main-page password-dialog add-device-dialog privacy-page about-page diagnostics-page
  mixed-network rate-history)
files=()
for name in "${names[@]}"; do
  for suffix in "" -dark -2x; do files+=("$out/$name$suffix.png"); done
done
for file in "${files[@]}"; do
  mogrify -strip "$file"
  convert "$file" -dither None -colors 256 "$work/fewer.png"
  if command -v optipng >/dev/null; then optipng -quiet -o2 "$file" "$work/fewer.png"; fi
  if [ "$(stat -c %s "$work/fewer.png")" -lt "$(stat -c %s "$file")" ]; then
    mv "$work/fewer.png" "$file"
  fi
done
ls -l "${files[@]}"
