#!/usr/bin/env bash
# Runs build/windows/zielweiche.exe under Wine in a sandbox prefix
# (build/sandbox) that has a stub RustDesk installed: stub_rustdesk.exe as
# C:\Program Files\RustDesk\rustdesk.exe, the stub service registered and
# running as "RustDesk", and a RustDesk user configuration on the public
# servers. The sandbox keeps its state between runs, so a switch shows in the
# next --status; `rm -rf build/sandbox` starts afresh.
# Usage: run.sh [arguments for zielweiche.exe]   (none: the window opens)
# Builds nothing itself: `make run` builds the Windows target first.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bin="$root/build/windows"
prefix="$root/build/sandbox"
for f in zielweiche.exe tests/stub_rustdesk.exe tests/stub_service.exe; do
  if [ ! -f "$bin/$f" ]; then
    echo "run: $bin/$f is missing; build first (make run does)." >&2
    exit 1
  fi
done

# The window needs a display; without one it opens on a virtual screen.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${ZW_IN_XVFB:-}" ]; then
  echo "run: no DISPLAY, so the window opens on a virtual screen (xvfb); end it with Ctrl+C." >&2
  export ZW_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export WINEPREFIX="$prefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
scripts/wine-prefix.sh "$prefix"
# The sandbox is for one person at a terminal: end its Wine processes (the
# stub service, a started stub RustDesk) with the run.
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

quiet() { "$@" >/dev/null 2>&1 </dev/null; }
program_dir="$prefix/drive_c/Program Files/RustDesk"
mkdir -p "$program_dir"
cp "$bin/tests/stub_rustdesk.exe" "$program_dir/rustdesk.exe"
if ! quiet "$wine" sc query RustDesk; then
  cp "$bin/tests/stub_service.exe" "$program_dir/stub_service.exe"
  quiet "$wine" sc create RustDesk binPath= '"C:\Program Files\RustDesk\stub_service.exe" RustDesk' \
    DisplayName= "RustDesk Service"
fi
quiet "$wine" sc start RustDesk || true

appdata="$("$wine" cmd.exe /c 'echo %APPDATA%' 2>/dev/null </dev/null | tr -d '\r')"
config_dir="$("$wine" winepath.exe -u "$appdata\\RustDesk\\config" 2>/dev/null </dev/null)"
if [ ! -f "$config_dir/RustDesk2.toml" ]; then
  mkdir -p "$config_dir"
  # As RustDesk writes it: single-quoted strings, LF, an [options] table.
  cat > "$config_dir/RustDesk2.toml" <<'TOML'
rendezvous_server = 'rs-ny.rustdesk.com:21116'
nat_type = 1
serial = 0
unlock_pin = ''
trusted_devices = ''

[options]
local-ip-addr = '192.168.1.20'
av1-test = 'Y'
TOML
fi

status=0
"$wine" "$bin/zielweiche.exe" "$@" || status=$?
exit "$status"
