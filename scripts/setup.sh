#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test. Idempotent: packages that
# are already there are not fetched again, and the package lists are refreshed once per run at most.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev clang-format python3
  libpcap-dev libcli11-dev nlohmann-json3-dev libsqlite3-dev prometheus-cpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  tshark iproute2 ethtool ieee-data libcap2-bin plc-utils plc-utils-extra faifa
  qt6-base-dev qt6-svg-dev qt6-charts-dev xvfb xauth imagemagick xdotool openbox
  qt6-gtk-platformtheme optipng
  scdoc librsvg2-bin lintian desktop-file-utils appstream bash-completion man-db
  libglib2.0-bin strace prometheus
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
  $SUDO apt-get update
  $SUDO apt-get install -y "${missing[@]}"
fi
