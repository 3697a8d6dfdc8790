#!/usr/bin/env bash
# Assembles the application bundles Quenby.app and Tavro.app from a build tree:
#   scripts/make_bundles.sh [BUILD_DIR [OUT_DIR]]      (defaults: build, BUILD_DIR/bundles)
# Each bundle is a folder with Contents/Info.plist, the launcher as its executable
# Contents/MacOS/NAME, the program itself as Contents/MacOS/NAME.real, and its resources
# in Contents/Resources, and the files the program keeps for itself (its window program,
# quenby's video recoder) in Contents/lib/quenby, where it looks for them beside its own
# folder. Started as Contents/MacOS/NAME, the launcher checks the system version the
# bundle declares and then runs the program with the same arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/bundles}
version=${QUENBY_BUNDLE_VERSION:-0.1}

for needed in "$build/launcher/launcher" "$build/app/quenby" "$build/converter/tavro" \
              "$build/lib/quenby/quenby_window" "$build/lib/quenby/quenby_recoder.so" "$build/lib/quenby/tavro_window"; do
  if [ ! -x "$needed" ]; then
    echo "make_bundles: $needed is missing; build first (cmake --build $build)" >&2
    exit 1
  fi
done

# bundle NAME EXECUTABLE PROGRAM RESOURCES DISPLAY_NAME MINIMUM_SYSTEM_VERSION|"" PROGRAM_FILE...
bundle() {
  local name=$1 exe=$2 program=$3 resources=$4 display=$5 minimum=$6
  shift 6
  local app="$out/$name.app"
  rm -rf "$app"
  mkdir -p "$app/Contents/MacOS" "$app/Contents/Resources" "$app/Contents/lib/quenby"
  cp "$build/launcher/launcher" "$app/Contents/MacOS/$exe"
  cp "$program" "$app/Contents/MacOS/$exe.real"
  cp -R "$resources/." "$app/Contents/Resources/"
  local file
  for file in "$@"; do
    cp "$build/lib/quenby/$file" "$app/Contents/lib/quenby/"
  done
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n'
    printf '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
    printf '<plist version="1.0">\n<dict>\n'
    printf '\t<key>CFBundleDisplayName</key>\n\t<string>%s</string>\n' "$display"
    printf '\t<key>CFBundleExecutable</key>\n\t<string>%s</string>\n' "$exe"
    printf '\t<key>CFBundleName</key>\n\t<string>%s</string>\n' "$name"
    printf '\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n'
    printf '\t<key>CFBundleVersion</key>\n\t<string>%s</string>\n' "$version"
    if [ -n "$minimum" ]; then
      printf '\t<key>LSEnvironment</key>\n\t<dict>\n'
      printf '\t\t<key>MinimumSystemVersion</key>\n\t\t<string>%s</string>\n\t</dict>\n' "$minimum"
    fi
    printf '</dict>\n</plist>\n'
  } > "$app/Contents/Info.plist"
  echo "$app"
}

mkdir -p "$out"
bundle Quenby quenby "$build/app/quenby" "$build/app/Resources" "Quenby" 10.4 quenby_window quenby_recoder.so
# The converter runs on the launcher's default minimum, 10.3.9.
bundle Tavro tavro "$build/converter/tavro" "$build/converter/Resources" "Tavro Converter" "" tavro_window
