#!/usr/bin/env bash
# Sizes of the executables as they ship (stripped; target under 1.5 MB each),
# and the peak memory of a switch (native build without sanitizers) on a
# small configuration and one of 1,000,000 bytes (just under the 1 MiB a
# configuration may have), with the growth per MB of configuration: how many
# copies of the text a switch holds at once; and of a switch that meets a
# 10 MB configuration, which it refuses without reading it whole. Memory has
# no target; the figures are for watching.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZW_BUILD_DIR:-build/windows}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit=$((1536 * 1024))
for f in zielweiche.exe zielweiche.com; do
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all -o "$work/$f" "$build/$f"
  size=$(stat -c %s "$work/$f")
  printf '%-30s %8d bytes (%.2f MB)  target < 1.50 MB: %s\n' "$f stripped" "$size" \
    "$(awk -v s="$size" 'BEGIN { print s / 1048576 }')" "$([ "$size" -lt "$limit" ] && echo ok || echo MISSED)"
done

dir=build/bench
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZW_SANITIZE=OFF -DZW_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target zielweiche >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
peak_kib() {  # size in bytes of the user configuration; prints the peak in KiB
  local home="$work/home-$1"
  mkdir -p "$home/Roaming/RustDesk/config" "$home/Local"
  python3 - "$home/Roaming/RustDesk/config/RustDesk2.toml" "$1" <<'PY'
import sys
lines = ["rendezvous_server = 'rs-ny.rustdesk.com:21116'", "nat_type = 1", "serial = 0", "", "[options]"]
i, size = 0, 0
while size < int(sys.argv[2]):
    lines.append(f"option-{i} = 'value {i} with some text to make it realistic'")
    size += len(lines[-1]) + 1
    i += 1
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
  APPDATA="$home/Roaming" LOCALAPPDATA="$home/Local" SystemRoot="$home/Windows" \
    ProgramData="$home/ProgramData" ProgramFiles="$home/Program Files" \
    /usr/bin/time -f '%M' -o "$home/peak" "$dir/zielweiche" --custom --no-check --rendezvous 192.0.2.10 \
    --no-restart --language en >/dev/null 2>&1 || true
  # time(1) puts a line about a status other than 0 before the figure.
  tail -n 1 "$home/peak"
}
small=$(peak_kib 200)
one=$(peak_kib 1000000)
ten=$(peak_kib $((10 << 20)))
printf '%-30s %8d KiB\n' "peak memory, small switch" "$small" "peak memory, 1 MB switch" "$one" \
  "peak memory, 10 MB refused" "$ten"
per_mb=$(( (one - small) * 1048576 / 1000000 ))
printf '%-30s %8d KiB  (%.1f copies of the text; no target set)\n' "growth per MB of configuration" \
  "$per_mb" "$(awk -v k="$per_mb" 'BEGIN { print k / 1024 }')"
