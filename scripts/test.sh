#!/usr/bin/env bash
# Builds both targets and runs every test: the Windows build's unit, Windows,
# window and whole-program tests under Wine and Xvfb, and beside them the
# native build and its unit and property tests under ASan+UBSan.
#
# The Windows build has serial steps (configuring, linking) and the Wine tests
# spend much of their time waiting (for Wine to start a process, for services
# to stop and start), so the native tree is built and tested from the start,
# beside both; its output follows the Wine tests' and the run fails when
# either fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
# BUILD_ROOT: the parent of the build folders, as for scripts/build.sh.
export ZW_BUILD_ROOT="${BUILD_ROOT:-build}"

native_log="$(mktemp)"
native_pid=
cleanup() {
  [ -z "$native_pid" ] || kill -- "-$native_pid" 2>/dev/null || true
  rm -f "$native_log"
  [ -d "$ZW_WINEPREFIX" ] || return 0
  WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}
export ZW_WINEPREFIX="$root/build/wine-test"
trap cleanup EXIT
# In a process group of its own, so an interrupted run ends all of it; at
# the lowest priority: it takes only what the Windows build and the Wine
# tests leave idle, so the chain of end-to-end tests (the run's longest) is
# not slowed, and their waits keep to their time limits.
# A session of its own is also a scheduling group of its own where the kernel
# groups sessions (autogroup): there the group's own niceness is what counts.
export ZW_JOBS="$jobs"
native_build_and_tests() {
  set -euo pipefail
  echo 19 2>/dev/null >/proc/self/autogroup || true
  scripts/build.sh native
  echo "== native tests"
  ctest --test-dir "$ZW_BUILD_ROOT/native" --output-on-failure -j"$ZW_JOBS"
}
# Each part runs in a bash of its own, which is given the function's text:
# xvfb-run is a /bin/sh script, which drops functions exported by `export -f`.
setsid nice -n 19 bash -c "$(declare -f native_build_and_tests); native_build_and_tests" \
  >"$native_log" 2>&1 </dev/null &
native_pid=$!

# Booting Wine for the tests' prefix template is slow, and much of it is
# waiting: it runs beside the build (on a display of its own, as
# Wine's first boot may open windows).
template_log="$(mktemp)"
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine-prefix.sh --template >"$template_log" 2>&1 </dev/null &
template_pid=$!
build_status=0
scripts/build.sh windows || build_status=$?
template_status=0
wait "$template_pid" || template_status=$?
[ "$template_status" -eq 0 ] || cat "$template_log" >&2
rm -f "$template_log"
[ "$build_status" -eq 0 ] && [ "$template_status" -eq 0 ] || exit 1

echo "== Windows tests under Wine (the native build and tests run meanwhile)"
# A fresh prefix every run; first end the server of an interrupted earlier run.
WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
rm -rf "$ZW_WINEPREFIX"
windows_tests() {
  set -euo pipefail
  scripts/wine-prefix.sh "$ZW_WINEPREFIX"
  # One hidden window for the whole run keeps Wine's desktop process up
  # between the window tests; its output must not reach ctest's pipes.
  WINEPREFIX="$ZW_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 \
    "$ZW_BUILD_ROOT"/windows/tests/stub_child.exe window >/dev/null 2>&1 </dev/null &
  # Now and then a Wine process dies at start-up when several start at once
  # (no output at all, a hundredth of a second). Such a test gets one more
  # try; a test that fails twice fails the run, and every failure is printed.
  ctest --test-dir "$ZW_BUILD_ROOT/windows" --output-on-failure -j"$ZW_JOBS" --repeat until-pass:2
}
wine_status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f windows_tests); windows_tests" || wine_status=$?

native_status=0
wait "$native_pid" || native_status=$?
native_pid=
echo "== native build and tests"
cat "$native_log"
if [ "$wine_status" -ne 0 ] || [ "$native_status" -ne 0 ]; then
  echo "test: failed (Windows tests under Wine: status $wine_status; native build and tests: status $native_status)" >&2
  exit 1
fi
