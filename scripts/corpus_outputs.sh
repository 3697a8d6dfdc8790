#!/usr/bin/env bash
# Runs the decompiler, the conversion and the extraction over every corpus movie and keeps
# what they wrote and what each run cost, so that a restructuring can be shown to change no
# output byte and a change that multiplies a cost is seen before it lands.
#
#   scripts/corpus_outputs.sh write BUILD_DIR OUT_DIR       write every output into OUT_DIR
#   scripts/corpus_outputs.sh compare BUILD_DIR BASELINE    write them into a fresh folder and
#                                                           compare it with BASELINE
#
# Per movie (OUT_DIR/<path under the corpus>/): decompile.txt, decompile.err and
# decompile.status (swftool decompile --classes classes); conv.fla, conv.flp, conv_as/,
# convert.out, convert.err and convert.status (quenby convert --no); extract/, extract.out,
# extract.err and extract.status (quenby extract --all). Each command runs inside the
# movie's output folder with relative output names, so the logs hold no temporary path,
# and with settings folders of its own (in a scratch folder) and a fixed SOURCE_DATE_EPOCH;
# the logs name the movie's output folder OUT. Each job's costs go into the movie's
# run_costs.tsv (see scripts/corpus_costs.py), which the comparison of outputs leaves aside.
# QUENBY_CORPUS (default ../shared/corpus) and QUENBY_OUTPUT_JOBS (default 4) change the
# corpus and the number of movies done at once.
set -uo pipefail

usage() {
  cat >&2 <<EOF
usage: $0 write BUILD_DIR OUT_DIR | compare BUILD_DIR BASELINE
Every job's bytes written, CPU time and page faults are kept beside its outputs, in
run_costs.tsv. compare gives them per job kind, summed over the movies, before and after,
writes every movie's figures beside its fresh folder (FOLDER.costs.tsv), and flags a movie
whose bytes or page faults grew to more than twice the baseline's, by at least 64 KiB or
256 faults. CPU time is given but never flagged: it follows the machine's load.
Exit status: 0 when the outputs are equal and no cost grew; 1 when outputs differ; 4 when
a cost grew; 5 when both; 2 when the call is wrong or the costs cannot be read.
EOF
  exit 2
}
[ $# -eq 3 ] || usage
mode=$1
build=$(realpath "$2") || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(realpath "${QUENBY_CORPUS:-$root/../shared/corpus}") || exit 2
jobs=${QUENBY_OUTPUT_JOBS:-4}
for tool in "$build/tools/swftool" "$build/app/quenby"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first" >&2; exit 2; }
done

case "$mode" in
  write) out=$3 ;;
  compare) baseline=$(realpath "$3") || exit 2; out=$(mktemp -d) ;;
  *) usage ;;
esac
[ -e "$out" ] && [ -n "$(ls -A "$out" 2>/dev/null)" ] && [ "$mode" = write ] && {
  echo "$out is not empty" >&2; exit 2; }
mkdir -p "$out" || exit 2
out=$(realpath "$out")

# Every process started costs tens of milliseconds on a loaded machine, a fork as much as
# a program: the costs are read from the kernel's count of what the children of the
# movie's shell cost once waited for (/proc/PID/stat: minor and major faults, user and
# system clock ticks) before and after each job, and one program a movie sizes what the
# jobs made. The settings folders and those sizes go into a scratch folder taken away
# once at the end, so that no movie needs a process to clean up after it.
children_usage() {
  local stat fields
  read -r stat <"/proc/$BASHPID/stat"
  # shellcheck disable=SC2206
  fields=(${stat##*) })
  children=("${fields[8]}" "${fields[10]}" "${fields[13]}" "${fields[14]}")
}

# Runs one job on the movie inside its output folder: run_job KIND STDOUT COMMAND... writes
# the job's output into STDOUT, its errors into KIND.err and its exit status into
# KIND.status, and keeps for write_costs its CPU time and page faults and the names it made
# in the folder (its logs aside).
run_job() {
  local kind=$1 stdout=$2 entry children start user system
  shift 2
  local -A before=()
  for entry in *; do before[$entry]=1; done
  children_usage
  start=("${children[@]}")
  "$@" >"$stdout" 2>"$kind.err" </dev/null
  echo $? >"$kind.status"
  children_usage
  user=$(((children[2] - start[2]) * 100 / ticks))
  system=$(((children[3] - start[3]) * 100 / ticks))
  printf -v "usage[$kind]" '%d.%02d\t%d.%02d\t%d\t%d' $((user / 100)) $((user % 100)) $((system / 100)) \
    $((system % 100)) $((children[0] - start[0])) $((children[1] - start[1]))
  kinds+=("$kind")
  for entry in *; do
    case "$entry" in "$kind.out" | "$kind.err" | "$kind.status") continue ;; esac
    [ -n "${before[$entry]+set}" ] || made_by[$entry]=$kind
  done
}

# Writes run_costs.tsv, a line per job that run_job ran: the bytes of the files under the
# names it made, its user and system CPU seconds, its minor and major page faults.
# write_costs SIZES: SIZES is a file it may write.
write_costs() {
  local sizes=$1 kind start size
  local -A -i bytes=()
  if [ ${#made_by[@]} -gt 0 ]; then
    find "${!made_by[@]}" -type f -printf '%H\t%s\n' >"$sizes"
    while IFS=$'\t' read -r start size; do
      bytes[${made_by[$start]}]+=$size
    done <"$sizes"
  fi
  {
    printf 'job\tbytes\tuser_s\tsystem_s\tminor_faults\tmajor_faults\n'
    for kind in "${kinds[@]}"; do
      printf '%s\t%s\t%s\n' "$kind" "${bytes[$kind]:-0}" "${usage[$kind]}"
    done
  } >run_costs.tsv
}

one_movie() {
  local movie=$1 rel dir own
  rel=${movie#"$corpus"/}
  dir="$out/$rel"
  own="$scratch/$rel"
  mkdir -p "$dir" "$own/home" || return 1
  (
    cd "$dir" || exit 1
    shopt -s dotglob nullglob
    local kinds=()
    local -A made_by=() usage=()
    export HOME="$own/home" XDG_CONFIG_HOME="$own/home/config" XDG_DATA_HOME="$own/home/data" SOURCE_DATE_EPOCH=0
    run_job decompile decompile.txt "$build/tools/swftool" decompile --classes classes "$movie"
    run_job convert convert.out "$build/app/quenby" convert "$movie" -o conv.fla --no
    run_job extract extract.out "$build/app/quenby" extract "$movie" -o extract --all
    write_costs "$own/sizes"
    # The logs name the output folder, which differs from run to run.
    sed -i "s#$dir#OUT#g" convert.out convert.err extract.out extract.err decompile.err
  )
}
export -f children_usage run_job write_costs one_movie
ticks=$(getconf CLK_TCK)
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
export build corpus out ticks scratch

find "$corpus" -name '*.swf' -type f -print0 | sort -z | xargs -0 -n 1 -P "$jobs" bash -c 'one_movie "$1"' _
movies=$(find "$corpus" -name '*.swf' -type f | wc -l)
echo "outputs of $movies movies in $out"

costs=$root/scripts/corpus_costs.py
if [ "$mode" = write ]; then
  /usr/bin/python3 "$costs" summary "$out" || exit 2
  exit 0
fi

# The costs differ from run to run: they are no output.
if diff -r -x run_costs.tsv "$baseline" "$out" >"$out.diff" 2>&1; then
  echo "every output is byte-identical with $baseline"
  rm -f "$out.diff"
  status=0
else
  echo "outputs differ from $baseline (first lines of $out.diff; the new outputs stay in $out):"
  head -40 "$out.diff"
  status=1
fi
/usr/bin/python3 "$costs" compare --table "$out.costs.tsv" "$baseline" "$out"
case $? in
  0) ;;
  1) status=$((status | 4)); echo "a cost grew: the new outputs and their figures stay in $out" ;;
  *) echo "the costs could not be compared" >&2; exit 2 ;;
esac
[ $status -ne 0 ] || rm -rf "$out"
exit $status
