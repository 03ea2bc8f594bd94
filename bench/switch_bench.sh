#!/usr/bin/env bash
# The cost of switching under Wine, through the same harness as the
# whole-program tests (tests/e2e/wine.py):
# - `--public --no-restart` against `--status` on the same files
#   (target: at most 1.3x);
# - a full `--custom` switch with the stub service stopping at once
#   (target: the fixed 1.5 s pause plus less than 1 s);
# - the hourly `--custom` of a fleet on files RustDesk has saved since the
#   switch (its quotes, its order, its cache of the server that answered),
#   against `--status` with RustDesk running (target: at most 1.3x; it
#   changes nothing and stops nothing).
# Needs the Windows build and a prepared prefix (scripts/bench.sh makes one).
# Each figure is the fastest of several runs: other work on the machine only
# ever adds time, so the fastest run is the closest to the program's own cost.
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
python3 - "${RUNS:-9}" "${SWITCH_RUNS:-5}" <<'PY'
import os, sys, time
sys.path.insert(0, "tests/e2e")
import wine

runs, switch_runs = int(sys.argv[1]), int(sys.argv[2])
PAUSE = 1.5

def timed(w, *args):
    t = time.perf_counter()
    r = w.run(*args)
    elapsed = time.perf_counter() - t
    if r.status != 0:
        sys.exit(f"zielweiche.com {' '.join(args)} failed ({r.status}): {r.err.decode()}")
    return elapsed

with wine.World("bench") as w:
    for cfg in (w.user_config, w.service_config):
        w.write(cfg, wine.own_server_config())
    print(f"machine load (1 min average)   {os.getloadavg()[0]:8.2f}")
    # Alternate the two kinds of run so drift in the machine's load hits both.
    status, public = [], []
    for _ in range(runs):
        status.append(timed(w, "--status", "--language", "en"))
        public.append(timed(w, "--public", "--no-restart", "--language", "en"))
    s, p = min(status), min(public)
    print(f"--status                       {s*1000:8.1f} ms (fastest of {runs})")
    print(f"--public --no-restart          {p*1000:8.1f} ms (fastest of {runs})")
    print(f"ratio                          {p/s:8.2f}x   target <= 1.30x")

    wine.install_service()
    w.install_rustdesk_exe()
    switch = []
    for i in range(switch_runs):
        switch.append(timed(w, "--custom", "--no-check", "--rendezvous", f"192.0.2.{10 + i}",
                            "--language", "en"))
        wine.kill_rustdesk()
    t = min(switch)
    print(f"--custom with restart          {t*1000:8.1f} ms (fastest of {switch_runs})")
    print(f"  beyond the {PAUSE} s pause     {(t-PAUSE)*1000:8.1f} ms          target < 1000 ms")

    saved = ("rendezvous_server = 'hourly.example.com:21116'\nnat_type = 1\nserial = 0\n"
             "unlock_pin = ''\ntrusted_devices = ''\n\n[options]\nlocal-ip-addr = '192.168.1.20'\n"
             "key = 'K='\ncustom-rendezvous-server = 'hourly.example.com'\n")
    for cfg in (w.user_config, w.service_config):
        w.write(cfg, saved)
    if wine.service_state() != "RUNNING":
        wine.sc("start", "RustDesk")
        wine.wait_for_service("RUNNING")
    status, hourly = [], []
    for _ in range(runs):
        status.append(timed(w, "--status", "--language", "en"))
        t0 = time.perf_counter()
        r = w.run("--custom", "--no-check", "--rendezvous", "hourly.example.com", "--key", "K=", "--language", "en")
        hourly.append(time.perf_counter() - t0)
        if r.status != 0 or not r.text.startswith("Nothing to change"):
            sys.exit(f"the hourly --custom changed something ({r.status}): {r.text}")
    s, h = min(status), min(hourly)
    print(f"--status, RustDesk running     {s*1000:8.1f} ms (fastest of {runs})")
    print(f"hourly --custom, saved file    {h*1000:8.1f} ms (fastest of {runs})")
    print(f"ratio                          {h/s:8.2f}x   target <= 1.30x")
PY
