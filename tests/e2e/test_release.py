"""The release as a user gets it: the zip from scripts/dist.sh, unpacked into
a folder of its own in a Wine prefix made for this test alone (nothing left
over from the other tests or the build), with the stub RustDesk service and
program installed. Run from the unpacked folder: the status, a switch to own
servers without restart, a switch back to the public servers with restart,
and the window."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
PREFIX = BUILD_DIR / "wine-release"
# wine.py takes its prefix from here when it is imported.
os.environ["ZW_WINEPREFIX"] = str(PREFIX)
sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

VERSION = re.search(r'^set\(APP_VERSION "(.*)"\)$', (SOURCE_DIR / "CMakeLists.txt").read_text(),
                    re.M).group(1)
SERVER, KEY = "rustdesk.example.com", "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="


def wineserver(*args):
    subprocess.run(["/usr/lib/wine/wineserver", *args], env=wine.wine_env(),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def setUpModule():
    global keeper, zip_dir
    if PREFIX.exists():
        wineserver("-k")
        shutil.rmtree(PREFIX)
    # Output to /dev/null: Wine's helper processes inherit it and would keep
    # ctest waiting on a pipe.
    subprocess.run([str(SOURCE_DIR / "scripts" / "wine-prefix.sh"), str(PREFIX)], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # One hidden window keeps Wine's desktop process up (see scripts/test.sh).
    keeper = subprocess.Popen([wine.WINE, str(wine.STUBS / "stub_child.exe"), "window"],
                              env=wine.wine_env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    zip_dir = tempfile.TemporaryDirectory()
    subprocess.run([str(SOURCE_DIR / "scripts" / "dist.sh"), str(BUILD_DIR), zip_dir.name],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def tearDownModule():
    wineserver("-k")
    keeper.wait()
    zip_dir.cleanup()
    shutil.rmtree(PREFIX, ignore_errors=True)


class Release(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("release")
        self.addCleanup(self.w.close)
        self.folder = self.w.root / "Downloads" / f"zielweiche-{VERSION}"
        with zipfile.ZipFile(Path(zip_dir.name) / f"zielweiche-{VERSION}-windows-x64.zip") as z:
            z.extractall(self.folder)

    def run_com(self, *args):
        r = self.w.run(*args, "--language", "en", program=self.folder / "zielweiche.com")
        self.assertEqual((r.status, r.err), (0, b""), r.out)
        return r.lines

    def test_the_unpacked_release_switches_and_opens_its_window(self):
        w, folder = self.w, self.folder
        for line in (folder / "SHA256SUMS").read_text().splitlines():
            digest, name = line.split("  ")
            self.assertEqual(hashlib.sha256((folder / name).read_bytes()).hexdigest(), digest, name)
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        w.write(w.service_config, wine.RUSTDESK_CONFIG)
        w.install_rustdesk_exe()
        wine.install_service()

        lines = self.run_com("--status")
        self.assertEqual(lines[0], "mode: Public RustDesk servers")
        self.assertRegex(lines[1], r"^Administrator rights: (yes|no)$")
        self.assertIn("RustDesk EXE: " + w.rustdesk_exe, lines)

        self.run_com("--custom", "--no-check", "--rendezvous", SERVER, "--key", KEY, "--no-restart")
        for config in (w.user_config, w.service_config):
            text = w.read(config).decode()
            self.assertRegex(text, rf'(?m)^custom-rendezvous-server = "{re.escape(SERVER)}"\r?$',
                             config)
            self.assertRegex(text, rf'(?m)^key = "{re.escape(KEY)}"\r?$', config)
        self.assertEqual([e.split()[0] for e in wine.service_log()], ["start"], "no restart")
        self.assertEqual(self.run_com("--status")[0], "mode: Own server settings")

        lines = self.run_com("--public")
        self.assertEqual(lines[0], "RustDesk service was stopped.")
        self.assertIn("RustDesk service was started.", lines)
        for config in (w.user_config, w.service_config):
            text = w.read(config).decode()
            self.assertNotIn("custom-rendezvous-server", text, config)
            self.assertIn("local-ip-addr = '192.168.1.20'", text, config)
        self.assertEqual([e.split()[0] for e in wine.service_log()],
                         ["start", "stop-requested", "stopped", "start"])
        self.assertEqual(wine.service_state(), "RUNNING")
        # Elevated, with a program folder the user may change (as every folder
        # under Wine) and no desktop shell: the program is not started.
        self.assertTrue(any(l.startswith("RustDesk GUI was not started: ") for l in lines), lines)
        self.assertEqual(len(w.rustdesk_starts()), 0)
        backups = wine.unix_path(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        self.assertEqual(len(list(backups.glob("*.bak"))), 4, "one backup per file and change")
        self.assertEqual(len(list(backups.glob("zielweiche-set.*.json"))), 2, "one set per switch")

        window = w.start(program=folder / "zielweiche.exe")
        self.assertTrue(wine.close_main_window(), "zielweiche.exe showed no window")
        self.assertEqual(window.wait(60), wine.Result(0, b"", b""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
