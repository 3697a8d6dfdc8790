#!/usr/bin/env bash
# The set-up's check of the Debian packages (scripts/setup.sh), against a dpkg-query of
# the test's own that knows every listed package but two: one it never heard of, one
# removed with its configuration kept. The check names exactly those two as missing, and
# asks dpkg-query once, as run.sh does at each start, however many packages are listed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cat >"$work/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo started >>"$FAKE_STARTS"
format=
packages=()
while [ $# -gt 0 ]; do
  case "$1" in
    -W) ;;
    -f) shift; format=$1 ;;
    -f=*) format=${1#-f=} ;;
    *) packages+=("$1") ;;
  esac
  shift
done
status=0
for p in "${packages[@]}"; do
  if [ "$p" = "$FAKE_UNKNOWN" ]; then
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
    continue
  fi
  state='install ok installed'
  [ "$p" = "$FAKE_REMOVED" ] && state='deinstall ok config-files'
  line=${format//'${Package}'/$p}
  printf '%b' "${line//'${Status}'/$state}"
done
exit $status
FAKE
chmod +x "$work/dpkg-query"
# shellcheck source=scripts/setup.sh
. "$root/scripts/setup.sh"
export FAKE_STARTS="$work/starts" FAKE_UNKNOWN=${QUENBY_PACKAGES[0]} FAKE_REMOVED=${QUENBY_PACKAGES[${#QUENBY_PACKAGES[@]} - 1]}
: >"$FAKE_STARTS"
missing=$(PATH="$work:$PATH" quenby_missing_packages)
starts=$(wc -l <"$FAKE_STARTS")
status=0
if [ "$missing" != "$FAKE_UNKNOWN $FAKE_REMOVED" ]; then
  echo "missing: '$missing', where '$FAKE_UNKNOWN $FAKE_REMOVED' are" >&2
  status=1
fi
if [ "$starts" -ne 1 ]; then
  echo "dpkg-query started $starts times for ${#QUENBY_PACKAGES[@]} packages, where once does" >&2
  status=1
fi
exit $status
