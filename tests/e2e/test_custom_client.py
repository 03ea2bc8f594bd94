"""A custom-built RustDesk client under Wine: --app NAME switches that client's
files (below its own name in both profiles), ends its program by its own image
name and leaves RustDesk's own files alone."""

import base64
import json
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

NAME = "ACME-Remote"


def install_client(exe):
    """RustDesk's program under the client's name, as its installer leaves it:
    its library beside it, in a folder only administrators may change."""
    shutil.copy2(wine.STUBS / "stub_rustdesk.exe", exe)
    (exe.parent / "librustdesk.dll").write_bytes(b"MZ")
    wine.wine(wine.STUBS / "stub_child.exe", "protect", wine.win_path(exe.parent), check=True)


class CustomClient(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("app")
        self.addCleanup(self.w.close)
        w = self.w
        self.user_config = w.env["APPDATA"] + rf"\{NAME}\config\{NAME}2.toml"
        self.service_config = (w.system_root + r"\ServiceProfiles\LocalService\AppData\Roaming" +
                               rf"\{NAME}\config\{NAME}2.toml")
        self.exe = w.program_files + rf"\{NAME}\{NAME}.exe"
        for p in (wine.unix_path(self.service_config).parents[1], wine.unix_path(self.exe).parent):
            self.addCleanup(shutil.rmtree, p, True)

    def test_switch_status_and_usage_error(self):
        w = self.w
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        exe = wine.unix_path(self.exe)
        exe.parent.mkdir(parents=True, exist_ok=True)
        install_client(exe)
        running = subprocess.Popen([wine.WINE, str(exe)], env=wine.wine_env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: running.poll() is None and (running.kill(), running.wait()))

        r = w.run("--app", NAME, "--custom", "--no-check", "--rendezvous", "192.0.2.10",
                  "--language", "en")

        # No service here, and under Wine no desktop shell starts the program
        # again: the files are written, and the run says it left the client down.
        self.assertEqual(r.status, 1)
        self.assertTrue(r.err.startswith(b"Error: RustDesk GUI could not be started again ("), r.err)
        self.assertEqual(r.lines[:5], [NAME + " processes were terminated.",
                                       "Own " + NAME + " servers were activated.",
                                       "Configuration newly written: " + self.user_config,
                                       "Configuration newly written: " + self.service_config,
                                       "Servers written: ID 192.0.2.10"])
        self.assertIn(self.exe, r.lines[5])
        running.wait(timeout=20)
        self.assertIn(b'custom-rendezvous-server = "192.0.2.10"', w.read(self.service_config))
        self.assertEqual(w.read(w.user_config), wine.RUSTDESK_CONFIG.encode())

        r = w.run("--app", NAME, "--status", "--language", "en")
        self.assertEqual(r.status, 0)
        self.assertIn(self.user_config, r.text)
        self.assertNotIn(w.user_config, r.text)

        r = w.run("--app", r"..\RustDesk", "--public", "--language", "en")
        self.assertEqual(r.status, 2)
        self.assertIn(b"argument --app: invalid name", r.err)

    def test_a_running_program_that_is_no_client_is_neither_stopped_nor_trusted(self):
        # A program of the user's own, running: --app with its name is a usage
        # error, and it runs on.
        w = self.w
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        tools = w.root / "tools"
        tools.mkdir()
        shutil.copy2(wine.STUBS / "stub_rustdesk.exe", tools / "winword.exe")
        running = subprocess.Popen([wine.WINE, str(tools / "winword.exe")], env=wine.wine_env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: running.poll() is None and (running.kill(), running.wait()))
        deadline = time.monotonic() + 30
        while not (tools / "stub-rustdesk.log").exists() and time.monotonic() < deadline:
            time.sleep(0.1)

        r = w.run("--restart", "--app", "winword", "--language", "en")
        self.assertEqual(r.status, 2, r.text)
        self.assertIn(b"no RustDesk client 'winword' is installed here", r.err)
        self.assertIsNone(running.poll(), "the program was ended")

        # A saved name of Windows' own is no client either: RustDesk is meant.
        w.write(w.settings_file, '{"app": "explorer"}')
        r = w.run("--status", "--language", "en")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.lines[0], "Warning: no such RustDesk client is installed here, so "
                                     "RustDesk is meant; the saved name was: explorer")
        self.assertIn(w.user_config, r.text)
        self.assertIsNone(running.poll())

    def test_built_in_servers(self):
        """Built-in settings (custom.txt) beside the client's program: an
        override is named and beats a switch (status 4, nothing written for
        it); defaults make a switch to public write empty entries."""
        w = self.w
        exe = wine.unix_path(self.exe)
        exe.parent.mkdir(parents=True, exist_ok=True)
        install_client(exe)
        built_in_path = self.exe.rsplit("\\", 1)[0] + r"\custom.txt"

        def built_in(settings):
            signed = bytes(64) + json.dumps(settings).encode()
            (exe.parent / "custom.txt").write_bytes(base64.b64encode(signed) + b"\n")

        built_in({"override-settings": {"custom-rendezvous-server": "id.acme.example"}})
        r = w.run("--app", NAME, "--status", "--language", "en")
        self.assertEqual(r.status, 0)
        self.assertIn("Servers in use: ID id.acme.example (from the client's built-in settings: " +
                      built_in_path + ")", r.lines)
        r = w.run("--app", NAME, "--custom", "--no-check", "--no-restart", "--rendezvous",
                  "192.0.2.10", "--relay", "192.0.2.11", "--language", "en")
        self.assertEqual(r.status, 4, r.text)
        self.assertIn(NAME + " keeps using ID server id.acme.example: this client has its servers "
                      "built in (" + built_in_path + ")", r.lines)
        service = w.read(self.service_config)
        self.assertIn(b'relay-server = "192.0.2.11"', service)
        self.assertNotIn(b"rendezvous", service)

        built_in({"default-settings": {"custom-rendezvous-server": "id.acme.example"}})
        r = w.run("--app", NAME, "--public", "--no-restart", "--json")
        self.assertEqual(r.status, 0, r.text)
        self.assertEqual(r.json()["notices"], ["public_servers_require_sign_in"])
        self.assertIn(b'custom-rendezvous-server = ""', w.read(self.service_config))
        r = w.run("--app", NAME, "--check", "public")
        self.assertEqual(r.status, 0, r.text)


if __name__ == "__main__":
    unittest.main()
