#!/usr/bin/env bash
# The Debian packages, built with CPack from the build tree into a scratch folder: quillstream-cli
# and (when the window is built) quillstream. Their names, file lists, dependencies (no Qt in the
# command-line package) and maintainer scripts, the desktop entry and metainfo validators, lintian
# without errors; then, as root, package_install_test.sh installs them into a throw-away root.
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
arch=$(dpkg --print-architecture)
cli_deb=$(ls "$work"/out/quillstream-cli_*.deb)
version=$(dpkg-deb -f "$cli_deb" Version)
gui_deb=$work/out/quillstream_${version}_${arch}.deb
debs=("$cli_deb")
[ "$gui" = 1 ] && debs+=("$gui_deb")
(cd "$work/out" && ls ./*.deb) | sort > "$work/debs"
printf './%s\n' "${debs[@]##*/}" | sort | diff - "$work/debs" || fail "package files"
[ "$(basename "$cli_deb")" = "quillstream-cli_${version}_${arch}.deb" ] ||
  fail "package file name $(basename "$cli_deb")"
changelog_version=$(sed -n '1s/^quillstream (\([^)]*\)).*/\1/p' "$source_dir/packaging/changelog")
[ "$changelog_version" = "$version" ] ||
  fail "packaging/changelog starts at $changelog_version, the project is $version: add an entry"

# The file lists: each file in its own package only.
cli_files=(
  /usr/bin/quillstream-cli /usr/bin/quillstream-sim /usr/bin/quillstream-probe
  /usr/libexec/quillstream/quillstream-link
  /usr/share/quillstream/OUIList.txt
  /usr/share/man/man1/quillstream-cli.1.gz /usr/share/man/man1/quillstream-sim.1.gz
  /usr/share/man/man1/quillstream-probe.1.gz /usr/share/man/man8/quillstream-link.8.gz
  /usr/share/bash-completion/completions/quillstream-cli
  /usr/share/zsh/vendor-completions/_quillstream-cli
  /usr/share/doc/quillstream-cli/copyright /usr/share/doc/quillstream-cli/changelog.gz
  /usr/lib/systemd/user/quillstream-monitor.service
)
gui_files=(
  /usr/bin/quillstream /usr/share/man/man1/quillstream.1.gz
  /usr/share/applications/quillstream.desktop
  /usr/share/metainfo/org.quillstream.Quillstream.metainfo.xml
  /usr/share/quillstream/cert.bmp /usr/share/quillstream/oemDeviceIconHS.bmp
  /usr/share/doc/quillstream/copyright /usr/share/doc/quillstream/changelog.gz
  /usr/share/icons/hicolor/scalable/apps/quillstream.svg
)
for size in 16 22 24 32 48 64 128 256; do
  gui_files+=("/usr/share/icons/hicolor/${size}x${size}/apps/quillstream.png")
done
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sed 's/^\.//' | sort; }
contents "$cli_deb" > "$work/cli.contents"
printf '%s\n' "${cli_files[@]}" | sort | diff - "$work/cli.contents" || fail "quillstream-cli files"
if [ "$gui" = 1 ]; then
  contents "$gui_deb" > "$work/gui.contents"
  printf '%s\n' "${gui_files[@]}" | sort | diff - "$work/gui.contents" || fail "quillstream files"
fi
for deb in "${debs[@]}"; do
  dpkg-deb -c "$deb" | awk '{print $1, $NF}' > "$work/listing"
  grep -v ' \./usr/' "$work/listing" | grep -v ' \./$' && fail "$deb: files outside /usr"
  awk '$1 ~ /^-.*[sS]/' "$work/listing" | grep . && fail "$deb: setuid or setgid files"
  dpkg-deb -f "$deb" Homepage | grep . && fail "$deb names a home page"
done

# Dependencies, from each package's own shared libraries: the command-line package needs no Qt
# and no CUPS, and adduser and setcap for its maintainer script; the window needs Qt and the
# command-line package of its own version.
has() { [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]; }
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "quillstream-cli Depends: $cli_depends"
for package in libc6 libstdc++6 libpcap0.8 adduser libcap2-bin; do
  has "$cli_depends" "$package" || fail "quillstream-cli Depends lacks $package"
done
grep -Eio 'lib(qt|cups)[^ ,]*' <<< "$cli_depends" && fail "quillstream-cli depends on Qt or CUPS"
# What installing it alone pulls in: the closure of those dependencies in apt's package lists.
if apt-cache show libc6 > /dev/null 2>&1; then
  names=$(sed 's/([^)]*)//g; s/[|,]/\n/g' <<< "$cli_depends" | awk '{print $1}')
  # shellcheck disable=SC2086 # one argument per package name
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $names | grep -E '^[a-z0-9]' | sort -u > "$work/cli.closure"
  grep -qx libpcap0.8 "$work/cli.closure" || fail "no closure of the dependencies: $names"
  grep -Ei '^lib(qt|cups)' "$work/cli.closure" && fail "installing quillstream-cli pulls Qt or CUPS"
else
  echo "NOTE: no apt package lists; only the Depends line of quillstream-cli was checked"
fi
[ "$(dpkg-deb -f "$cli_deb" Breaks)" = "quillstream (<< 0.2.0)" ] &&
  [ "$(dpkg-deb -f "$cli_deb" Replaces)" = "quillstream (<< 0.2.0)" ] ||
  fail "quillstream-cli does not take over the files of the single package before 0.2.0"
if [ "$gui" = 1 ]; then
  gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
  echo "quillstream Depends: $gui_depends"
  has "$gui_depends" libqt6widgets6 || fail "quillstream Depends lacks libqt6widgets6"
  [[ ", $gui_depends," == *", quillstream-cli (= $version),"* ]] ||
    fail "quillstream does not depend on quillstream-cli (= $version)"
fi

# The maintainer scripts: postinst makes the group, registers the helper's owner and mode unless
# an override is there, then grants the capabilities to the helper alone; postrm forgets the
# override on purge. Nothing is made setuid, and the window's package has no scripts.
helper=/usr/libexec/quillstream/quillstream-link
dpkg-deb -e "$cli_deb" "$work/control"
postinst=$work/control/postinst
grep -q 'addgroup --quiet --system quillstream' "$postinst" || fail "postinst makes no system group"
grep -Eq 'usermod|adduser [^-]|gpasswd' "$postinst" && fail "postinst adds a user to a group"
grep -q "dpkg-statoverride --update --add root quillstream 0750 \"\$helper\"" "$postinst" &&
  grep -q "dpkg-statoverride --list \"\$helper\"" "$postinst" || fail "postinst registers no override"
grep -q "^helper=$helper\$" "$postinst" || fail "postinst names another helper"
# CAP_NET_RAW alone: every function of the helper works with it.
grep -q 'setcap cap_net_raw+ep "$DPKG_ROOT$helper"' "$postinst" ||
  fail "postinst grants the helper not CAP_NET_RAW alone"
grep -o 'setcap cap_[^ ]* [^ ;]*' "$postinst" | grep -v 'helper"\?$' &&
  fail "postinst grants capabilities to other files than the helper"
grep -Eq 'chmod [^ ]*[ug]\+s|chmod [0-7]*[4267][0-7]{3}' "$postinst" && fail "postinst sets setuid"
grep -q '"purge"' "$work/control/postrm" && grep -q 'dpkg-statoverride --remove "$helper"' \
  "$work/control/postrm" || fail "postrm keeps the override on purge"
if [ "$gui" = 1 ]; then
  dpkg-deb -e "$gui_deb" "$work/gui-control"
  for file in "$work"/gui-control/*; do
    case ${file##*/} in
      control | md5sums) ;;
      *) fail "quillstream has the maintainer script ${file##*/}" ;;
    esac
  done
fi

# Validators. The metainfo names no address (the project has no public one yet).
metainfo=$build/packaging/org.quillstream.Quillstream.metainfo.xml
desktop-file-validate "$source_dir/resources/quillstream.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -n '://' "$metainfo" && fail "the metainfo names an address"
for deb in "${debs[@]}"; do
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors on $deb"
done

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
  echo "SKIP: installing into a scratch root needs root (setcap, dpkg-statoverride)"
  [ $status -eq 0 ] && exit 77
  exit $status
fi
if ! unshare --mount true 2> /dev/null; then
  echo "SKIP: installing into a scratch root needs a mount namespace of its own (unshare)"
  [ $status -eq 0 ] && exit 77
  exit $status
fi
unshare --mount --propagation private \
  "$source_dir/tests/packaging/package_install_test.sh" "$work" "$version" "${debs[@]}" || status=1
exit $status
