#!/usr/bin/env bash
# The package on a machine that has never seen it: builds the .deb, makes a
# minimal Debian 12 root with debootstrap, installs the package there with
# apt (dependencies and recommendations from the archive, as a user would),
# and checks that
#  - the installed program starts and shows its window on an X server, opens
#    a picture named on its command line, and answers --help and --version;
#  - `man trazolo` renders without a warning;
#  - lintian, desktop-file-validate and appstreamcli accept what was shipped;
#  - purging the package leaves the root as it was before the install: the
#    packages it needs are installed first, so that only its own files come
#    and go (what those packages leave behind when they go in turn is theirs).
# Slow (a few minutes, mostly downloads) and needs root and the Debian
# archive: run it by hand, not in CI.
# Usage: packaging/pristine-check.sh [WORK_DIR]     (default: a new /tmp folder)
# MIRROR overrides the archive (default: the first one apt uses here);
# DEB_BUILD the package's build folder (default: build-deb); KEEP=1 keeps
# WORK_DIR (the screenshots, the rendered manual page, the logs).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /tmp/trazolo-pristine.XXXXXX)}
root=$work/root
mkdir -p "$work"
mirror=${MIRROR:-$(sed -n 's/^URIs: *\(\S*debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)}
mirror=${mirror:-http://deb.debian.org/debian}
mounted=()
xvfb_pid=""
app_pid=""

say() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
as_user() {
  chroot --userspec="$(chroot "$root" id -u essai):$(chroot "$root" id -g essai)" "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/home/essai \
    DISPLAY="${DISPLAY:-}" XDG_RUNTIME_DIR=/tmp/essai-run "$@"
}

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot, mounts)"
for tool in debootstrap lintian Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || fail "missing $tool: run scripts/setup-deps.sh"
done

say "building the package"
deb=$("$here/packaging/build-deb.sh" "${DEB_BUILD:-$here/build-deb}" | tail -n1)
[ -f "$deb" ] || fail "no package was made"
echo "$deb"

say "lintian --pedantic -E -I"
lintian --pedantic -E -I "$deb" | tee "$work/lintian.txt"
! grep -qE '^[EW]: ' "$work/lintian.txt" || fail "lintian gives errors or warnings"

say "minimal Debian 12 root from $mirror"
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
  || { tail -n 20 "$work/debootstrap.log"; fail "debootstrap failed"; }
for m in proc sys dev dev/pts; do
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sys "$root/sys" ;;
    *) mount --bind "/$m" "$root/$m" ;;
  esac
  mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get update -q >/dev/null
# The tools of the checks, installed before the package so that the purge
# can be compared against a root that has them.
in_root apt-get install -y -q man-db desktop-file-utils appstream >/dev/null
cp "$deb" "$root/tmp/"
# What the package brings, by name, without the versions and alternatives.
needs=$(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' \
  | sed 's/(.*)//; s/ //g' | sort -u | grep .)
in_root apt-get install -y -q $needs >/dev/null
in_root useradd --create-home essai
mkdir -p "$root/tmp/essai-run"
in_root chown essai:essai /tmp/essai-run
chmod 700 "$root/tmp/essai-run"

# Every file of the root with its size and contents' checksum, leaving out
# what apt and dpkg keep about themselves and the user's and temporary folders.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
      -o -path ./run -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache \
      -o -path ./var/log -o -path ./home/essai -o -path ./root \) -prune -o -print0 \
    | sort -z | xargs -0 stat -c '%n %F %s %a' \
    | while read -r name kind size mode; do
        if [ "$kind" = "regular file" ]; then echo "$name $size $mode $(md5sum <"$name" | cut -c1-32)"
        else echo "$name $kind $mode"; fi
      done)
}
snapshot >"$work/before.txt"

say "apt install ./$(basename "$deb")"
in_root apt-get install -y -q "/tmp/$(basename "$deb")" | tail -n 3
in_root dpkg -s trazolo | sed -n 's/^\(Version\|Maintainer\|Depends\|Recommends\):/&/p'

say "the validators on the installed files"
said=$(in_root desktop-file-validate /usr/share/applications/trazolo.desktop 2>&1)
[ -z "$said" ] || fail "desktop-file-validate: $said"
echo "desktop-file-validate: nothing to say"
in_root appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.trazolo.trazolo.metainfo.xml \
  | tee "$work/appstream.txt"
! grep -qE '^[EWIP]: ' "$work/appstream.txt" || fail "appstreamcli has remarks"
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/trazolo.png" ] || fail "no ${size}x${size} icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/trazolo.svg" ] || fail "no scalable icon"
echo "icons: 16 22 24 32 48 64 128 256 scalable"

say "man trazolo"
warnings=$(in_root env MANWIDTH=80 man --warnings trazolo 2>&1 >"$work/man.txt")
[ -z "$warnings" ] || fail "man trazolo: $warnings"
grep -q 'dessiner avec un seul contacteur' "$work/man.txt" || fail "man trazolo rendered nothing"
head -n 12 "$work/man.txt"

say "the installed program"
as_user trazolo --version
as_user trazolo --help | head -n 1
# An X server outside the root; its socket is shared into the root.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&"$fd" || fail "Xvfb did not start"
exec {fd}>&-
export DISPLAY=":$display"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted+=("$root/tmp/.X11-unix")

# Starts the installed program with the given arguments; waits for a window
# titled $1, then ends the program.
start_and_see() {
  local title=$1; shift
  as_user trazolo "$@" &
  app_pid=$!
  local wid="" tries=200
  while [ -z "$wid" ] && [ $tries -gt 0 ]; do
    wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    tries=$((tries - 1)); sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled '$title' (windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ' '))"
  echo "window $wid: $(xdotool getwindowname "$wid"), $(xwininfo -id "$wid" | sed -n 's/.*-geometry //p')"
  shots=$((shots + 1))
  import -window root "$work/screen-$shots.png"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
shots=0
start_and_see "Trazolo : Sans titre"
example=$(cd "$root/usr/share/trazolo/Images" && ls | head -n1)
start_and_see "Trazolo : $example" "/usr/share/trazolo/Images/$example"

say "purge"
in_root apt-get purge -y -q trazolo | tail -n 3
in_root dpkg -s trazolo >/dev/null 2>&1 && fail "trazolo still installed"
snapshot >"$work/after.txt"
if ! diff -u "$work/before.txt" "$work/after.txt" >"$work/purge.diff"; then
  cat "$work/purge.diff"
  fail "the purge left the root changed"
fi
echo "the root after the purge is the root before the install ($(wc -l <"$work/before.txt") entries compared)"
[ -z "${KEEP:-}" ] || echo "screenshots and logs kept in $work"
say "PASS"
