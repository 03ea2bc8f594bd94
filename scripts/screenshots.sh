#!/usr/bin/env bash
# Renders the main window in German and English (also as maximised on
# screens of 1280x900 and 1920x1080 at 100 to 250 %), the Help, About and Backups
# windows, the RustDesk client dialog (also with a refused name), the warning
# box and the box after a switch that missed a file to PNG files
# under build/screenshots/ (Wine under Xvfb; the window is put into each state
# by build/windows/tests/gui_screens.exe), and puts the README's pictures
# into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="$root/build/screenshots"
prefix="$root/build/wine-shots"

if [ -z "${ZW_IN_XVFB:-}" ]; then
  scripts/build.sh windows
  mkdir -p "$out"
  export ZW_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

export WINEPREFIX="$prefix" WINEDEBUG=-all ZW_WINEPREFIX="$prefix"
wine=/usr/lib/wine/wine64
cleanup() { /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT
# A fresh prefix each time: the shots change its theme and DPI.
rm -rf "$prefix"
scripts/wine-prefix.sh "$prefix"
# Wine's own visual style, so the shots show the themed look of today's Windows.
theme='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
"$wine" reg add "$theme" /v ThemeActive /d 1 /f >/dev/null 2>&1
"$wine" reg add "$theme" /v DllName /d 'C:\windows\resources\themes\light\light.msstyles' /f >/dev/null 2>&1
"$wine" reg add "$theme" /v ColorName /d NormalColor /f >/dev/null 2>&1
"$wine" reg add "$theme" /v SizeName /d NormalSize /f >/dev/null 2>&1

# A machine as a user has it: saved entries and RustDesk on own servers.
user="$(ls "$prefix/drive_c/users" | grep -v -x -e Public | head -n1)"
home="$prefix/drive_c/users/$user"
settings_dir="$home/AppData/Local/Kelvora/Zielweiche"
config_dir="$home/AppData/Roaming/RustDesk/config"
mkdir -p "$settings_dir" "$config_dir"
seed_config() {
  printf "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nnat_type = 1\nserial = 0\n\n[options]\ncustom-rendezvous-server = 'rustdesk.example.com'\nrelay-server = 'rustdesk.example.com'\nkey = 'OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw='\n" \
    > "$config_dir/RustDesk2.toml"
}
seed_config
# RustDesk installed as a user has it: its program and its service (the test
# stubs), the service running.
program_dir="$prefix/drive_c/Program Files/RustDesk"
mkdir -p "$program_dir"
cp build/windows/tests/stub_rustdesk.exe "$program_dir/rustdesk.exe"
cp build/windows/tests/stub_service.exe "$program_dir/stub_service.exe"
"$wine" sc create RustDesk binPath= '"C:\Program Files\RustDesk\stub_service.exe" RustDesk' \
  DisplayName= "RustDesk Service" >/dev/null 2>&1 </dev/null || true
"$wine" sc start RustDesk >/dev/null 2>&1 </dev/null || true

settings() {
  printf '{\n  "language": "%s",\n  "rendezvous": "rustdesk.example.com",\n  "relay": "",\n  "api": "",\n  "key": ""\n}\n' "$1" \
    > "$settings_dir/settings.json"
}

# shot <name> <scenario>: runs the scenario, waits for its marker, captures.
shot() {
  local name="$1" scenario="$2" marker="$out/.marker"
  rm -f "$marker"
  "$wine" build/windows/tests/gui_screens.exe "$scenario" "$(winepath -w "$marker" 2>/dev/null || echo "Z:${marker//\//\\}")" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    [ -s "$marker" ] && break
    sleep 0.1
  done
  if [ ! -s "$marker" ]; then
    echo "screenshots: $name did not appear (the screen then: $out/$name-missing.png)" >&2
    import -window root "$out/$name-missing.png" || true
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  read -r x y w h < "$marker"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "screenshots: $out/$name.png (${w}x${h})"
}

settings de
shot main-de main
shot main-de-minimum minimum
shot warning-de warning
shot confirm-de confirm
shot client-de client
shot client-refused-de client-refused
shot backups-de backups
settings en
shot main-en main
shot main-en-minimum minimum
shot confirm-en confirm
shot main-en-hover hover
# A switch that changes something (the Backups shots left the files on the
# saved servers already): RustDesk on the public servers before it.
printf "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nnat_type = 1\nserial = 0\n\n[options]\n" > "$config_dir/RustDesk2.toml"
rm -f "$prefix/drive_c/windows/ServiceProfiles/LocalService/AppData/Roaming/RustDesk/config/RustDesk2.toml"
shot main-en-switched custom
# Last of the window's shots: the restart it catches is ended halfway, which
# the next switch would report.
shot main-en-busy busy
shot help-en help
shot about-en about
shot client-en client
shot client-refused-en client-refused
shot backups-en backups
# A switch that misses a file: the service copy's name taken by a folder.
service_copy="$prefix/drive_c/windows/ServiceProfiles/LocalService/AppData/Roaming/RustDesk/config/RustDesk2.toml"
rm -f "$service_copy"
mkdir -p "$service_copy"
shot partial-en partial
rmdir "$service_copy"

# The wait for RustDesk to come online after a switch, and Put back now: the
# program that tells its ID, without the service (these shots run without
# administrator rights, where the window asks the program, and such a run
# may not stop a service).
"$wine" sc stop RustDesk >/dev/null 2>&1 </dev/null || true
"$wine" sc delete RustDesk >/dev/null 2>&1 </dev/null || true
# Each from RustDesk on rustdesk.example.com: a shot ended while it waits
# leaves the switch to id.example.com in place.
for lang in en de; do
  settings "$lang"
  seed_config
  shot "waiting-$lang" waiting
  seed_config
  shot "put-back-$lang" put-back
done

# The same at 150 % (144 DPI): Wine takes the DPI from LogPixels when it starts.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
scripts/wine-prefix.sh "$prefix"
settings de
shot main-de-150 main
settings en
shot help-en-150 help

# The window as maximised on a small and a wide screen at 100, 150, 200 and
# 250 %: German, whose texts are the longer, at each; English at 200 and 250 %
# on the small screen, where the button row wraps.
for dpi in 96 144 192 240; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  scripts/wine-prefix.sh "$prefix"
  percent=$((dpi * 100 / 96))
  settings de
  for screen in 1280x900 1920x1080; do
    shot "main-de-$percent-$screen" "screen-$screen"
  done
  if [ "$dpi" -ge 192 ]; then
    settings en
    shot "main-en-$percent-1280x900" screen-1280x900
  fi
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

# The README's pictures.
cp "$out/main-en-switched.png" docs/screenshot-en.png
cp "$out/main-de.png" docs/screenshot-de.png
cp "$out/client-en.png" docs/client-en.png
echo "screenshots: docs/screenshot-en.png, docs/screenshot-de.png, docs/client-en.png"
rm -rf "$program_dir"
