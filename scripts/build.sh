#!/usr/bin/env bash
# Configures (once) and builds one target tree: native | windows.
# BUILD_ROOT overrides the parent folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="$1"
dir="${BUILD_ROOT:-build}/$kind"
case "$kind" in
  native)  extra=() ;;
  windows) extra=(-DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake") ;;
  *) echo "usage: $0 native|windows" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
fi
cmake --build "$dir"
