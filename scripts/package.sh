#!/usr/bin/env bash
# Builds the Debian package: build/quillstream_<version>_<arch>.deb with the programs, man pages,
# shell completion, desktop entry, icons, metainfo and the shared files under /usr/share/quillstream.
# Install it with: sudo apt install ./build/quillstream_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target quillstream_installables
cpack --config build/CPackConfig.cmake -G DEB
ls build/quillstream_*.deb
