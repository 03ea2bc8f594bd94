#!/usr/bin/env bash
# Cost of the server check: `zielweiche.com --check-servers` under Wine, the
# executable as it ships (stripped), against a fake RustDesk ID server, relay
# and API server on 127.0.0.1 (tests/e2e/fake_id_server.py, fake_relay_api.py).
# - ID server and key, relay (two paired connections and bytes through them)
#   and API server (GET /api/login-options over plain HTTP; only https://
#   goes through WinHTTP) all answering at once, against the same run with an
#   entry that is not checked (no network at all): the difference is what the check costs beyond the loopback round
#   trips. Target: under 50 ms.
# - one silent ID server: what the run takes beyond the one without a server.
#   Target: the check ends within 3.2 s.
# Needs the Windows build and a prepared prefix (scripts/bench.sh makes one).
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
work=build/bench-check
mkdir -p "$work"
stripped_companion "$work"
python3 - "${RUNS:-15}" "$work" <<'PY'
import os, subprocess, sys, time
sys.path.insert(0, "tests/e2e")
import wine
from fake_id_server import FakeIdServer
from fake_relay_api import RELAY_KEY, FakeApi, FakeRelay

runs, work = int(sys.argv[1]), sys.argv[2]
KEY = RELAY_KEY

def once(expected, *args):
    t = time.perf_counter()
    r = subprocess.run([wine.WINE, f"{work}/zielweiche.com", "--check-servers", *args, "--language", "en"],
                       env=wine.wine_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - t
    if r.returncode != expected:
        sys.exit(f"--check-servers {' '.join(args)}: status {r.returncode}, not {expected}: {r.stdout!r}")
    return elapsed

print(f"machine load (1 min average)   {os.getloadavg()[0]:8.2f}")
with FakeIdServer("answers") as id_server, FakeRelay("requires_key") as relay, FakeApi("login_options") as api:
    without_api = ["--rendezvous", f"127.0.0.1:{id_server.port}", "--key", KEY,
                   "--relay", f"127.0.0.1:{relay.port}"]
    checked = without_api + ["--api", f"http://127.0.0.1:{api.port}"]
    # The same run whose entry is refused before any connection.
    unchecked = ["--rendezvous", "not checked", "--key", KEY]
    fast, no_api, none = [], [], []
    # Alternated so drift in the machine's load hits all; the fastest run is the figure.
    for _ in range(runs):
        none.append(once(3, *unchecked))
        fast.append(once(0, *checked))
        no_api.append(once(0, *without_api))
f, a, n = min(fast), min(no_api), min(none)
print(f"check, no server contacted     {n*1000:8.1f} ms (fastest of {runs})")
print(f"check, ID, relay, API answering{f*1000:8.1f} ms (fastest of {runs})")
print(f"cost of the check              {(f-n)*1000:8.1f} ms   target < 50 ms: {'ok' if f - n < 0.05 else 'MISSED'}")
# Shown apart: an https:// API server would load WinHTTP, which is dear under
# Wine (its winhttp.dll pulls in user32, ole32 and the crypto DLLs).
print(f"  of which the ID server and relay {(a-n)*1000:4.1f} ms, the API server {(f-a)*1000:4.1f} ms")
with FakeIdServer("silent") as silent, FakeRelay("requires_key") as relay:
    slow = [once(3, "--rendezvous", f"127.0.0.1:{silent.port}", "--key", KEY, "--relay", f"127.0.0.1:{relay.port}")
            for _ in range(3)]
s = min(slow)
print(f"check, a silent ID server      {s*1000:8.1f} ms (fastest of 3, the whole run)")
print(f"  of which the check           {(s-n)*1000:8.1f} ms   target <= 3200 ms: {'ok' if s - n <= 3.2 else 'MISSED'}")
PY
