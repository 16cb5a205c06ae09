#!/usr/bin/env bash
# Installs Trazolo into a temporary prefix and uses the installed program as a
# newcomer would: started from an unrelated folder with a fresh home, on a
# plain X server. Checks that
#  - the installed files are all there, the icon at every size, and the
#    desktop validators accept them without a remark;
#  - --help, --version and an unknown option answer without a display;
#  - a picture named on the command line opens; one it refuses leaves the
#    untitled picture under the failure box;
#  - F1 hands the installed help page to the desktop's opener (a stub
#    xdg-open that records its argument); with nothing to show it, a box
#    says where it is;
#  - the picture dialogs start in the per-user folder, which is created on
#    first use and holds copies of the shipped examples; a shipped example
#    opens from there and a new drawing is saved there;
#  - the window keeps its pixel size when the desktop asks for double scale;
#  - nothing is written outside the prefix and the home folder (every
#    creating, writing, renaming or deleting system call is traced).
# Usage: e2e_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
tmp=$(mktemp -d /tmp/trazolo-install.XXXXXX)
prefix=$tmp/prefix
home=$tmp/home
work=$tmp/work
stubs=$tmp/stubs
xvfb_pid=""
app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

# Polls a condition every 50 ms for up to $1 seconds.
wait_for() {
  local seconds=$1; shift
  local tries=$((seconds * 20))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

# ---------------------------------------------------------------- install
cmake --install "$build" --prefix "$prefix" >/dev/null
icon_sizes=(16 22 24 32 48 64 128 256)
for f in bin/trazolo lib/trazolo/trazolo-decode share/trazolo/aide/Index.htm share/applications/trazolo.desktop \
         share/metainfo/org.trazolo.trazolo.metainfo.xml share/man/man1/trazolo.1.gz \
         share/icons/hicolor/scalable/apps/trazolo.svg \
         share/doc/trazolo/copyright share/doc/trazolo/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -d "$prefix/share/trazolo/Images" ] || fail "not installed: share/trazolo/Images"
for size in "${icon_sizes[@]}"; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/trazolo.png
  [ -f "$icon" ] || fail "not installed: icon ${size}x${size}"
  got=$(identify -format '%wx%h' "$icon")
  [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done
# The SVG drawn at the art's size by the desktop's renderer gives the art
# back, pixel for pixel.
rsvg-convert "$prefix/share/icons/hicolor/scalable/apps/trazolo.svg" -o "$tmp/svg.png"
svg_art=$(convert "$tmp/svg.png" -depth 8 rgba:- | md5sum)
png_art=$(convert "$prefix/share/icons/hicolor/32x32/apps/trazolo.png" -depth 8 rgba:- | md5sum)
[ "$svg_art" = "$png_art" ] || fail "the scalable icon is not the pixel art"
check_quiet() {
  local what=$1; shift
  local said
  said=$("$@" 2>&1) || fail "$what rejected: $said"
  [ -z "$said" ] || fail "$what: $said"
}
check_quiet "desktop entry" desktop-file-validate "$prefix/share/applications/trazolo.desktop"
appstream_ok() {
  local said
  said=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || fail "AppStream data rejected: $said"
  ! grep -qE '^[EWIP]: ' <<<"$said" || fail "AppStream data: $said"
}
appstream_ok "$prefix/share/metainfo/org.trazolo.trazolo.metainfo.xml"
# With the web links a publisher would give: the screenshot passes too.
cmake -DIN="$source/packaging/org.trazolo.trazolo.metainfo.xml.in" -DOUT="$tmp/linked.metainfo.xml" \
  -DHOMEPAGE=https://trazolo.example.org -DSCREENSHOT=https://trazolo.example.org/screenshot.png \
  -P "$source/packaging/metainfo.cmake"
grep -q '<screenshot type="default">' "$tmp/linked.metainfo.xml" || fail "no screenshot with a screenshot address"
appstream_ok "$tmp/linked.metainfo.xml"
man_warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$prefix/share/man/man1/trazolo.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "manual page: $man_warnings"
note "installed files and validators: ok"

# ---------------------------------------------------------------- command line
# No display, no home: these answer before any window could be made.
run_cli() {
  env -i PATH=/usr/bin:/bin "$prefix/bin/trazolo" "$@" >"$tmp/out" 2>"$tmp/err" && code=0 || code=$?
}
for option in --help -h; do
  run_cli "$option"
  [ "$code" = 0 ] || fail "$option exits $code"
  head -n1 "$tmp/out" | grep -qx 'Utilisation : trazolo \[OPTION\] \[FICHIER\]' || fail "$option: $(cat "$tmp/out")"
  [ ! -s "$tmp/err" ] || fail "$option wrote on stderr: $(cat "$tmp/err")"
done
run_cli --version
[ "$code" = 0 ] || fail "--version exits $code"
head -n1 "$tmp/out" | grep -qxE 'Trazolo [0-9]+\.[0-9]+' || fail "--version: $(cat "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "--version wrote on stderr"
run_cli --couleur=rouge
[ "$code" = 2 ] || fail "an unknown option exits $code"
[ ! -s "$tmp/out" ] || fail "an unknown option wrote on stdout"
head -n1 "$tmp/err" | grep -qx 'trazolo : option inconnue « --couleur=rouge »' || fail "unknown option: $(cat "$tmp/err")"
grep -q '^Utilisation : trazolo' "$tmp/err" || fail "no usage after an unknown option"
note "--help, --version and an unknown option answer without a display"

mapfile -t examples < <(cd "$prefix/share/trazolo/Images" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
prefix_before=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)

# ---------------------------------------------------------------- session
mkdir -p "$home/.run" "$work" "$stubs"
chmod 700 "$home/.run"
cat > "$stubs/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$home/opened"
EOF
chmod +x "$stubs/xdg-open"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&"$fd" || fail "Xvfb did not start"
exec {fd}>&-
export DISPLAY=":$display"
# The number can come before a client gets through on a busy machine.
for _ in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no client"

# Starts the installed program traced, from $work, in a clean environment;
# NAME=VALUE arguments are added to it, arguments after "--" go to the
# program. Sets app_pid and wid.
start_program() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do settings+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  (cd "$work" && exec env -i PATH="$stubs:/usr/bin:/bin" HOME="$home" DISPLAY="$DISPLAY" \
      XDG_RUNTIME_DIR="$home/.run" LANG=C.UTF-8 "${settings[@]}" \
      "$strace" -f -ff -qq -o "$tmp/trace" \
        -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat \
        "$prefix/bin/trazolo" "$@") &
  app_pid=$!
  wid=""
  wait_for 20 find_main_window || fail "the installed program showed no window"
}
find_main_window() {
  wid=$(xdotool search --onlyvisible --name '^Trazolo' | head -n1)
  [ -n "$wid" ]
}
stop_program() {
  # The key release may reach a window that is already gone.
  press ctrl+q 2>/dev/null || true
  wait_for 10 bash -c "! kill -0 $app_pid" || fail "Ctrl+Q did not end the program"
  wait "$app_pid" || true
  app_pid=""
}
press() {
  xdotool windowfocus --sync "$wid"
  xdotool key --clearmodifiers "$@"
}
# A dialog: a second viewable top-level window. Sets dialog.
find_dialog() {
  dialog=$(xdotool search --onlyvisible --name '.' | grep -vx "$wid" | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | tail -n1)
  [ -n "$dialog" ]
}
# Waits for the file dialog and types a name into its name field, which
# holds the focus when it opens.
answer_file_dialog() {
  wait_for 10 find_dialog || fail "no file dialog appeared"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
}
title_is() { [ "$(xdotool getwindowname "$wid")" = "$1" ]; }
strace=$(command -v strace)

start_program
normal_size=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
note "window $wid, $normal_size"

# Help: the installed page, through the desktop's opener.
press F1
wait_for 10 test -s "$home/opened" || fail "F1 opened nothing"
[ "$(cat "$home/opened")" = "file://$prefix/share/trazolo/aide/Index.htm" ] \
  || fail "F1 opened '$(cat "$home/opened")'"
note "F1 opens the installed help page"

# Save the new drawing: the dialog starts in the per-user folder.
user_dir=$home/Pictures/Trazolo
press ctrl+s
answer_file_dialog dessin.bmp
wait_for 10 test -s "$user_dir/dessin.bmp" || fail "the drawing was not saved into $user_dir"
[ "$(identify -format '%wx%h' "$user_dir/dessin.bmp")" = "561x417" ] || fail "saved file is not the picture"
wait_for 5 title_is "Trazolo : dessin.bmp" || fail "title after save: $(xdotool getwindowname "$wid")"
for f in "${examples[@]}"; do
  cmp -s "$prefix/share/trazolo/Images/$f" "$user_dir/$f" || fail "example $f not copied to $user_dir"
done
note "saved into $user_dir beside ${#examples[@]} example copies"

# Open a shipped example by its bare name: the open dialog starts in the
# per-user folder too. Saving it then rewrites the user's copy, never the
# installed original.
[ "${#examples[@]}" -gt 0 ] || fail "no example pictures are installed"
example=${examples[0]}
touch -d '2000-01-01' "$user_dir/$example"
press ctrl+o
answer_file_dialog "$example"
wait_for 10 title_is "Trazolo : $example" || fail "opening $example: title $(xdotool getwindowname "$wid")"
press ctrl+s
wait_for 10 test "$user_dir/$example" -nt "$user_dir/dessin.bmp" || fail "saving did not rewrite $user_dir/$example"
note "opened $example from the per-user folder and saved it there"
stop_program

# A high-density desktop: the layout must stay at its design pixels.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
start_program QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=2 QT_AUTO_SCREEN_SCALE_FACTOR=1 GDK_SCALE=2
dense_size=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$dense_size" = "$normal_size" ] || fail "window is $dense_size at 192 dpi, $normal_size at 96 dpi"
note "same window size on a 192 dpi desktop"
stop_program

# A picture named on the command line, by a path relative to the working
# folder, opens as Fichier > Ouvrir opens it.
pictures=$tmp/pictures
mkdir -p "$pictures"
cp "$prefix/share/trazolo/Images/$example" "$pictures/$example"
start_program -- "../pictures/$example"
wait_for 10 title_is "Trazolo : $example" || fail "opening $example from the command line: title $(xdotool getwindowname "$wid")"
note "a picture named on the command line opens"
stop_program

# One it refuses: the failure box over the untitled picture, and the program
# goes on once it is closed.
start_program -- "$pictures/absent.bmp"
wait_for 10 find_dialog || fail "no message for a picture that cannot be opened"
[ "$(xdotool getwindowname "$dialog")" = "Trazolo" ] || fail "message box titled $(xdotool getwindowname "$dialog")"
title_is "Trazolo : Sans titre" || fail "after a refused picture: title $(xdotool getwindowname "$wid")"
xdotool windowfocus --sync "$dialog" key Return
wait_for 10 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "message box stayed open"
kill -0 "$app_pid" || fail "a refused picture ended the program"
note "a picture it cannot open: message, untitled picture kept"
stop_program

# F1 with the page there and nothing on the path to show it: a box says
# where the page is.
mkdir -p "$tmp/nothing"
start_program PATH="$tmp/nothing"
press F1
wait_for 10 find_dialog || fail "F1 with nothing to show the page said nothing"
[ "$(xdotool getwindowname "$dialog")" = "Trazolo" ] || fail "F1 box titled $(xdotool getwindowname "$dialog")"
xdotool windowfocus --sync "$dialog" key Return
wait_for 10 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "F1 box stayed open"
note "F1 with nothing to show the page: a message"
stop_program

# ---------------------------------------------------------------- nothing else touched
[ -z "$(ls -A "$work")" ] || fail "wrote into its working folder: $(ls -A "$work")"
prefix_after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
[ "$prefix_before" = "$prefix_after" ] || fail "the program changed its install prefix"
# Every successful creating or changing call, by path. Reopening one of its
# own descriptors (/proc/self/fd/N) writes nowhere new.
outside=$(cat "$tmp"/trace.* \
  | grep -E '^(open|openat)\(.*O_(WRONLY|RDWR|CREAT)|^(creat|mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat)\(' \
  | grep -vE '= -1 ' \
  | grep -oE '"[^"]*"' | tr -d '"' | sort -u \
  | grep -vE "^($home|$prefix)(/|\$)|^/dev/(null|shm/.*)\$|^/proc/self/fd/[0-9]+\$" || true)
[ -z "$outside" ] || fail "wrote outside the prefix and home: $outside"
note "nothing written outside $prefix and $home"
# Without its help folder the program shows nothing and goes on.
rm -rf "$prefix/share/trazolo/aide"
: > "$home/opened"
start_program
press F1
# The open dialog showing proves F1 has been handled before it.
press ctrl+o
wait_for 10 find_dialog || fail "no file dialog after F1"
xdotool windowfocus --sync "$dialog" key Escape
wait_for 10 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "dialog stayed open"
kill -0 "$app_pid" || fail "F1 without the help folder ended the program"
[ ! -s "$home/opened" ] || fail "F1 without the help folder opened '$(cat "$home/opened")'"
stop_program
note "F1 without the help folder: nothing opened, program still running"
echo "PASS"
