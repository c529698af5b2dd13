#!/usr/bin/env bash
# The built packages installed with dpkg into a throw-away root (the maintainer scripts run
# chrootless against that root). Run by package_test.sh as root in a mount namespace of its own,
# where /etc (and later /usr) is an overlay: the group and the test user the install makes stay in
# the scratch folder, and the host system is never touched. Checks that only the helper carries capabilities,
# root:quillstream 0750, kept by a reinstall; the programs' --version, man -w and the shared vendor
# list; the group gate with the installed programs on their installed paths (a user outside the
# group is told how to join, a member is not); and a purge that leaves only the user's data.
# Usage: package_install_test.sh WORK_DIR VERSION CLI_DEB [WINDOW_DEB]
set -uo pipefail
work=$1
version=$2
shift 2
debs=("$@")
cli_deb=${debs[0]}
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

mkdir -p "$work/etc-changes" "$work/etc-work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc-changes,workdir=$work/etc-work" /etc ||
  { echo "FAIL: no overlay over /etc"; exit 1; }

# Dependencies live in the host, not in that root.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/home/user"
touch "$root/var/lib/dpkg/status"
(cd "$root" && find . | sort) > "$work/before"
dpkg_root=(dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null)
"${dpkg_root[@]}" -i "${debs[@]}" 2> "$work/dpkg.err" || fail "dpkg -i: $(cat "$work/dpkg.err")"

# Only the helper has a capability, CAP_NET_RAW alone, and only the group quillstream (which has no members) may
# run it; a reinstall, as an upgrade unpacks the files anew, keeps both.
helper=/usr/libexec/quillstream/quillstream-link
check_helper() {
  local caps
  caps=$(getcap -r "$root")
  [ "$caps" = "$root$helper cap_net_raw=ep" ] || fail "$1: capabilities: '$caps'"
  [ "$(stat -c '%U:%G %a' "$root$helper")" = "root:quillstream 750" ] ||
    fail "$1: the helper is $(stat -c '%U:%G %a' "$root$helper")"
  [ "$(dpkg-statoverride --root="$root" --list)" = "root quillstream 750 $helper" ] ||
    fail "$1: overrides: $(dpkg-statoverride --root="$root" --list)"
  [ "$(grep -c '^quillstream:' /etc/group)" = 1 ] &&
    [ "$(grep '^quillstream:' /etc/group | cut -d: -f4)" = "" ] ||
    fail "$1: the group: $(grep '^quillstream:' /etc/group)"
}
check_helper "installed"
"${dpkg_root[@]}" -i "$cli_deb" 2> "$work/dpkg.err" || fail "dpkg -i again: $(cat "$work/dpkg.err")"
check_helper "reinstalled"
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

# The group gate, with the scratch root's /usr laid read-only over the system's so that the
# programs run from their installed paths. nobody is outside the group; a system user of this
# namespace's /etc is in it.
mount -t overlay overlay -o "lowerdir=$root/usr:/usr" /usr || fail "no overlay over /usr"
useradd --system --no-create-home --groups quillstream quillstream-test-member ||
  fail "useradd in the namespace"
chmod 755 "$work"
# Runs the installed quillstream-cli as USER with ARGUMENTS; its output goes to $work/said.
run_as() {
  local user=$1 home=$work/home-$1
  shift
  mkdir -p "$home"
  chown "$user" "$home"
  runuser -u "$user" -- env HOME="$home" XDG_RUNTIME_DIR="$home" \
    /usr/bin/quillstream-cli --data-dir "$home/data" "$@" > "$work/said" 2>&1
}
# Outside the group: the way in; doctor ends as where no local device answered (3), scan as a
# command whose interfaces cannot be opened (2).
for command in doctor:3 scan:2; do
  expected=${command#*:}
  command=${command%:*}
  run_as nobody "$command"
  code=$?
  grep -qF 'Join the group with: sudo usermod -aG quillstream $USER, then log in again.' "$work/said" ||
    fail "$command outside the group: $(cat "$work/said")"
  [ $code -eq "$expected" ] || fail "$command outside the group ends with $code"
done
# In the group: the helper starts and holds its capability.
run_as quillstream-test-member doctor
grep -qF "Raw frame permission: ok ($helper holds CAP_NET_RAW)" "$work/said" &&
  ! grep -qF 'usermod' "$work/said" || fail "doctor in the group: $(cat "$work/said")"
# Lazily: umount itself runs from the overlay.
umount --lazy /usr

packages=()
for deb in "${debs[@]}"; do
  packages+=("$(dpkg-deb -f "$deb" Package)")
done
"${dpkg_root[@]}" --purge "${packages[@]}" || fail "dpkg --purge"
dpkg-statoverride --root="$root" --list | grep . && fail "purge left the override"
(cd "$root" && find . | sort | grep -v '^\./var/lib/dpkg/' | grep -v '^\./home/user/') > "$work/after"
grep -v '^\./var/lib/dpkg/' "$work/before" | diff - "$work/after" || fail "removal left files behind"
ls "$data"/*.data > /dev/null || fail "removal took the user's data"
exit $status
