#!/usr/bin/env bash
# Builds both targets and runs every test: native unit and property tests
# under ASan+UBSan, then the Windows build's unit, Windows, window and
# whole-program tests under Wine and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
# BUILD_ROOT: the parent of the build folders, as for scripts/build.sh.
export ZW_BUILD_ROOT="${BUILD_ROOT:-build}"

scripts/build.sh native
scripts/build.sh windows

echo "== native tests"
ctest --test-dir "$ZW_BUILD_ROOT/native" --output-on-failure -j"$jobs"

echo "== Windows tests under Wine"
export ZW_WINEPREFIX="$root/build/wine-test"
cleanup() {
  [ -d "$ZW_WINEPREFIX" ] || return 0
  WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}
# A fresh prefix every run; first end the server of an interrupted earlier run.
cleanup
rm -rf "$ZW_WINEPREFIX"
trap cleanup EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  scripts/wine-prefix.sh "$ZW_WINEPREFIX"
  # One hidden window for the whole run keeps Wine'"'"'s desktop process up
  # between the window tests; its output must not reach ctest'"'"'s pipes.
  WINEPREFIX="$ZW_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 \
    "$ZW_BUILD_ROOT"/windows/tests/stub_child.exe window >/dev/null 2>&1 </dev/null &
  # Now and then a Wine process dies at start-up when several start at once
  # (no output at all, a hundredth of a second). Such a test gets one more
  # try; a test that fails twice fails the run, and every failure is printed.
  ctest --test-dir "$ZW_BUILD_ROOT/windows" --output-on-failure -j'"$jobs"' --repeat until-pass:2
'
