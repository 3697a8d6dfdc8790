#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh              the whole suite
#   ./test.sh --sanitize   the whole suite under ASan + UBSan (build-sanitize/), the heap's thread tests
#                          under ThreadSanitizer (build-tsan/), plus bounded fuzzing
#   ./test.sh --long       also the long suites (label "long")
#   ./test.sh -R REGEX     only the tests whose names match
set -uo pipefail
cd "$(dirname "$0")" || exit 1

QUENBY_BUILD_DIR=build
QUENBY_CMAKE_ARGS=()
labels_exclude=long
ctest_args=()
fuzz=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) QUENBY_BUILD_DIR=build-sanitize; QUENBY_CMAKE_ARGS+=(-DSANITIZE=ON -DQUENBY_BENCH=OFF); fuzz=1 ;;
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
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
[ -n "$labels_exclude" ] && ctest_args+=(-LE "$labels_exclude")
ctest_log="$QUENBY_BUILD_DIR/Testing/test.sh.log"
mkdir -p "$(dirname "$ctest_log")"
ctest --test-dir "$QUENBY_BUILD_DIR" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "${ctest_args[@]}" |
  tee "$ctest_log"
status=${PIPESTATUS[0]}
# A skipped test judged nothing: the run's last words say how many and why.
skipped=$(grep -c ' (Skipped)$' "$ctest_log")
if [ "$skipped" -gt 0 ]; then
  corpus=$(realpath -m ../shared/corpus)
  if [ -d "$corpus" ]; then
    echo "Skipped: $skipped tests (named above)."
  else
    echo "Skipped: $skipped tests. The corpus the tests read is missing: $corpus (README.md says what it is)."
  fi
fi
[ "$fuzz" -eq 1 ] || exit $status

# The small-object heap hands blocks between threads. The tree above allocates plainly
# (the pools would hide a use after free from its sanitizer), so the heap's thread tests
# run again in a ThreadSanitizer tree of their own.
echo "The small-object heap's thread tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DQUENBY_BENCH=OFF -DQUENBY_ONLY_FOLDERS="LowCoreBase;platform;LowCore;testing" >/dev/null || exit 1
cmake --build build-tsan -j "$(nproc 2>/dev/null || echo 2)" --target LowCore_tests || exit 1
TSAN_OPTIONS=halt_on_error=1 build-tsan/LowCore/LowCore_tests \
  --gtest_filter='SmallObjectPool.AThreadEndingWhileItsLastBlockIsFreedElsewhereReleasesItsHeapOnce:SmallObjectPool.BlocksPassedBetweenThreadsAreNeverHandedOutTwice:SmallObjectPool.AMovieReadAndFreedOnAWorkerThreadGivesItsMemoryBack' ||
  status=1

# The fuzzers: a clang tree of its own, each fuzzer run for a bounded time
# (QUENBY_FUZZ_SECONDS, 60 by default) from the corpus movies as seeds.
echo "Fuzzing for ${QUENBY_FUZZ_SECONDS:-60} s per fuzzer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUENBY_FUZZ=ON -DSANITIZE=ON -DQUENBY_BENCH=OFF \
  -DBUILD_TESTING=OFF -DQUENBY_ONLY_FOLDERS="LowCoreBase;platform;LowCore;testing;as;as2;media;fla;flaer;swc;pi_code;vexa;appbase;gui;app" >/dev/null || exit 1
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" || exit 1
for fuzzer in build-fuzz/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  mkdir -p "$work/new" "$work/seeds"
  # A fuzzer NAME_fuzz may come with a seed writer NAME_seeds in fuzz-tools/.
  seeder="build-fuzz/fuzz-tools/${name%_fuzz}_seeds"
  [ -x "$seeder" ] && "$seeder" "$work/seeds" >/dev/null
  mkdir -p build-fuzz/artifacts
  if ! "$fuzzer" -max_total_time="${QUENBY_FUZZ_SECONDS:-60}" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="build-fuzz/artifacts/$name-" \
       -print_final_stats=1 "$work/new" "$work/seeds" ../shared/corpus >"$work/log" 2>&1; then
    tail -40 "$work/log"
    echo "FUZZER FAILED: $name (the input that failed is in build-fuzz/artifacts/)"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$work/log" | sed "s/^/$name: /"
  fi
  rm -rf "$work"
done
exit $status
