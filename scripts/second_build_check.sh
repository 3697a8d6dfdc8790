#!/usr/bin/env bash
# Whether a second build of the programs run.sh builds has nothing to do, in a build tree
# that has just built them:
#   scripts/second_build_check.sh NINJA BUILD_DIR
# Ninja's dry run names every step that would still run, and why (-d explain). It reads
# a copy of the manifest, which no rule of the tree makes: otherwise CMake's check of its
# globbed folders, which looks at every build whether a folder gained a file, would stand
# in front of the rest, and a dry run stops at it.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/second_build_check.sh NINJA BUILD_DIR" >&2; exit 2; }
ninja=$1
build=$2
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
read -r -a targets < <(sed -n 's/^QUENBY_BUILD_TARGETS=(\(.*\))$/\1/p' "$root/run.sh")
[ ${#targets[@]} -gt 0 ] || { echo "run.sh names no programs to build" >&2; exit 1; }
manifest=$(mktemp) || exit 1
trap 'rm -f "$manifest"' EXIT
cp "$build/build.ninja" "$manifest" || exit 1
said=$("$ninja" -C "$build" -f "$manifest" -n -d explain "${targets[@]}" 2>&1) || { echo "$said"; exit 1; }
echo "$said"
if ! grep -qx 'ninja: no work to do.' <<<"$said"; then
  echo "A build of ${targets[*]} with nothing changed since the last still runs the steps above." >&2
  exit 1
fi
