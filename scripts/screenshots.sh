#!/usr/bin/env bash
# Pictures of the window in each of its states, for review:
#   scripts/screenshots.sh [FOLDER] [MOVIE]
# Builds the picture taker, starts a virtual display (Xvfb) and writes one PNG per
# state into FOLDER (screenshots/ by default): the Convert panel folded and open, with a
# long name, with its patches menu and with its log; the turn to the Extract panel
# half-way; the Extract panel with its choices and its log; the About panel.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
folder=${1:-screenshots}
QUENBY_BUILD_DIR=${QUENBY_BUILD_DIR:-build}
QUENBY_CMAKE_ARGS=()
# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install >&2 || exit 1
if [ ! -f "$QUENBY_BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$QUENBY_BUILD_DIR" -G Ninja >&2 || exit 1
fi
cmake --build "$QUENBY_BUILD_DIR" --target quenby_screenshots >&2 || exit 1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
# A screen of its own, larger than the window and its menus.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$QUENBY_BUILD_DIR/app/gui/quenby_screenshots" "$folder" "${@:2}" || exit 1
