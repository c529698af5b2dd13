#!/usr/bin/env bash
# Builds and installs the programs under $PREFIX (default /usr/local) and grants them the two
# capabilities raw Ethernet frames need (CAP_NET_RAW, CAP_NET_ADMIN), so they never run as root.
# The vendor prefix list goes to $PREFIX/share/quillstream; copy it into your data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${PREFIX:-/usr/local}
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream-cli quillstream-sim quillstream-probe
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO cmake --install build --prefix "$prefix"
$SUDO install -D -m 0644 resources/OUIList.txt "$prefix/share/quillstream/OUIList.txt"
for program in quillstream-cli quillstream-sim quillstream-probe; do
  $SUDO setcap cap_net_raw,cap_net_admin+ep "$prefix/bin/$program"
done
echo "Installed in $prefix/bin with CAP_NET_RAW and CAP_NET_ADMIN."
