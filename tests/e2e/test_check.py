"""The server check of zielweiche.com under Wine, against a fake RustDesk ID
server, relay and API server on 127.0.0.1: --check-servers, the check before
--custom, and entries that can't be checked. Only loopback addresses are
ever contacted."""

import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeIdServer  # noqa: E402
from fake_relay_api import RELAY_KEY, FakeApi, FakeRelay, FakeTlsApi  # noqa: E402

KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="
CHECK_FAILED = ("Error: The server check failed; nothing was changed. Please check the entries "
                "(or switch without the check: --no-check).")


class Check(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("check")
        self.addCleanup(self.w.close)

    def test_check_servers_reports_each_way_an_id_server_answers(self):
        cases = {
            "answers": (0, "accepted by the ID server"),
            "key_exchange_first": (0, "accepted by the ID server"),
            "config_update_first": (0, "accepted by the ID server"),
            "rejects_key": (3, "rejected by the ID server: it has a different key"),
        }
        for mode, (status, key_line) in cases.items():
            with self.subTest(mode), FakeIdServer(mode) as server, FakeRelay("any_key") as relay:
                target = f"127.0.0.1:{server.port}"
                r = self.w.run("--check-servers", "--rendezvous", target, "--key", KEY,
                               "--relay", f"127.0.0.1:{relay.port}", "--language", "en")
                self.assertEqual((r.status, r.err), (status, b""), r.out)
                self.assertRegex(r.lines[0], "^ID server " + re.escape(target) +
                                 r": answers as a RustDesk ID server \(\d+ ms\)$")
                self.assertEqual(r.lines[1], "Key: " + key_line)
                self.assertRegex(r.lines[2], f"^Relay server 127.0.0.1:{relay.port}: " + r"passes data on \(\d+ ms\)$")
                self.assertEqual(r.lines[3:], [""])

    def test_servers_that_fail_give_their_own_lines_and_status_3(self):
        with FakeIdServer("closes") as closes, FakeIdServer("garbage") as garbage, FakeApi("web_page") as web:
            r = self.w.run("--check-servers", "--rendezvous", f"127.0.0.1:{garbage.port}",
                           "--api", f"http://127.0.0.1:{web.port}/", "--language", "de")
            self.assertEqual((r.status, r.err), (3, b""), r.out)
            self.assertEqual(r.lines, [
                f"ID-Server 127.0.0.1:{garbage.port}: antwortet, aber nicht als RustDesk-ID-Server",
                # Any web server takes the connection: the API check asks the API.
                f"API-Server 127.0.0.1:{web.port}: antwortet, aber nicht als RustDesk-API-Server",
                ""])
            r = self.w.run("--check-servers", "--rendezvous", f"127.0.0.1:{closes.port}", "--language", "en")
            self.assertEqual(r.lines, [f"ID server 127.0.0.1:{closes.port}: closed the connection without an answer", ""])

    def test_a_relay_and_an_api_server_are_asked_what_rustdesk_asks_them(self):
        with FakeIdServer("answers") as server, FakeRelay("requires_key") as relay, \
                FakeApi("login_options") as api, FakeApi("not_found") as missing:
            common = ["--rendezvous", f"127.0.0.1:{server.port}", "--relay", f"127.0.0.1:{relay.port}",
                      "--language", "en"]
            r = self.w.run("--check-servers", *common, "--key", RELAY_KEY, "--api", f"http://127.0.0.1:{api.port}")
            self.assertEqual((r.status, r.err), (0, b""), r.out)
            self.assertRegex(r.lines[2], r"^Relay server .*: passes data on \(\d+ ms\)$")
            self.assertRegex(r.lines[3], f"^API server 127.0.0.1:{api.port}: " +
                             r"answers as a RustDesk API server \(\d+ ms\)$")
            self.assertEqual(api.requests[0].split("\r\n")[0], "GET /api/login-options HTTP/1.1")

            r = self.w.run("--check-servers", *common, "--api", f"http://127.0.0.1:{missing.port}")
            self.assertEqual((r.status, r.err), (3, b""), r.out)
            self.assertEqual(r.lines[1:], [
                f"Relay server 127.0.0.1:{relay.port}: closed the connection at once: it needs the server's key",
                f"API server 127.0.0.1:{missing.port}: answers with HTTP status 404", ""])

            w = self.w
            r = w.run("--custom", *common, "--key", RELAY_KEY, "--api", f"http://127.0.0.1:{missing.port}",
                      "--no-restart")
            self.assertEqual(r.status, 3, r)
            self.assertEqual(r.err.decode(), CHECK_FAILED + "\n")
            self.assertFalse(w.exists(w.service_config))

    @unittest.skipUnless(shutil.which("openssl"), "openssl makes the untrusted certificate")
    def test_an_api_server_whose_certificate_windows_does_not_trust_fails_the_check(self):
        with tempfile.TemporaryDirectory() as folder, FakeTlsApi("login_options", folder) as api:
            r = self.w.run("--check-servers", "--rendezvous", "127.0.0.1:1", "--api", f"https://localhost:{api.port}/",
                           "--json", "--language", "en")
        self.assertEqual(r.status, 3, r)
        line = r.json()["server_check"]["servers"][1]
        self.assertEqual((line["outcome"], line["passed"]), ("certificate", False), line)
        self.assertRegex(line["text"], f"^API server localhost:{api.port}: the server's certificate is not accepted: ")
        # Never asked past the certificate.
        self.assertEqual(api.requests, [])
        # The reason in the language asked for, like the rest of the line.
        with tempfile.TemporaryDirectory() as folder, FakeTlsApi("login_options", folder) as api:
            r = self.w.run("--check-servers", "--rendezvous", "127.0.0.1:1", "--api", f"https://localhost:{api.port}/",
                           "--language", "de")
        line = r.lines[1]
        self.assertRegex(line, r"^API-Server localhost:\d+: .*: [^()]+ \(Fehler \d+\)$")
        for english in ("error", "issued", "authority", "secure connection", "not accepted"):
            self.assertNotIn(english, line)

    def test_custom_with_a_silent_server_changes_nothing(self):
        w = self.w
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        before = w.read(w.user_config)
        with FakeIdServer("silent") as server:
            r = w.run("--custom", "--rendezvous", f"127.0.0.1:{server.port}", "--save-settings",
                      "--language", "en")
        self.assertEqual(r.status, 3, r)
        self.assertEqual(r.lines, [f"ID server 127.0.0.1:{server.port}: no answer within 3 seconds", ""])
        self.assertEqual(r.err.decode(), CHECK_FAILED + "\n")
        self.assertEqual(w.read(w.user_config), before)
        self.assertFalse(w.exists(w.service_config))
        self.assertFalse(w.exists(w.settings_file))

    def test_custom_switches_once_the_check_has_passed(self):
        w = self.w
        with FakeIdServer("answers") as server:
            target = f"127.0.0.1:{server.port}"
            r = w.run("--custom", "--rendezvous", target, "--key", KEY, "--no-restart", "--language", "en")
        self.assertEqual((r.status, r.err), (0, b""), r.out)
        self.assertRegex(r.lines[0], r"^ID server .*: answers as a RustDesk ID server \(\d+ ms\)$")
        self.assertEqual(r.lines[1], "Key: accepted by the ID server")
        self.assertIn("Own RustDesk servers were activated.", r.lines)
        self.assertIn(target, w.read(w.user_config).decode())

    def test_bad_entries_are_not_checked_and_say_why(self):
        r = self.w.run("--check-servers", "--rendezvous", "rd example.com", "--relay", "[::1]:0",
                       "--api", "api.example.com", "--key", "short", "--language", "en")
        self.assertEqual((r.status, r.err), (3, b""), r.out)
        self.assertEqual(r.lines, [
            "ID server rd example.com: not checked: the entry contains a space",
            "Key: not checked, as the ID server does not answer as one",
            "Relay server [::1]:0: not checked: the port must be a number from 1 to 65535",
            "API server api.example.com: not checked: the URL must begin with http:// or https://",
            "Key: warning: not the usual form of a RustDesk key (44 characters, the base64 form of 32 bytes)",
            ""])

    def test_with_rustdesk_installed_the_check_ends_with_a_line_for_this_computer(self):
        """Under Wine every run is elevated and every folder the user's, so the
        program's ID is never asked for: the line says why, and neither the
        server check nor its status depends on it. --check custom --online
        fails then, with the same reason."""
        unsafe = ("This computer: can't be asked: RustDesk's program is in a folder its user can change, "
                  "so it is not run with administrator rights")
        w = self.w
        with FakeIdServer("answers") as server:
            target = f"127.0.0.1:{server.port}"
            r = w.run("--check-servers", "--rendezvous", target, "--language", "en")
            self.assertEqual((r.status, len(r.lines)), (0, 2), r.out)  # no program: no line
            w.install_rustdesk_exe()
            r = w.run("--check-servers", "--rendezvous", target, "--language", "en")
            self.assertEqual((r.status, r.err), (0, b""), r.out)
            self.assertEqual(r.lines[1:], [unsafe, ""])
            doc = w.run("--check-servers", "--rendezvous", target, "--json").json()
            self.assertEqual(doc["server_check"]["this_computer"]["reason"], "unsafe_program")
            self.assertTrue(doc["server_check"]["passed"])
            self.assertEqual(w.rustdesk_starts(), [], "a check starts no RustDesk")

            w.write(w.user_config, f"[options]\r\ncustom-rendezvous-server = '{target}'\r\n")
            r = w.run("--check", f"custom={target}", "--language", "en")
            self.assertEqual((r.status, r.lines), (0, [f"Check passed: Own server settings (ID {target})", ""]))
            r = w.run("--check", f"custom={target}", "--online", "--language", "en")
            self.assertEqual(r.status, 1, r.out)
            self.assertEqual(r.out, b"")
            self.assertEqual(r.err.decode().strip(), "Check failed: " + unsafe)


if __name__ == "__main__":
    unittest.main(verbosity=2)
