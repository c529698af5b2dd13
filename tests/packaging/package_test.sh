#!/usr/bin/env bash
# The Debian package, built with CPack from the build tree into a scratch folder: its name, file
# list, dependencies and maintainer script, the desktop entry and metainfo validators, lintian
# without errors; then, as root, an install into a throw-away root with dpkg (the maintainer
# script runs chrootless against that root, so the host system is never touched): capabilities,
# --version, man -w, the shared vendor list, and a purge that leaves only the user's data.
# Usage: package_test.sh BUILD_DIR HAS_GUI(0|1)
set -uo pipefail
build=$(cd "$1" && pwd)
gui=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/out/*.deb)
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quillstream_${version}_${arch}.deb" ] || fail "package file name $(basename "$deb")"
changelog_version=$(sed -n '1s/^quillstream (\([^)]*\)).*/\1/p' "$source_dir/packaging/changelog")
[ "$changelog_version" = "$version" ] ||
  fail "packaging/changelog starts at $changelog_version, the project is $version: add an entry"

# The file list.
dpkg-deb -c "$deb" | awk '{print $1, $NF}' > "$work/contents"
expected=(
  /usr/bin/quillstream-cli /usr/bin/quillstream-sim /usr/bin/quillstream-probe
  /usr/share/quillstream/OUIList.txt
  /usr/share/man/man1/quillstream-cli.1.gz /usr/share/man/man1/quillstream-sim.1.gz
  /usr/share/man/man1/quillstream-probe.1.gz
  /usr/share/bash-completion/completions/quillstream-cli
  /usr/share/zsh/vendor-completions/_quillstream-cli
  /usr/share/doc/quillstream/copyright /usr/share/doc/quillstream/changelog.gz
  /usr/lib/systemd/user/quillstream-monitor.service
)
for picture in cert.bmp oemDeviceIconHS.bmp; do
  [ -e "$source_dir/resources/$picture" ] && expected+=("/usr/share/quillstream/$picture")
done
if [ "$gui" = 1 ]; then
  expected+=(/usr/bin/quillstream /usr/share/man/man1/quillstream.1.gz
    /usr/share/applications/quillstream.desktop
    /usr/share/metainfo/org.quillstream.Quillstream.metainfo.xml)
  if [ -e "$source_dir/resources/quillstream.svg" ]; then
    expected+=(/usr/share/icons/hicolor/scalable/apps/quillstream.svg)
    for size in 16 22 24 32 48 64 128 256; do
      expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/quillstream.png")
    done
  fi
fi
for file in "${expected[@]}"; do
  grep -q " \.$file\$" "$work/contents" || fail "$file is not in the package"
done
grep -v ' \./usr/' "$work/contents" | grep -v ' \./$' && fail "files outside /usr"
awk '$1 ~ /^-.*[sS]/' "$work/contents" | grep . && fail "setuid or setgid files"

# Dependencies: from the shared libraries, plus setcap for the maintainer script.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
needed=(libc6 libstdc++6 libpcap0.8 libcap2-bin)
[ "$gui" = 1 ] && needed+=(libqt6widgets6)
for package in "${needed[@]}"; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package"
done

# The maintainer script grants capabilities and never makes anything setuid.
dpkg-deb -e "$deb" "$work/control"
grep -q 'setcap cap_net_raw,cap_net_admin+ep' "$work/control/postinst" || fail "postinst runs no setcap"
grep -Eq 'chmod [^ ]*[ug]\+s|chmod [0-7]*[4267][0-7]{3}' "$work/control/postinst" && fail "postinst sets setuid"

# Validators.
desktop-file-validate "$source_dir/resources/quillstream.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$build/packaging/org.quillstream.Quillstream.metainfo.xml" ||
  fail "appstreamcli validate"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# The desktop entry starts the window without arguments, so it takes the default data folder as
# every program does: GLib's launcher runs its Exec line against a stand-in program that writes
# down its arguments.
mkdir -p "$work/bin" "$work/home"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$HOME/arguments.tmp" && mv "$HOME/arguments.tmp" "$HOME/arguments"\n' \
  > "$work/bin/quillstream"
chmod +x "$work/bin/quillstream"
HOME="$work/home" PATH="$work/bin:$PATH" gio launch "$source_dir/resources/quillstream.desktop" ||
  fail "gio launch"
for _ in $(seq 100); do
  [ -e "$work/home/arguments" ] && break
  sleep 0.1
done
[ -e "$work/home/arguments" ] && [ -z "$(cat "$work/home/arguments")" ] ||
  fail "the desktop entry starts quillstream with: $(cat "$work/home/arguments" 2> /dev/null)"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing into a scratch root needs root (setcap)"
  [ $status -eq 0 ] && exit 77
  exit $status
fi

# Install into a throw-away root. Dependencies live in the host, not in that root.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/home/user"
touch "$root/var/lib/dpkg/status"
(cd "$root" && find . | sort) > "$work/before"
dpkg_root=(dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null)
"${dpkg_root[@]}" -i "$deb" 2> "$work/dpkg.err" || fail "dpkg -i: $(cat "$work/dpkg.err")"
for program in quillstream-cli quillstream-sim quillstream-probe $([ "$gui" = 1 ] && echo quillstream); do
  caps=$(getcap "$root/usr/bin/$program")
  [[ $caps == *"cap_net_admin,cap_net_raw=ep" ]] || fail "$program capabilities: '$caps'"
done
find "$root" -perm /6000 -type f | grep . && fail "setuid files installed"
for program in quillstream-cli quillstream-sim quillstream-probe; do
  [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done
[ "$(MANPATH="$root/usr/share/man" man -w quillstream-cli)" = \
  "$root/usr/share/man/man1/quillstream-cli.1.gz" ] || fail "man -w quillstream-cli"
MANPATH="$root/usr/share/man" man quillstream-cli 2> /dev/null | grep -q "EXIT STATUS" ||
  fail "man quillstream-cli does not render"

# The installed program, in a data folder without a vendor list, reads the shared one; its data
# folder is the user's data that removal must keep.
data=$root/home/user/.local/share/quillstream
XDG_RUNTIME_DIR=$work strace -f -e trace=openat -o "$work/trace" \
  "$root/usr/bin/quillstream-cli" --simulate --scan-period 7 --data-dir "$data" scan > "$work/scan.out" ||
  fail "the installed quillstream-cli --simulate scan: $(cat "$work/scan.out")"
grep -q "\"$root/usr/share/quillstream/OUIList.txt\", O_RDONLY) = [0-9]" "$work/trace" ||
  fail "the installed program did not read $root/usr/share/quillstream/OUIList.txt"
ls "$data"/*.data > /dev/null || fail "no database was written in $data"

"${dpkg_root[@]}" --purge quillstream || fail "dpkg --purge"
(cd "$root" && find . | sort | grep -v '^\./var/lib/dpkg/' | grep -v '^\./home/user/') > "$work/after"
grep -v '^\./var/lib/dpkg/' "$work/before" | diff - "$work/after" || fail "removal left files behind"
ls "$data"/*.data > /dev/null || fail "removal took the user's data"
exit $status
