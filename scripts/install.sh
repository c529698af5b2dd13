#!/usr/bin/env bash
# Builds and installs the programs under $PREFIX (default /usr/local) and grants them the two
# capabilities raw Ethernet frames need (CAP_NET_RAW, CAP_NET_ADMIN), so they never run as root.
# The vendor prefix list goes to $PREFIX/share/quillstream, where the programs find it.
# On Debian the package (./scripts/package.sh) is the better way: apt tracks and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${PREFIX:-/usr/local}
if command -v dpkg > /dev/null; then
  echo "On Debian, prefer the package: ./scripts/package.sh && sudo apt install ./build/quillstream_*.deb"
fi
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream_installables
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO cmake --install build --prefix "$prefix"
for program in quillstream quillstream-cli quillstream-sim quillstream-probe; do
  [ -e "$prefix/bin/$program" ] || continue
  $SUDO setcap cap_net_raw,cap_net_admin+ep "$prefix/bin/$program"
done
echo "Installed in $prefix/bin with CAP_NET_RAW and CAP_NET_ADMIN."
