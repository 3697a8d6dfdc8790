#!/usr/bin/env bash
# Pictures of the window in each of its states, for review:
#   scripts/screenshots.sh [FOLDER] [MOVIE]
#   scripts/screenshots.sh tavro [FOLDER] [MOVIE]
# Builds the picture taker, starts a virtual display (Xvfb) and writes one PNG per
# state into FOLDER (screenshots/ by default): the Convert panel folded and open, with a
# long name, with its patches menu and with its log; the turn to the Extract panel
# half-way; the Extract panel with its choices and its log; the About panel. With
# "tavro", tavro's window instead: empty, idle, running, finished, on a category with
# colour cells and folded; its preferences, About and Components sheets.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
program=quenby
if [ "${1:-}" = tavro ]; then program=tavro; shift; fi
folder=${1:-screenshots}
QUENBY_BUILD_DIR=${QUENBY_BUILD_DIR:-build}
QUENBY_CMAKE_ARGS=()
# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install >&2 || exit 1
if [ ! -f "$QUENBY_BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$QUENBY_BUILD_DIR" -G Ninja >&2 || exit 1
fi
cmake --build "$QUENBY_BUILD_DIR" --target "${program}_screenshots" >&2 || exit 1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
if [ "$program" = tavro ]; then
  # A few component packages for the Components sheet.
  packages=$(mktemp -d) || exit 1
  trap 'rm -rf "$packages"' EXIT
  /usr/bin/python3 testing/swc_packages.py "$packages" >/dev/null || exit 1
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    "$QUENBY_BUILD_DIR/converter/gui/tavro_screenshots" "$folder" "${2:-samples/shapes.swf}" "$packages" || exit 1
  exit 0
fi
# A screen of its own, larger than the window and its menus.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$QUENBY_BUILD_DIR/app/gui/quenby_screenshots" "$folder" "${@:2}" || exit 1
