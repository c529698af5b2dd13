#!/usr/bin/env bash
# Builds and installs the programs under $PREFIX (default /usr/local), as the packages do: the
# raw-frame helper $PREFIX/libexec/quillstream/quillstream-link is the one program with the
# capability raw Ethernet frames need (CAP_NET_RAW), runnable only by the system
# group quillstream (root:quillstream, mode 0750); the window, the CLI and the simulator carry
# none. Nobody is added to the group. The vendor prefix list goes to $PREFIX/share/quillstream,
# where the programs find it.
# On Debian the packages (./scripts/package.sh) are the better way: apt tracks and removes them.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${PREFIX:-/usr/local}
if command -v dpkg > /dev/null; then
  echo "On Debian, prefer the packages: ./scripts/package.sh && sudo apt install ./build/quillstream*.deb"
fi
./scripts/setup.sh
helper=$prefix/libexec/quillstream/quillstream-link
# The programs start the helper from there.
cmake --preset default -DQS_LINK_HELPER_PATH="$helper"
cmake --build --preset default -j "$(nproc)" --target quillstream_installables
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO cmake --install build --prefix "$prefix"
getent group quillstream > /dev/null || $SUDO groupadd --system quillstream
$SUDO chown root:quillstream "$helper"
$SUDO chmod 0750 "$helper"
# CAP_NET_RAW alone: an older install's CAP_NET_ADMIN goes with it.
$SUDO setcap cap_net_raw+ep "$helper"
# Installs before the helper gave the programs themselves the capabilities.
for program in quillstream quillstream-cli quillstream-sim quillstream-probe; do
  file=$prefix/bin/$program
  if [ -e "$file" ] && [ -n "$($SUDO getcap "$file")" ]; then
    $SUDO setcap -r "$file"
  fi
done
echo "Installed in $prefix; $helper has CAP_NET_RAW."
echo "To use real adapters, join the group quillstream, then log in again:"
echo "  sudo usermod -aG quillstream \$USER"
