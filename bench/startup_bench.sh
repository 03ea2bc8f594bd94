#!/usr/bin/env bash
# Start-up cost of `zielweiche.com --status` under Wine against an empty static
# executable, on a seeded configuration. Target: at most 1.3x the empty one.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-15}"
empty_dir=build/bench-empty
mkdir -p "$empty_dir"
printf 'int main(void) { return 0; }\n' > "$empty_dir/empty.c"
x86_64-w64-mingw32-gcc-posix -O2 -static -s -o "$empty_dir/empty.exe" "$empty_dir/empty.c"
python3 - "$runs" <<'PY'
import os, statistics, subprocess, sys, time
runs = int(sys.argv[1])
prefix = os.environ["ZW_WINEPREFIX"]
env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
drive = os.path.join(prefix, "drive_c", "zw-bench")
roaming = os.path.join(drive, "Roaming")
cfg = os.path.join(roaming, "RustDesk", "config")
os.makedirs(cfg, exist_ok=True)
with open(os.path.join(cfg, "RustDesk2.toml"), "w", newline="\n") as f:
    f.write("rendezvous_server = 'rs-ny.rustdesk.com:21116'\nnat_type = 1\nserial = 0\n\n[options]\n"
            "custom-rendezvous-server = '192.0.2.10'\nkey = 'abc'\n")
env.update(APPDATA=r"C:\zw-bench\Roaming", LOCALAPPDATA=r"C:\zw-bench\Local")
wine = "/usr/lib/wine/wine64"
def best(cmd):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run([wine] + cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return statistics.median(times)
empty = best(["build/bench-empty/empty.exe"])
status = best(["build/windows/zielweiche.com", "--status", "--language", "en"])
print(f"empty static exe under Wine   {empty*1000:8.1f} ms (median of {runs})")
print(f"zielweiche.com --status       {status*1000:8.1f} ms (median of {runs})")
print(f"ratio                         {status/empty:8.2f}x   target <= 1.30x")
PY
