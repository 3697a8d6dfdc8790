#!/usr/bin/env bash
# Runs a window program on a virtual X server of its own:
#   scripts/on_xvfb.sh PROGRAM [ARGS...]
# The window tests run on the offscreen platform; the few whose fault lies in what the
# X11 platform does with keys (a text field that takes Ctrl+E as the end of its line,
# the menu bar holding the keyboard after Alt) run here once more.
set -uo pipefail
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
command -v xauth >/dev/null || { echo "xauth is missing (Debian package xauth)" >&2; exit 1; }
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
