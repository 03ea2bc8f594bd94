#!/usr/bin/env bash
# Builds both targets and runs every test: native unit and property tests
# under ASan+UBSan, then the Windows build's unit, Windows, window and
# whole-program tests under Wine and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"

scripts/build.sh native
scripts/build.sh windows

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j"$jobs"

echo "== Windows tests under Wine"
export ZW_WINEPREFIX="$root/build/wine-test"
rm -rf "$ZW_WINEPREFIX"
cleanup() { WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  scripts/wine-prefix.sh "$ZW_WINEPREFIX"
  ctest --test-dir build/windows --output-on-failure -j'"$jobs"'
'
