#!/usr/bin/env bash
# What the confirmation after a switch adds to RustDesk's own registration:
# `zielweiche.com --custom ... --wait-online` under Wine, the executable as it
# ships (stripped), against the stub RustDesk service registering at the fake
# ID server (tests/e2e/fake_id_server.py FakeRendezvous) on loopback, 0 s and
# 5 s after the service's start. The fake server notes when the registration
# came and when the online query was first told "online": the time between
# the two is what the confirmation adds. Target: under 2.5 s (one poll
# interval and a round trip). Also shown: RustDesk's start (the first
# registration less its delay) to "online", and the registration to the
# run's end.
# The run is not elevated (stub_launch --not-elevated): under Wine no folder
# is left to administrators, so an elevated run would not run --get-id (see
# tests/e2e/test_confirm.py).
# Needs the Windows build and a prepared prefix (scripts/bench.sh makes one).
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
work=build/bench-confirm
mkdir -p "$work"
stripped_companion "$work"
python3 - "${RUNS:-3}" "$work" <<'PY'
import sys, time
sys.path.insert(0, "tests/e2e")
import wine
from fake_id_server import FakeRendezvous

runs, work = int(sys.argv[1]), sys.argv[2]
ID = "123456789"

with wine.loopback_name() as host, wine.World("bench-confirm") as w:
    if not host:
        sys.exit("no name resolves to a loopback address (not root, and the host name doesn't)")
    knob = wine.SERVICE_DIR / "stub_service.register"
    w.write(w.user_config, "[options]\r\ncustom-rendezvous-server = 'old.example.org'\r\n")
    w.install_rustdesk_exe()
    wine.install_service()
    try:
        for after in (0, 5):
            added, to_online, to_end = [], [], []
            for _ in range(runs):
                knob.write_text(f"after {after}\nconfig {w.service_config}\n")
                with FakeRendezvous() as server:
                    r = w.start("--custom", "--no-check", "--rendezvous", f"{host}:{server.port}",
                                "--wait-online=30", "--language", "en", program=f"{work}/zielweiche.com",
                                elevated=False).wait(120)
                    end = time.monotonic()
                    if r.status != 0:
                        sys.exit(f"the switch ended with status {r.status}: {r.text}{r.err.decode()}")
                    registered = server.first_registration(ID)
                    online = next(t for t, peer, yes in server.answers if peer == ID and yes)
                added.append(online - registered)
                to_online.append(online - (registered - after))
                to_end.append(end - registered)
            print(f"-- registering {after} s after RustDesk's start ({runs} runs)")
            print(f"start to online            {min(to_online):6.2f} s fastest, {max(to_online):6.2f} s slowest")
            print(f"registration to run's end  {min(to_end):6.2f} s fastest, {max(to_end):6.2f} s slowest")
            print(f"added by the confirmation  {min(added):6.2f} s fastest, {max(added):6.2f} s slowest"
                  f"   target < 2.5 s: {'ok' if max(added) < 2.5 else 'MISSED'}")
    finally:
        knob.unlink(missing_ok=True)
PY
