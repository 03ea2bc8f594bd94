#!/usr/bin/env bash
# Sizes of the stripped executables (target under 1.5 MB each) and the peak
# memory of a switch (native build without sanitizers, 1 MB configuration).
set -euo pipefail
cd "$(dirname "$0")/.."
limit=$((1536 * 1024))
for f in zielweiche.exe zielweiche.com; do
  size=$(x86_64-w64-mingw32-strip --strip-all -o /dev/stdout "build/windows/$f" | wc -c)
  printf '%-28s %8d bytes  (%.2f MB)  target < 1.50 MB  %s\n' "$f stripped" "$size" \
    "$(awk -v s="$size" 'BEGIN { print s / 1048576 }')" "$([ "$size" -lt "$limit" ] && echo ok || echo OVER)"
done
dir=build/bench
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZW_SANITIZE=OFF -DZW_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target zielweiche >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Roaming/RustDesk/config" "$work/Local"
python3 - "$work/Roaming/RustDesk/config/RustDesk2.toml" <<'PY'
import sys
lines = ["rendezvous_server = 'rs-ny.rustdesk.com:21116'", "nat_type = 1", "serial = 0", "", "[options]"]
i = 0
while sum(len(l) + 1 for l in lines) < 1 << 20:
    lines.append(f"option-{i} = 'value {i} with some text to make it realistic'")
    i += 1
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
export APPDATA="$work/Roaming" LOCALAPPDATA="$work/Local" SystemRoot="$work/Windows" \
  ProgramData="$work/ProgramData" ProgramFiles="$work/Program Files"
peak=$( { /usr/bin/time -f '%M' "$dir/zielweiche" --custom --rendezvous 192.0.2.10 --no-restart \
  --language en >/dev/null; } 2>&1 | tail -1)
printf '%-28s %8s KiB  (1 MB configuration, two copies written)\n' "peak memory of a switch" "$peak"
