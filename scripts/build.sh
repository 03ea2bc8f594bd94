#!/usr/bin/env bash
# Configures (once) and builds one target tree: native | windows.
# BUILD_ROOT overrides the parent folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="$1"
dir="${BUILD_ROOT:-build}/$kind"
# The Windows build is what ships, stripped: optimised for size, without
# debug information nobody would see (which also compiles much faster). The
# native build sets its own flags for the sanitizers (CMakeLists.txt).
case "$kind" in
  native)  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  windows) extra=(-DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake") ;;
  *) echo "usage: $0 native|windows" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
fi
cmake --build "$dir"
