#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh              the whole suite
#   ./test.sh --sanitize   the whole suite under ASan + UBSan (build-sanitize/), plus bounded fuzzing
#   ./test.sh --long       also the long suites (label "long")
#   ./test.sh -R REGEX     only the tests whose names match
set -uo pipefail
cd "$(dirname "$0")" || exit 1

QUENBY_BUILD_DIR=build
QUENBY_CMAKE_ARGS=()
labels_exclude=long
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) QUENBY_BUILD_DIR=build-sanitize; QUENBY_CMAKE_ARGS+=(-DSANITIZE=ON -DQUENBY_BENCH=OFF) ;;
    --long) labels_exclude="" ;;
    -R) shift; ctest_args+=(-R "$1") ;;
    *) echo "usage: ./test.sh [--sanitize] [--long] [-R REGEX]" >&2; exit 2 ;;
  esac
  shift
done

# shellcheck source=scripts/setup.sh
. scripts/setup.sh
quenby_install || exit 1
quenby_build || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ -n "$labels_exclude" ] && ctest_args+=(-LE "$labels_exclude")
ctest --test-dir "$QUENBY_BUILD_DIR" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "${ctest_args[@]}"
