#!/usr/bin/env bash
# Makes (once) and warms up a Wine prefix for tests, screenshots, benchmarks
# or the sandbox.
# Usage: wine-prefix.sh <prefix folder> | --template
# A missing prefix is made from one prepared template (build/wine-template,
# or ZW_WINE_TEMPLATE): booting a prefix is slow (README, "For developers")
# and takes ~700 MB, nearly all of it Wine's DLLs. Each prefix gets its own copy of what
# Wine or a test may change (registry, .ini files, the folders a test writes),
# and shares the DLL stores (system32, winsxs) with the template by hard links:
# Wine only reads and maps those, and the folders are the prefix's own, so a
# file a test puts there is new rather than written through a link.
# Leaves a persistent wineserver running for the prefix, so that Wine's helper
# processes don't hold the test runner's pipes open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(realpath -m -- "$1")"
template="$(realpath -m "${ZW_WINE_TEMPLATE:-$root/build/wine-template}")"
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all

make_template() {
  local fresh
  mkdir -p "$(dirname "$template")"
  fresh="$(mktemp -d "$template.XXXXXX")"
  # No Mono or Gecko: nothing here needs them, and their installers would
  # ask on screen (under Xvfb nobody answers).
  WINEPREFIX="$fresh" WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 </dev/null || true
  # Without a window manager (Xvfb) every window close waits 2 s unless
  # Wine manages the windows itself.
  WINEPREFIX="$fresh" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # Let the first boot finish completely: until then services.exe restarts
  # now and then, and a service started meanwhile never reaches RUNNING. The
  # registry is on disk once the server has gone.
  WINEPREFIX="$fresh" /usr/lib/wine/wineserver -w
  [ -f "$fresh/system.reg" ] || { echo "wine-prefix: wineboot made no prefix in $fresh" >&2; exit 1; }
  echo "$wine_version" > "$fresh/.zw-wine-version"
  # Two runs may prepare it at once; the first one finished wins.
  mv -T "$fresh" "$template" 2>/dev/null || rm -rf "$fresh"
}

# A newer Wine updates its DLLs in every prefix it starts in, in place; the
# template is made again instead, before any prefix linked to it runs.
wine_version="$("$wine" --version)"
if [ -f "$template/system.reg" ] && [ "$(cat "$template/.zw-wine-version" 2>/dev/null)" != "$wine_version" ]; then
  rm -rf "$template"
fi
# --template: only the template, made while something else runs (the build).
if [ "$1" = --template ]; then
  [ -f "$template/system.reg" ] || make_template
  exit 0
fi
if [ ! -f "$prefix/system.reg" ]; then
  [ -f "$template/system.reg" ] || make_template
  rm -rf "$prefix"
  mkdir -p "$prefix"
  cp -al "$template/." "$prefix/"
  # Unshare everything outside the DLL stores.
  (cd "$prefix" && find . -type f ! -path './drive_c/windows/system32/*' \
      ! -path './drive_c/windows/winsxs/*' -print0 |
    while IFS= read -r -d '' f; do cp -p "$f" "$f.zw-copy" && mv -f "$f.zw-copy" "$f"; done)
fi
export WINEPREFIX="$prefix"
# The window's layout is measured with real fonts: make sure they are there
# (cheap, and it mends a prefix that lost them).
mkdir -p "$prefix/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null || true
"$wine" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
