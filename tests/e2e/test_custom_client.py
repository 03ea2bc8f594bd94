"""A custom-built RustDesk client under Wine: --app NAME switches that client's
files (below its own name in both profiles), ends its program by its own image
name and leaves RustDesk's own files alone.

Wine keeps no owners or access lists, so no folder here is the administrators'
alone: an elevated run, which wants one for the client's program, refuses every
custom client, and the runs that use one are made without elevation, where the
program's own marks are what counts."""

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
    its library beside it."""
    exe.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(wine.STUBS / "stub_rustdesk.exe", exe)
    (exe.parent / "librustdesk.dll").write_bytes(b"MZ")


def end_all(image):
    wine.wine(wine.system_program("taskkill.exe"), "/F", "/IM", image)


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
        install_client(exe)
        self.addCleanup(end_all, NAME + ".exe")
        running = subprocess.Popen([wine.WINE, str(exe)], env=wine.wine_env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: running.poll() is None and (running.kill(), running.wait()))

        # Elevated, the client's folder is one its users can change (here
        # every folder is): the name is refused and its program runs on.
        r = w.run("--app", NAME, "--restart", "--language", "en")
        self.assertEqual(r.status, 2, r.text)
        self.assertIn(b"no RustDesk client '" + NAME.encode() + b"' is installed here", r.err)
        self.assertIsNone(running.poll(), "the program was ended")

        r = w.run("--app", NAME, "--custom", "--no-check", "--rendezvous", "192.0.2.10",
                  "--language", "en", elevated=False)

        # No service here: the files are written, and the client's program
        # is ended and started again, every line naming the client.
        self.assertEqual(r.status, 0, r.text + r.err.decode())
        self.assertEqual(r.lines[1:8], [NAME + " processes were terminated.",
                                        "Own " + NAME + " servers were activated.",
                                        "Warning: without administrator rights, the " + NAME +
                                        " service configuration may be locked.",
                                        "Configuration newly written: " + self.user_config,
                                        "Configuration newly written: " + self.service_config,
                                        "Servers written: ID 192.0.2.10",
                                        NAME + " GUI was started: " + self.exe])
        running.wait(timeout=20)
        self.assertIn(b'custom-rendezvous-server = "192.0.2.10"', w.read(self.service_config))
        self.assertEqual(w.read(w.user_config), wine.RUSTDESK_CONFIG.encode())

        r = w.run("--app", NAME, "--status", "--language", "en", elevated=False)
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

    def test_a_service_that_is_no_client_is_neither_stopped_nor_trusted(self):
        # A service that runs its NAME.exe --service, as RustDesk's does, but
        # the program is no RustDesk: with or without elevation --app with its
        # name is a usage error, and saved, RustDesk is meant; it never stops.
        w = self.w
        name = "Tailscale"
        program = w.root / "tools" / name / (name + ".exe")
        program.parent.mkdir(parents=True)
        shutil.copy2(wine.STUBS / "stub_service.exe", program)
        log = program.parent / "service.log"
        self.addCleanup(wine.remove_service, name)
        status, out = wine.sc("create", name, "binPath=",
                              f'"{wine.win_path(program)}" {name} --service --log {wine.win_path(log)}')
        self.assertEqual(status, 0, out)
        wine.sc("start", name)
        self.assertTrue(wine.wait_for_service("RUNNING", name=name))

        for elevated in (True, False):
            r = w.run("--restart", "--app", name, "--language", "en", elevated=elevated)
            self.assertEqual(r.status, 2, (elevated, r.text))
            self.assertIn(b"no RustDesk client 'Tailscale' is installed here (looked for a service "
                          b"Tailscale that runs", r.err)
        w.write(w.settings_file, '{"app": "Tailscale"}')
        r = w.run("--restart", "--language", "en")
        self.assertEqual(r.lines[0], "Warning: no such RustDesk client is installed here, so "
                                     "RustDesk is meant; the saved name was: Tailscale", r.text)
        self.assertNotIn("Tailscale", "\n".join(r.lines[1:]))
        self.assertEqual(wine.service_state(name), "RUNNING")
        self.assertNotIn("stop-requested", log.read_text())

    def test_built_in_servers(self):
        """Built-in settings (custom.txt) beside the client's program: an
        override is named and beats a switch (status 4, nothing written for
        it); defaults make a switch to public write empty entries."""
        w = self.w
        exe = wine.unix_path(self.exe)
        install_client(exe)
        built_in_path = self.exe.rsplit("\\", 1)[0] + r"\custom.txt"

        def built_in(settings):
            signed = bytes(64) + json.dumps(settings).encode()
            (exe.parent / "custom.txt").write_bytes(base64.b64encode(signed) + b"\n")

        built_in({"override-settings": {"custom-rendezvous-server": "id.acme.example"}})
        r = w.run("--app", NAME, "--status", "--language", "en", elevated=False)
        self.assertEqual(r.status, 0)
        self.assertIn("Servers in use: ID id.acme.example (from the client's built-in settings: " +
                      built_in_path + ")", r.lines)
        r = w.run("--app", NAME, "--custom", "--no-check", "--no-restart", "--rendezvous",
                  "192.0.2.10", "--relay", "192.0.2.11", "--language", "en", elevated=False)
        self.assertEqual(r.status, 4, r.text)
        self.assertIn(NAME + " keeps using ID server id.acme.example: this client has its servers "
                      "built in (" + built_in_path + ")", r.lines)
        service = w.read(self.service_config)
        self.assertIn(b'relay-server = "192.0.2.11"', service)
        self.assertNotIn(b"rendezvous", service)

        built_in({"default-settings": {"custom-rendezvous-server": "id.acme.example"}})
        r = w.run("--app", NAME, "--public", "--no-restart", "--json", elevated=False)
        self.assertEqual(r.status, 0, r.text)
        self.assertEqual(r.json()["notices"], ["public_servers_require_sign_in"])
        self.assertIn(b'custom-rendezvous-server = ""', w.read(self.service_config))
        r = w.run("--app", NAME, "--check", "public", elevated=False)
        self.assertEqual(r.status, 0, r.text)


if __name__ == "__main__":
    unittest.main()
