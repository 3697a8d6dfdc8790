#!/usr/bin/env bash
# Runs the decompiler, the conversion and the extraction over every corpus movie and keeps
# what they wrote, so that a restructuring can be shown to change no output byte.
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
# and with its own settings folders and a fixed SOURCE_DATE_EPOCH; the logs name the
# movie's output folder OUT.
# QUENBY_CORPUS (default ../shared/corpus) and QUENBY_OUTPUT_JOBS (default 4) change the
# corpus and the number of movies done at once. Exit status 0 when the outputs are equal.
set -uo pipefail

usage() {
  echo "usage: $0 write BUILD_DIR OUT_DIR | compare BUILD_DIR BASELINE" >&2
  exit 2
}
[ $# -eq 3 ] || usage
mode=$1
build=$(realpath "$2") || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(realpath "${QUENBY_CORPUS:-$root/../shared/corpus}") || exit 2
jobs=${QUENBY_OUTPUT_JOBS:-4}
for tool in "$build/tools/swftool" "$build/app/quenby"; do
  [ -x "$tool" ] || { echo "$tool is missing: build first" >&2; exit 1; }
done

case "$mode" in
  write) out=$3 ;;
  compare) baseline=$(realpath "$3") || exit 2; out=$(mktemp -d) ;;
  *) usage ;;
esac
[ -e "$out" ] && [ -n "$(ls -A "$out" 2>/dev/null)" ] && [ "$mode" = write ] && {
  echo "$out is not empty" >&2; exit 1; }
mkdir -p "$out" || exit 1
out=$(realpath "$out")

one_movie() {
  local movie=$1 rel dir
  rel=${movie#"$corpus"/}
  dir="$out/$rel"
  mkdir -p "$dir/home" || return 1
  (
    cd "$dir" || exit 1
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" SOURCE_DATE_EPOCH=0
    "$build/tools/swftool" decompile --classes classes "$movie" >decompile.txt 2>decompile.err </dev/null
    echo $? >decompile.status
    "$build/app/quenby" convert "$movie" -o conv.fla --no >convert.out 2>convert.err </dev/null
    echo $? >convert.status
    "$build/app/quenby" extract "$movie" -o extract --all >extract.out 2>extract.err </dev/null
    echo $? >extract.status
    # The logs name the output folder, which differs from run to run.
    sed -i "s#$dir#OUT#g" convert.out convert.err extract.out extract.err decompile.err
  )
  rm -rf "$dir/home"
}
export -f one_movie
export build corpus out

find "$corpus" -name '*.swf' -type f -print0 | sort -z | xargs -0 -n 1 -P "$jobs" bash -c 'one_movie "$1"' _
# Beside the corpus, movies that scripts write, done the same way under OUT_DIR/generated/:
# one of a published game's shape (scripts/game_movie.py). Their logs name the folder they
# were written into GENERATED.
gen=$(mktemp -d) || exit 1
mkdir -p "$gen/generated" && python3 "$root/scripts/game_movie.py" "$gen/generated/game.swf" || {
  echo "the generated movies cannot be written" >&2; rm -rf "$gen"; exit 1; }
corpus=$gen one_movie "$gen/generated/game.swf"
sed -i "s#$gen#GENERATED#g" "$out/generated/game.swf/"*.out "$out/generated/game.swf/"*.err
rm -rf "$gen"
movies=$(find "$corpus" -name '*.swf' -type f | wc -l)
echo "outputs of $movies movies in $out"

[ "$mode" = compare ] || exit 0
if diff -r "$baseline" "$out" >"$out.diff" 2>&1; then
  echo "every output is byte-identical with $baseline"
  rm -rf "$out" "$out.diff"
  exit 0
fi
echo "outputs differ from $baseline (first lines of $out.diff; the new outputs stay in $out):"
head -40 "$out.diff"
exit 1
