#!/usr/bin/env bash
# Installs what is missing, builds, and runs the quenby program with the given arguments.
# With no arguments it converts the small movies of samples/ into out/.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
QUENBY_BUILD_DIR=build
QUENBY_CMAKE_ARGS=()
# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install >&2 || exit 1
quenby_build >&2 || exit 1
[ $# -gt 0 ] || set -- convert samples/*.swf -o out/
exec "$QUENBY_BUILD_DIR/app/quenby" "$@"
