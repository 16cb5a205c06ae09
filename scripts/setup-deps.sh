#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Harmless to re-run: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev-tools qt6-translations-l10n
  libgl-dev libemf2svg-dev libwmf-dev libcups2-dev libseccomp-dev libxcb1-dev libxcb-randr0-dev libxcb-xkb-dev
  libfontconfig-dev
  # game controllers and joysticks as a switch
  libsdl2-dev
  # scan cues: speech over speech-dispatcher with espeak-ng's French voice,
  # short sounds (qt6-declarative-dev: Qt's speech CMake files need it)
  qt6-speech-dev qt6-speech-speechd-plugin qt6-multimedia-dev qt6-declarative-dev
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  googletest libgtest-dev
  # fonts: a metric-compatible "MS Sans Serif"
  fonts-wine fonts-dejavu-core
  # desktop end-to-end tests
  xvfb xauth xdotool x11-utils imagemagick xclip openbox python3-xlib
  # printing end-to-end tests
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  # install checks; the package's checks, and a pristine Debian root for
  # packaging/pristine-check.sh
  desktop-file-utils appstream librsvg2-bin strace lintian debootstrap
  # the source layout check (scripts/format.sh --check)
  clang-format
  # benchmarks: X client library of the start-up probe, a peer drawing program
  libx11-dev mtpaint
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
