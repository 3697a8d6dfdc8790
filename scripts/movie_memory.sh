#!/usr/bin/env bash
# Measures the peak memory of every job (quenby convert, tavro, quenby extract --all) on
# movies heavy with fonts or shapes and on the corpus, where what a job keeps per glyph,
# shape or object shows.
#
#   scripts/movie_memory.sh [--limit MB] [--fonts] [--font-movie OPTIONS]... [--shape-movie OPTIONS]...
#                           [--initclip-movie OPTIONS]... [--corpus] BUILD_DIR [MOVIE...]
#
# --fonts adds a movie of 40 fonts of 600 glyphs (scripts/font_movie.py), each used by a
# static and an edit text; --font-movie adds one that font_movie.py writes with OPTIONS
# (such as "--edges 24", "--fonts 80" or "--version 7"), once per --font-movie given;
# --shape-movie adds one that scripts/shape_movie.py writes with OPTIONS (such as
# "--version 7"; an empty OPTIONS gives its 11,000 shapes shown over many frames), once
# per --shape-movie given; --initclip-movie adds one that scripts/initclip_movie.py writes
# with OPTIONS (an empty OPTIONS gives its 4,000 init clips that all declare one name),
# once per --initclip-movie given; --corpus adds every movie of the corpus (QUENBY_CORPUS, by
# default ../shared/corpus beside the project). Each job runs under /usr/bin/time with its
# own settings folders; one line a job gives the peak resident set and the CPU time (user
# + system), and the end gives each job's largest peak and its movie. --limit makes the
# exit status 1 when a job's peak exceeds MB megabytes. A job that fails on the font movie
# or a movie named makes the exit status 1 as well; on a corpus movie it is only reported
# (some corpus movies are damaged on purpose).
set -uo pipefail

usage() {
  echo "usage: $0 [--limit MB] [--fonts] [--font-movie OPTIONS]... [--shape-movie OPTIONS]... [--initclip-movie OPTIONS]... [--corpus] BUILD_DIR [MOVIE...]" >&2
  exit 2
}
limit=
fonts=
font_movies=()
shape_movies=()
initclip_movies=()
corpus=
while [ $# -gt 0 ]; do
  case "$1" in
    --limit) [ $# -ge 2 ] || usage; limit=$2; shift 2 ;;
    --fonts) fonts=1; shift ;;
    --font-movie) [ $# -ge 2 ] || usage; font_movies+=("$2"); shift 2 ;;
    --shape-movie) [ $# -ge 2 ] || usage; shape_movies+=("$2"); shift 2 ;;
    --initclip-movie) [ $# -ge 2 ] || usage; initclip_movies+=("$2"); shift 2 ;;
    --corpus) corpus=1; shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1") || exit 2
shift
[ -n "$fonts$corpus" ] || [ ${#font_movies[@]} -gt 0 ] || [ ${#shape_movies[@]} -gt 0 ] ||
  [ ${#initclip_movies[@]} -gt 0 ] || [ $# -gt 0 ] || usage
for tool in "$build/app/quenby" "$build/converter/tavro"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
declare -A top_kb top_movie

# Runs one job in a fresh folder; prints its peak and CPU time. Answers 1 when it failed
# and 2 when it went over the limit.
measure() {
  local label=$1 name=$2
  shift 2
  local dir="$scratch/job"
  rm -rf "$dir"
  mkdir -p "$dir/home" || return 1
  (
    cd "$dir" || exit 1
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" \
      XDG_STATE_HOME="$dir/home/state" XDG_CACHE_HOME="$dir/home/cache" SOURCE_DATE_EPOCH=0
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>&1 </dev/null
  )
  local rc=$?
  local kb user sys
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
  user=$(sed -n 's/.*User time (seconds): //p' "$dir/time.txt")
  sys=$(sed -n 's/.*System time (seconds): //p' "$dir/time.txt")
  rm -rf "$dir"
  kb=${kb:-0}
  awk -v m="$label" -v n="$name" -v kb="$kb" -v u="${user:-0}" -v s="${sys:-0}" -v rc="$rc" \
    'BEGIN { printf "%-60s %-12s %8.1f MB %8.2f s  %s\n", m, n, kb / 1024, u + s, rc == 0 ? "" : "failed (" rc ")" }'
  if [ "$kb" -gt "${top_kb[$name]:-0}" ]; then
    top_kb[$name]=$kb
    top_movie[$name]=$label
  fi
  [ -z "$limit" ] || [ "$kb" -le $((limit * 1024)) ] || return 2
  [ "$rc" -eq 0 ] || return 1
}

# The three jobs on one movie; `strict` says whether a failed job fails the run.
run_jobs() {
  local movie=$1 label=$2 strict=$3 rc
  for job in convert tavro extract-all; do
    case $job in
      convert) measure "$label" "$job" "$build/app/quenby" convert "$movie" -o out.fla --no ;;
      tavro) measure "$label" "$job" "$build/converter/tavro" "$movie" -o out.fla --no --no-open ;;
      extract-all) measure "$label" "$job" "$build/app/quenby" extract "$movie" -o out --all ;;
    esac
    rc=$?
    if [ "$rc" -eq 2 ] || { [ "$rc" -eq 1 ] && [ "$strict" = 1 ]; }; then
      status=1
    fi
  done
}

printf "%-60s %-12s %11s %10s\n" movie job peak cpu
if [ -n "$fonts" ]; then
  python3 "$here/font_movie.py" "$scratch/fonts.swf" || exit 1
  run_jobs "$scratch/fonts.swf" "40 fonts of 600 glyphs" 1
fi
for options in "${font_movies[@]}"; do
  # The options are font_movie.py's own, split as words.
  # shellcheck disable=SC2086
  python3 "$here/font_movie.py" $options "$scratch/fonts.swf" || exit 1
  run_jobs "$scratch/fonts.swf" "font movie $options" 1
done
for options in "${shape_movies[@]}"; do
  # shellcheck disable=SC2086
  python3 "$here/shape_movie.py" $options "$scratch/shapes.swf" || exit 1
  run_jobs "$scratch/shapes.swf" "shape movie $options" 1
done
for options in "${initclip_movies[@]}"; do
  # shellcheck disable=SC2086
  python3 "$here/initclip_movie.py" $options "$scratch/initclips.swf" || exit 1
  run_jobs "$scratch/initclips.swf" "init-clip movie $options" 1
done
for movie in "$@"; do
  run_jobs "$(realpath "$movie")" "$movie" 1
done
if [ -n "$corpus" ]; then
  root=${QUENBY_CORPUS:-$here/../../shared/corpus}
  [ -d "$root" ] || { echo "no corpus at $root (set QUENBY_CORPUS)" >&2; exit 1; }
  root=$(realpath "$root")
  while IFS= read -r movie; do
    run_jobs "$movie" "${movie#"$root"/}" 0
  done < <(find "$root" -name '*.swf' -type f | sort)
fi
echo
for job in convert tavro extract-all; do
  [ -n "${top_kb[$job]:-}" ] || continue
  awk -v n="$job" -v kb="${top_kb[$job]}" -v m="${top_movie[$job]}" \
    'BEGIN { printf "largest peak of %-12s %8.1f MB  %s\n", n, kb / 1024, m }'
done
exit $status
