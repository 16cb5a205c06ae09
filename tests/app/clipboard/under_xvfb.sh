#!/usr/bin/env bash
# Runs a Qt test program on a private Xvfb, on Qt's X11 platform: for tests
# that need the real X11 clipboard and another client on the same server.
# Usage: under_xvfb.sh PROGRAM [ARGS...]
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
e2e_init
e2e_start_xvfb
QT_QPA_PLATFORM=xcb "$@"
