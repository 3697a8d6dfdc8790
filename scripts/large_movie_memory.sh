#!/usr/bin/env bash
# Measures the peak memory and the CPU time of the conversion (quenby and tavro), the
# decompiler and the extraction on long movies, where whatever is kept per frame shows.
#
#   scripts/large_movie_memory.sh [--limit MB] [--keep DIR] [--movie KIND] [--jobs JOBS]
#                                 BUILD_DIR FRAMES...
#
# For each FRAMES it writes a movie of that many frames (quenby_samples --large) and runs
# the jobs of its KIND on it under /usr/bin/time, each with its own settings folders; one
# line a job gives the peak resident set and the CPU time (user + system). KIND is
#   shapes   eight shapes moving in every frame (the default): convert, tavro,
#            extract-shapes (--shapes swf), extract-all (--all);
#   busy     a script, a block of streaming sound and a move in every frame, and a
#            sprite of 1,000 frames with a script in each: convert, tavro, decompile
#            (swftool decompile), extract-all, extract-scripts (--scripts as),
#            extract-frames (--frames swf), extract-sounds (--sounds wav);
#   scripts  a small script in every frame and nothing else: convert, tavro, decompile,
#            extract-all.
# --jobs runs only the named jobs of the kind (a list with commas). --keep keeps every
# output in DIR/FRAMES/ (to compare them between builds; the logs name the movie MOVIE
# and the job's folder OUT); --limit makes the exit status 1 when a job's peak exceeds
# MB megabytes. A job that fails makes the exit status 1 as well.
set -uo pipefail

usage() {
  echo "usage: $0 [--limit MB] [--keep DIR] [--movie shapes|busy|scripts] [--jobs JOB,...] BUILD_DIR FRAMES..." >&2
  exit 2
}
limit=
keep=
kind=shapes
only=
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) [ $# -ge 2 ] || usage; limit=$2; shift 2 ;;
    --keep) [ $# -ge 2 ] || usage; keep=$2; shift 2 ;;
    --movie) [ $# -ge 2 ] || usage; kind=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; only=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || usage
case "$kind" in
  shapes) options=(); jobs=(convert tavro extract-shapes extract-all) ;;
  busy) options=(--moves 1 --scripts --sound --sprite)
        jobs=(convert tavro decompile extract-all extract-scripts extract-frames extract-sounds) ;;
  scripts) options=(--moves 0 --scripts); jobs=(convert tavro decompile extract-all) ;;
  *) echo "$0: no movie kind '$kind' (shapes, busy or scripts)" >&2; exit 2 ;;
esac
if [ -n "$only" ]; then
  IFS=, read -r -a chosen <<<"$only"
  for job in "${chosen[@]}"; do
    case " ${jobs[*]} " in
      *" $job "*) ;;
      *) echo "$0: the $kind movie has no job '$job' (${jobs[*]})" >&2; exit 2 ;;
    esac
  done
  jobs=("${chosen[@]}")
fi
build=$(realpath "$1") || exit 2
shift
for tool in "$build/app/quenby" "$build/app/quenby_samples" "$build/converter/tavro" "$build/tools/swftool"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# Runs one job in its own folder; prints its peak and CPU time.
measure() {
  local frames=$1 name=$2 dir=$3
  shift 3
  mkdir -p "$dir/home" || return 1
  (
    cd "$dir" || exit 1
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" \
      XDG_STATE_HOME="$dir/home/state" XDG_CACHE_HOME="$dir/home/cache" SOURCE_DATE_EPOCH=0
    /usr/bin/time -v -o time.txt "$@" >"$name.out" 2>"$name.err" </dev/null
  )
  local rc=$?
  local kb user sys
  # The logs name the movie and the output folder, which differ from run to run.
  sed -i -e "s#$movie#MOVIE#g" -e "s#$dir#OUT#g" "$dir/$name.out" "$dir/$name.err"
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
  user=$(sed -n 's/.*User time (seconds): //p' "$dir/time.txt")
  sys=$(sed -n 's/.*System time (seconds): //p' "$dir/time.txt")
  rm -rf "$dir/home" "$dir/time.txt"
  awk -v f="$frames" -v k="$kind" -v n="$name" -v kb="$kb" -v u="$user" -v s="$sys" -v rc="$rc" \
    'BEGIN { printf "%7d  %-8s %-16s %8.1f MB %8.2f s  %s\n", f, k, n, kb / 1024, u + s, rc == 0 ? "" : "FAILED (" rc ")" }'
  [ "$rc" -eq 0 ] || return 1
  [ -z "$limit" ] || [ "$kb" -le $((limit * 1024)) ] || return 1
}

# The command line of one job on $movie, run in the job's folder, into `cmd`.
command_of() {
  case "$1" in
    convert) cmd=("$build/app/quenby" convert "$movie" -o conv.fla --no) ;;
    tavro) cmd=("$build/converter/tavro" "$movie" -o tavro.fla --no --no-open) ;;
    decompile) cmd=("$build/tools/swftool" decompile "$movie") ;;
    extract-shapes) cmd=("$build/app/quenby" extract "$movie" -o extract --shapes swf) ;;
    extract-all) cmd=("$build/app/quenby" extract "$movie" -o extract --all) ;;
    extract-scripts) cmd=("$build/app/quenby" extract "$movie" -o extract --scripts as) ;;
    extract-frames) cmd=("$build/app/quenby" extract "$movie" -o extract --frames swf) ;;
    extract-sounds) cmd=("$build/app/quenby" extract "$movie" -o extract --sounds wav) ;;
  esac
}

printf "%7s  %-8s %-16s %11s %10s\n" frames movie job peak cpu
for frames in "$@"; do
  movie_dir="$scratch/$frames"
  mkdir -p "$movie_dir"
  "$build/app/quenby_samples" --large "$frames" "${options[@]}" "$movie_dir" >/dev/null || { status=1; continue; }
  movie="$movie_dir/large.swf"
  work=${keep:+$keep/$frames}
  work=${work:-$scratch/out-$frames}
  mkdir -p "$work" || exit 1
  work=$(realpath "$work")
  for job in "${jobs[@]}"; do
    command_of "$job"
    measure "$frames" "$job" "$work/$job" "${cmd[@]}" || status=1
  done
  [ -n "$keep" ] || rm -rf "$work"
  rm -rf "$movie_dir"
done
exit $status
