#!/usr/bin/env bash
# Installs what is missing, builds, and runs the quenby program with the given arguments.
# With no arguments it converts the small movie in samples/.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
QUENBY_BUILD_DIR=build
QUENBY_CMAKE_ARGS=()
# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install >&2 || exit 1
quenby_build >&2 || exit 1
exec "$QUENBY_BUILD_DIR/app/quenby" "$@"
