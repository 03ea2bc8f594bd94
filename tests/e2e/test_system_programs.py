"""System programs come from the system folder only: an sc.exe or
taskkill.exe planted next to zielweiche.com or in the current folder (a
download folder, say, where an elevated run starts) is never started, and the
restart still stops and starts the real (stub) service."""

import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402


class PlantedPrograms(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("planted")
        self.addCleanup(self.w.close)

    def test_planted_sc_and_taskkill_are_not_started(self):
        w = self.w
        downloads, current = w.root / "Downloads", w.root / "Work"
        for folder in (downloads, current):
            folder.mkdir()
            # The stub RustDesk notes every start in stub-rustdesk.log next to
            # itself, so a planted copy that runs leaves a trace.
            for name in ("sc.exe", "taskkill.exe"):
                shutil.copy2(wine.STUBS / "stub_rustdesk.exe", folder / name)
        shutil.copy2(wine.BUILD_DIR / "zielweiche.com", downloads / "zielweiche.com")
        wine.install_service()
        w.install_rustdesk_exe()

        r = w.run("--restart", "--language", "en", program=downloads / "zielweiche.com",
                  cwd=current)
        if b"not available yet" in r.err:
            self.skipTest("--restart has not landed yet")
        for folder in (downloads, current):
            self.assertFalse((folder / "stub-rustdesk.log").exists(),
                             f"a planted program in {folder} was started")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.lines, [
            "RustDesk service was stopped.",
            "RustDesk processes were terminated.",
            "RustDesk service was started.",
            # Every folder under Wine is the user's to change, and Wine has
            # no desktop shell: an elevated run leaves the program alone.
            "RustDesk GUI was not started: " + w.rustdesk_exe +
            " (no desktop shell to start it with the signed-in user's rights (no shell window))",
            "",
        ])
        events = [e.split()[0] for e in wine.service_log()]
        self.assertEqual(events, ["start", "stop-requested", "stopped", "start"])
        self.assertEqual(wine.service_state(), "RUNNING")
        self.assertEqual(len(w.rustdesk_starts()), 0)

    def test_a_run_killed_while_taskkill_hangs_is_made_good_by_the_next_switch(self):
        # The run is killed with RustDesk's service stopped; the next switch,
        # one with nothing to change, starts it again. Meanwhile a process
        # holds the lock's old global name, which keeps no switch out.
        w = self.w
        wine.install_service()
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        self.assertEqual(w.run("--public", "--no-restart").status, 0)
        # The prefix's system32 shares its files with others by hard links:
        # a file is replaced, never written into.
        taskkill = wine.unix_path(wine.system_program("taskkill.exe"))
        real = taskkill.read_bytes()

        def put(data):
            taskkill.unlink()
            taskkill.write_bytes(data)
        self.addCleanup(lambda: taskkill.read_bytes() == real or put(real))
        put((wine.STUBS / "stub_rustdesk.exe").read_bytes())  # starts and stays
        hung = w.root / "taskkill.log"
        # Wine runs its own taskkill whatever file is there, unless told
        # otherwise when it starts the first process.
        os.environ["WINEDLLOVERRIDES"] = "taskkill.exe=n"
        try:
            run = w.start("--restart", "--language", "en",
                          env={"ZW_STUB_RUSTDESK_LOG": wine.win_path(hung)})
        finally:
            del os.environ["WINEDLLOVERRIDES"]
        deadline = time.monotonic() + 60
        while not hung.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(hung.exists(), "taskkill was not started")
        put(real)
        for target in (["/IM", "zielweiche.com"], ["/PID", hung.read_text().split()[1]]):
            wine.wine(wine.system_program("taskkill.exe"), "/F", *target)
        run.wait(timeout=60)
        self.assertEqual(wine.service_state(), "STOPPED")
        self.assertTrue(w.exists(w.env["ProgramData"] + r"\Zielweiche\stopped-rustdesk.json"))

        marker = w.root / "old-lock"
        holder = subprocess.Popen([wine.WINE, str(wine.STUBS / "stub_child.exe"), "lock",
                                   r"Global\Zielweiche-Switch", wine.win_path(marker)],
                                  env=wine.wine_env(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        deadline = time.monotonic() + 30
        while not marker.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(marker.exists())

        started = time.monotonic()
        r = w.run("--public", "--language", "en")
        self.assertLess(time.monotonic() - started, 25, "the switch waited for the old lock")
        self.assertEqual((r.status, r.err), (0, b""), r.text)
        self.assertTrue(r.lines[0].startswith("RustDesk was left stopped by an interrupted run ("),
                        r.lines)
        self.assertTrue(r.lines[0].endswith("); it was started again."), r.lines)
        self.assertIn("Nothing to change", r.text)
        self.assertEqual(wine.service_state(), "RUNNING")
        self.assertFalse(w.exists(w.env["ProgramData"] + r"\Zielweiche\stopped-rustdesk.json"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
