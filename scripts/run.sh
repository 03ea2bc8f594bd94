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

# Whether these arguments open the window: the program's own rule, that the
# window opens unless an action (or help) is asked for or the options are
# wrong, with its long options shortened as far as they stay unique.
opens_window() {
  local options=(status check check-servers list-backups export-config public custom undo restart
                 help version rendezvous relay api key import-config save-settings no-restart
                 no-check dry-run app language json quiet)
  local takes_value=" check rendezvous relay api key import-config app language "
  local skip=0 a name o found
  for a in "$@"; do
    if [ "$skip" -eq 1 ]; then skip=0; continue; fi
    case "$a" in
      -h|-\?|/\?) return 1 ;;
      --?*) ;;
      *) return 1 ;;  # a stray argument is a usage error
    esac
    name="${a#--}"; name="${name%%=*}"
    found=()
    for o in "${options[@]}"; do
      if [ "$o" = "$name" ]; then found=("$o"); break; fi
      case "$o" in "$name"*) found+=("$o") ;; esac
    done
    [ ${#found[@]} -eq 1 ] || return 1
    case " status check check-servers list-backups export-config public custom undo restart help version " in *" ${found[0]} "*) return 1 ;; esac
    case "$takes_value" in *" ${found[0]} "*) [[ "$a" == *=* ]] || skip=1 ;; esac
  done
  return 0
}

# The window needs a display; without one everything runs on a virtual
# screen (xvfb), so a window opened after all (an option this guess does not
# know) still has somewhere to go. Command-line actions print to the terminal.
if [ -z "${DISPLAY:-}" ] && [ -z "${ZW_IN_XVFB:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    if opens_window "$@"; then
      echo "run: no DISPLAY, so the window opens on a virtual screen (xvfb); end it with Ctrl+C." >&2
    fi
    export ZW_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  elif opens_window "$@"; then
    echo "run: the window needs a display: set DISPLAY, or install xvfb (make bootstrap)." >&2
    exit 1
  fi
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
