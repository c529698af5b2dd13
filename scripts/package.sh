#!/usr/bin/env bash
# Builds the Debian packages into build/:
#   quillstream-cli_<version>_<arch>.deb: quillstream-cli, quillstream-sim, quillstream-probe, the
#     raw-frame helper quillstream-link, man pages, shell completion, the systemd user unit and the
#     vendor list under /usr/share/quillstream (no Qt);
#   quillstream_<version>_<arch>.deb: the desktop program with its desktop entry, icons and
#     metainfo (when it is built), which depends on the first.
# Install them with: sudo apt install ./build/quillstream-cli_*.deb ./build/quillstream_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The programs start the helper from where the package installs it (scripts/install.sh may have
# configured this tree for another prefix).
cmake --preset default -DQS_LINK_HELPER_PATH=/usr/libexec/quillstream/quillstream-link
cmake --build --preset default -j "$(nproc)" --target quillstream_installables
cpack --config build/CPackConfig.cmake -G DEB
ls build/quillstream*.deb
