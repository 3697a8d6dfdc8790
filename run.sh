#!/usr/bin/env bash
# Installs what is missing, builds the programs (quenby, tavro, swftool, quenby_samples and
# the bundles' launcher; not the tests), and runs quenby with the given arguments from the
# folder it was started in: paths are the user's.
# With no arguments it converts the small movies of samples/ into out/.
set -uo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")" && pwd) || exit 1
cd "$root" || exit 1
QUENBY_BUILD_DIR=build
QUENBY_CMAKE_ARGS=()
QUENBY_BUILD_TARGETS=(quenby tavro swftool quenby_samples launcher)
# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install >&2 || exit 1
quenby_build >&2 || exit 1
[ $# -gt 0 ] || exec "$root/$QUENBY_BUILD_DIR/app/quenby" convert samples/*.swf -o out/
cd "$here" || exit 1
exec "$root/$QUENBY_BUILD_DIR/app/quenby" "$@"
