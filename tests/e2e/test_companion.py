"""zielweiche.com has no window of its own: without an action it starts
zielweiche.exe from its own folder (through the shell, so Windows can ask for
administrator rights) with the same arguments, and returns at once."""

import re
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402


class Companion(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("companion")
        self.addCleanup(self.w.close)

    def test_without_an_action_it_starts_the_window_program_and_returns(self):
        for args in [[], ["--language", "en"]]:
            with self.subTest(args=args):
                r = self.w.run(*args)
                self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
                self.assertTrue(wine.close_main_window(), "zielweiche.exe showed no window")
                self.assertTrue(wine.wait_until_gone("zielweiche.exe"), "zielweiche.exe did not end")

    def test_server_values_without_an_action_are_refused_not_dropped(self):
        r = self.w.run("--rendezvous", 'host name "quoted" C:\\end\\', "--language", "en")
        self.assertEqual((r.status, r.out), (2, b""))
        self.assertIn(b"--rendezvous needs an action: --custom", r.err)
        self.assertFalse(wine.close_main_window(timeout=3), "no window for a refused command line")

    def test_without_the_window_program_next_to_it_it_says_why(self):
        alone = self.w.root / "Alone"
        alone.mkdir()
        shutil.copy2(wine.BUILD_DIR / "zielweiche.com", alone / "zielweiche.com")
        r = self.w.run("--language", "en", program=alone / "zielweiche.com")
        self.assertEqual((r.status, r.out), (1, b""))
        self.assertRegex(r.err.decode(), "^Error: " + re.escape(wine.win_path(alone / "zielweiche.exe")) +
                         r": \S.* \(error 2\)\n$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
