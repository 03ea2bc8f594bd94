#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix the test run prepared
# (scripts/wine-prefix.sh). Used as CMake's cross-compiling emulator.
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${ZW_WINEPREFIX:-$here/build/wine-test}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec /usr/lib/wine/wine64 "$@"
