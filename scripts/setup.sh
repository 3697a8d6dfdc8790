# Shared by test.sh and run.sh: install what is missing, configure, build.
# Sourced with QUENBY_BUILD_DIR and QUENBY_CMAKE_ARGS set by the caller, and
# QUENBY_BUILD_TARGETS when only those targets are to be built (empty: everything).

QUENBY_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libmpg123-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libtinyxml2-dev libminizip-dev libgtest-dev libgmock-dev libbenchmark-dev
  # the windows (Qt 6 Widgets), their text, and the virtual display of the screenshots
  qt6-base-dev fonts-dejavu-core xvfb xauth
  # independent judges used by the tests
  python3 python3-olefile python3-yaswfp libolecf-utils libgsf-bin ffmpeg pngcheck
  jpeginfo libjpeg-turbo-progs sox libxml2-utils nodejs node-acorn tmux python3-pil unrtf unzip
  mpg123 flvmeta
  # the memory bound of long movies (peak resident set of a tool run)
  time
  # the layout of changed lines (scripts/style.py)
  clang-format
)

quenby_missing_packages() {
  # One query for the whole list: each dpkg-query reads the whole package database
  # (about a tenth of a second of CPU), and this runs at every start of run.sh.
  local p name status missing=()
  local -A installed=()
  while read -r name status; do
    [ "$status" = 'install ok installed' ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${QUENBY_PACKAGES[@]}" 2>/dev/null)
  for p in "${QUENBY_PACKAGES[@]}"; do
    [ -n "${installed[$p]+set}" ] || missing+=("$p")
  done
  echo "${missing[@]}"
}

quenby_install() {
  local missing
  missing=$(quenby_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: $missing" >&2
    echo "Run this script as root, or install them with: sudo apt-get install $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || return 1
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing || return 1
}

quenby_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [ ! -f "$QUENBY_BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$QUENBY_BUILD_DIR" -G Ninja "${QUENBY_CMAKE_ARGS[@]}" || return 1
  fi
  local targets=()
  [ -z "${QUENBY_BUILD_TARGETS+set}" ] || targets=(--target "${QUENBY_BUILD_TARGETS[@]}")
  cmake --build "$QUENBY_BUILD_DIR" -j "$jobs" "${targets[@]}" || return 1
}
