#!/usr/bin/env bash
# Start-up cost of `zielweiche.com --status` under Wine, the executable as it
# ships (stripped) on a seeded configuration, against an empty static
# executable. Target: at most 1.3x the empty one.
# Needs the Windows build and a prepared prefix (scripts/bench.sh makes one).
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
work=build/bench-startup
mkdir -p "$work"
printf 'int main(void) { return 0; }\n' > "$work/empty.c"
x86_64-w64-mingw32-gcc-posix -O2 -static -s -o "$work/empty.exe" "$work/empty.c"
stripped_companion "$work"
python3 - "${RUNS:-25}" "$work" <<'PY'
import os, subprocess, sys, time
sys.path.insert(0, "tests/e2e")
import wine

runs, work = int(sys.argv[1]), sys.argv[2]
# Started directly (no launcher in between, which would cost as much as what
# is measured), the program sees the prefix's own user folders: the
# configuration goes there.
appdata = wine.wine("cmd.exe", "/c", "echo %APPDATA%", check=True).stdout.decode().strip()
config = wine.unix_path(appdata + r"\RustDesk\config\RustDesk2.toml")
config.parent.mkdir(parents=True, exist_ok=True)
config.write_text(wine.own_server_config())

def once(program, *args):
    t = time.perf_counter()
    r = subprocess.run([wine.WINE, program, *args], env=wine.wine_env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - t
    if r.returncode != 0:
        sys.exit(f"{program} {' '.join(args)} failed with status {r.returncode}")
    return elapsed, r.stdout

def measure(label, service_line, target):
    empty, status = [], []
    # Alternate the two so drift in the machine's load hits both; other work
    # only ever adds time, so the fastest run is the figure.
    for _ in range(runs):
        empty.append(once(f"{work}/empty.exe")[0])
        t, out = once(f"{work}/zielweiche.com", "--status", "--language", "en")
        if not out.startswith(b"mode: Own server settings\n") or service_line not in out:
            sys.exit(f"--status did not read the seeded machine: {out[:400]!r}")
        status.append(t)
    e, s = min(empty), min(status)
    # Each pair ran back to back under the same load: the median of the
    # pairs' ratios is the figure least moved by what else the machine does.
    ratios = sorted(b / a for a, b in zip(empty, status))
    median = ratios[len(ratios) // 2]
    print(f"-- {label}")
    print(f"empty static exe               {e*1000:8.1f} ms (fastest of {runs})")
    print(f"zielweiche.com --status        {s*1000:8.1f} ms (fastest of {runs})")
    print(f"ratio of the fastest           {s/e:8.2f}x")
    verdict = f"target <= 1.30x: {'ok' if median <= 1.3 else 'MISSED'}" if target else "(no target: the connection to Wine's services.exe, see this script)"
    print(f"median ratio of {runs} pairs       {median:8.2f}x   {verdict}")

print(f"machine load (1 min average)   {os.getloadavg()[0]:8.2f}")
wine.remove_service()
measure("RustDesk's service not installed (the registry answers)", b"RustDesk service: not installed\n", True)
# With the service installed its state comes from the service manager, and
# under Wine that is a connection to services.exe, which this measures;
# Windows answers far sooner.
wine.install_service()
try:
    measure("RustDesk's service installed and running (the service manager answers)",
            b"RustDesk service: running\n", False)
finally:
    wine.remove_service()
PY
