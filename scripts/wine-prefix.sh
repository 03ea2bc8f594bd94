#!/usr/bin/env bash
# Creates (once) and warms up a Wine prefix for tests or the sandbox.
# Usage: wine-prefix.sh <prefix folder>
# Leaves a persistent wineserver running for the prefix, so that Wine's helper
# processes don't hold the test runner's pipes open.
set -euo pipefail
prefix="$(realpath -m "$1")"
export WINEPREFIX="$prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # No Mono or Gecko: nothing here needs them, and their installers would
  # ask on screen (under Xvfb nobody answers).
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 </dev/null || true
  # Without a window manager (Xvfb) every window close waits 2 s unless
  # Wine manages the windows itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # Let the first boot finish completely: until then services.exe restarts
  # now and then, and a service started meanwhile never reaches RUNNING.
  /usr/lib/wine/wineserver -w
fi
# The window's layout is measured with real fonts: make sure they are there
# (cheap, and it mends a prefix that lost them).
mkdir -p "$prefix/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null || true
"$wine" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
