"""System programs come from the system folder only: an sc.exe or
taskkill.exe planted next to zielweiche.com or in the current folder (a
download folder, say, where an elevated run starts) is never started, and the
restart still stops and starts the real (stub) service."""

import shutil
import sys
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
