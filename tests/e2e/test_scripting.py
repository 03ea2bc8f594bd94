"""The command line for scripts under Wine: --json results read with a JSON
parser and compared with the files on disk, --check in every mode, and
RustDesk's server configuration string in and out. A switch checks its servers
against a fake ID server on 127.0.0.1; the runs that are about something else
switch with --no-check, so the example host names are never looked up."""

import base64
import json
import socket
import sys
import tomllib
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeIdServer  # noqa: E402
from fake_relay_api import FakeRelay  # noqa: E402

KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="
# English in the JSON whatever --language says.
CHECK_FAILED = ("The server check failed; nothing was changed. Please check the entries "
                "(or switch without the check: --no-check).")


def rustdesk_export(host, relay="", api="", key=""):
    """The string RustDesk's own "Export server config" copies: its JSON in
    base64url with padding, reversed (so the padding stands in front)."""
    text = json.dumps({"host": host, "relay": relay, "api": api, "key": key}, separators=(",", ":"))
    return base64.urlsafe_b64encode(text.encode()).decode()[::-1]


def rustdesk_import(string):
    """What RustDesk's import reads from a string, in its own way."""
    s = string[::-1].rstrip("=")
    return json.loads(base64.urlsafe_b64decode(s + "=" * (-len(s) % 4)))


def options(raw):
    """The [options] RustDesk reads from a file's bytes."""
    return tomllib.loads(raw.decode("utf-8-sig")).get("options", {})


def closed_port():
    """A port on 127.0.0.1 that nothing listens on (just given up by the system)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Json(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("json")
        self.addCleanup(self.w.close)

    def test_status_describes_the_files_on_disk(self):
        w = self.w
        w.write(w.user_config, wine.own_server_config(key=KEY))
        w.write(w.service_config, wine.RUSTDESK_CONFIG)
        # A folder where a file should be: it exists but can't be read.
        wine.unix_path(w.system_profile_config).mkdir(parents=True)
        w.install_rustdesk_exe()

        r = w.run("--status", "--json", "--language", "de")
        doc = r.json()
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertNotIn(KEY, r.text)
        self.assertEqual(doc["action"], "status")
        self.assertEqual(doc["mode"], "custom")
        self.assertEqual(doc["service"], "missing")
        self.assertEqual(doc["rustdesk_exe"], w.rustdesk_exe)
        self.assertEqual(doc["settings"], w.settings_file)
        self.assertEqual(doc["server_in_effect"], "rustdesk.example.com")
        expected = [("user", w.user_config), ("service", w.service_config),
                     ("extra", w.system_profile_config), ("extra", w.program_data_config)]
        self.assertEqual([(f["role"], f["path"]) for f in doc["files"]], expected)
        for f in doc["files"]:
            on_disk = wine.unix_path(f["path"])
            self.assertEqual(f["exists"], on_disk.exists(), f)
            if not on_disk.is_file():
                continue
            opts = options(on_disk.read_bytes())
            self.assertEqual(f["servers"], {"rendezvous": opts.get("custom-rendezvous-server"),
                                            "relay": opts.get("relay-server"),
                                            "api": opts.get("api-server"),
                                            "key_set": bool(opts.get("key"))})
            self.assertEqual(f["mode"], "custom" if opts.get("custom-rendezvous-server") else "public")
        unreadable = doc["files"][2]
        self.assertEqual(unreadable["mode"], "partial")
        self.assertEqual(unreadable["error"], "not a regular file")

        # The same object whatever the language.
        again = w.run("--status", "--json", "--language", "en")
        self.assertEqual(again.out, r.out)

    def test_a_full_switch_reports_the_check_what_is_on_disk_and_what_rustdesk_did(self):
        w = self.w
        wine.install_service()
        w.install_rustdesk_exe()
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        old_user = w.read(w.user_config)

        with FakeIdServer("answers") as id_server, FakeRelay("any_key") as relay_server:
            rendezvous, relay = f"127.0.0.1:{id_server.port}", f"127.0.0.1:{relay_server.port}"
            r = w.run("--custom", "--rendezvous", rendezvous, "--relay", relay, "--key", KEY, "--json")
        doc = r.json()
        self.assertEqual((r.status, r.err), (0, b""), r.out)
        self.assertEqual((doc["action"], doc["ok"], doc["result"], doc["error"]),
                         ("custom", True, "done", None))
        check = doc["server_check"]
        self.assertTrue(check["passed"], check)
        self.assertEqual([(s["role"], s["outcome"], s["passed"]) for s in check["servers"]],
                         [("rendezvous", "id_server", True), ("key", "key_accepted", True),
                          ("relay", "relay_forwards", True)])
        # The key is asked of the ID server.
        self.assertEqual([s["target"] for s in check["servers"]], [rendezvous, rendezvous, relay])
        self.assertIsInstance(check["servers"][0]["round_trip_ms"], (int, float))
        self.assertEqual([(f["path"], f["outcome"]) for f in doc["files"]],
                         [(w.user_config, "changed"), (w.service_config, "created")])
        self.assertEqual(w.read(doc["files"][0]["backup"]), old_user)
        self.assertIsNone(doc["files"][1]["backup"])
        for f in doc["files"]:
            opts = options(w.read(f["path"]))
            self.assertEqual((opts["custom-rendezvous-server"], opts["relay-server"], opts["key"]),
                             (rendezvous, relay, KEY))
        self.assertEqual(doc["servers"], {"rendezvous": rendezvous, "relay": relay, "api": None,
                                          "key_set": True})
        self.assertEqual(doc["service"], {"stop": "stopped", "start": "started"})
        self.assertEqual(wine.service_state(), "RUNNING")
        # Under Wine every folder is the user's to change, and there is no
        # desktop shell to start the program with the user's rights.
        self.assertEqual(doc["program"], {"path": w.rustdesk_exe, "ended": True,
                                          "start": "not_started"})
        # The check's lines come first, as a person reads them.
        checked = len(check["servers"])
        self.assertEqual(doc["notes"][:checked], [s["text"] for s in check["servers"]])
        self.assertEqual(doc["notes"][checked:checked + 3],
                         ["RustDesk service was stopped.", "RustDesk processes were terminated.",
                          "Own RustDesk servers were activated."])

        # Once more, unchecked: nothing to do, RustDesk left alone.
        r = w.run("--custom", "--rendezvous", rendezvous, "--relay", relay, "--key", KEY,
                  "--no-check", "--json", "--language", "de")
        doc = r.json()
        self.assertEqual(doc["result"], "nothing_to_do")
        self.assertNotIn("server_check", doc)
        self.assertEqual([f["outcome"] for f in doc["files"]], ["unchanged", "unchanged"])
        self.assertEqual(doc["service"], {"stop": None, "start": None})
        self.assertEqual(len(doc["notes"]), 1, doc["notes"])

    def test_a_failed_check_is_status_3_and_writes_nothing(self):
        w = self.w
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        before = w.read(w.user_config)
        with FakeIdServer("rejects_key") as rejects:
            cases = [(closed_port(), "rendezvous", "refused"), (rejects.port, "key", "key_rejected")]
            for port, role, outcome in cases:
                with self.subTest(outcome):
                    r = w.run("--custom", "--rendezvous", f"127.0.0.1:{port}", "--key", KEY,
                              "--save-settings", "--json", "--language", "de")
                    doc = r.json()
                    self.assertEqual((r.status, doc["action"], doc["ok"]), (3, "custom", False))
                    self.assertEqual(doc["error"], CHECK_FAILED)
                    self.assertFalse(doc["server_check"]["passed"])
                    failed = [(s["role"], s["outcome"]) for s in doc["server_check"]["servers"]
                              if not s["passed"]]
                    self.assertEqual(failed[0], (role, outcome), doc["server_check"])
                    self.assertEqual(doc["notes"], [s["text"] for s in doc["server_check"]["servers"]])
                    self.assertNotIn("files", doc)
                    self.assertEqual(w.read(w.user_config), before)
                    self.assertFalse(w.exists(w.service_config))
                    self.assertFalse(w.exists(w.settings_file))

    def test_the_version_is_json_too(self):
        plain = self.w.run("--version")
        # --version ends the parsing: a --json after it counts all the same.
        for args in (["--version", "--json"], ["--json", "--version"]):
            with self.subTest(args=args):
                r = self.w.run(*args)
                doc = r.json()
                self.assertEqual((r.status, r.err, doc["action"], doc["ok"]), (0, b"", "version", True))
                self.assertEqual(plain.text, "Zielweiche " + doc["version"] + "\n")

    def test_usage_errors_are_json_too(self):
        r = self.w.run("--status", "--json", "--bogus")
        doc = r.json()
        self.assertEqual((r.status, doc["action"], doc["ok"]), (2, None, False))
        self.assertIn("--bogus", doc["error"])
        self.assertIn(b"usage: ", r.err)


class Check(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("check")
        self.addCleanup(self.w.close)

    def check(self, value):
        r = self.w.run("--check", value, "--language", "en")
        self.assertIn(r.status, (0, 1), r)
        if r.status == 0:
            self.assertEqual(r.err, b"")
            self.assertRegex(r.text, r"^Check passed: [^\n]+\n$")
        else:
            # No output on standard output: a detection script that loses
            # the status must not report "present".
            self.assertEqual(r.out, b"")
            self.assertRegex(r.err.decode(), r"^Check failed: [^\n]+\n$")
        return r.status

    def answers(self):
        return {v: self.check(v) for v in
                ("public", "custom", "custom=rustdesk.example.com", "custom=other.example.com")}

    def test_without_rustdesk_a_switch_says_so_and_no_check_passes(self):
        w = self.w
        r = w.run("--custom", "--rendezvous", "rustdesk.example.com", "--no-restart", "--no-check", "--json")
        self.assertEqual(r.status, 0, r)
        doc = r.json()
        self.assertIn("rustdesk_not_installed", doc["notices"])
        self.assertEqual(doc["warnings"][-1], "RustDesk does not seem to be installed on this computer: "
                                              "the settings are ready for when it is.")
        self.assertTrue(w.exists(w.service_config), "written all the same")
        r = w.run("--check", "custom=rustdesk.example.com", "--language", "en")
        self.assertEqual((r.status, r.out, r.err.decode()),
                         (1, b"", "Check failed: RustDesk does not seem to be installed on this computer\n"))

    def test_every_mode_and_a_half_done_one(self):
        w = self.w
        w.install_rustdesk_exe()
        self.assertEqual(self.answers(), {"public": 0, "custom": 1,
                                          "custom=rustdesk.example.com": 1,
                                          "custom=other.example.com": 1})
        r = w.run("--custom", "--rendezvous", "rustdesk.example.com", "--no-restart", "--no-check")
        self.assertEqual(r.status, 0, r)
        self.assertEqual(self.answers(), {"public": 1, "custom": 0,
                                          "custom=rustdesk.example.com": 0,
                                          "custom=other.example.com": 1})
        # Half done: the service's copy went back to the public servers.
        w.write(w.service_config, wine.RUSTDESK_CONFIG)
        self.assertEqual(self.answers(), {"public": 1, "custom": 1,
                                          "custom=rustdesk.example.com": 1,
                                          "custom=other.example.com": 1})
        r = w.run("--check", "custom", "--json")
        doc = r.json()
        self.assertEqual((doc["passed"], doc["ok"], doc["error"]), (False, False, None))
        self.assertIn(w.service_config, doc["notes"][0])
        # A copy that can't be read passes no check.
        w.write(w.service_config, wine.RUSTDESK_CONFIG)
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        self.assertEqual(self.check("public"), 0)
        wine.unix_path(w.program_data_config).mkdir(parents=True)
        self.assertEqual(self.check("public"), 1)


class ServerString(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("config-string")
        self.addCleanup(self.w.close)

    def test_an_imported_string_switches_to_exactly_its_servers_and_exports_back(self):
        w = self.w
        w.write(w.user_config, wine.own_server_config("old.example.com"))
        exported = rustdesk_export("rd.example.com:21116", api="https://api.example.com", key=KEY)
        self.assertTrue(exported.startswith("="), "RustDesk's window export, padding in front")
        r = w.run("--custom", "--import-config", exported, "--no-restart", "--no-check",
                  "--save-settings")
        self.assertEqual((r.status, r.err), (0, b""), r)
        for cfg in (w.user_config, w.service_config):
            opts = options(w.read(cfg))
            self.assertEqual(opts.get("custom-rendezvous-server"), "rd.example.com", cfg)
            self.assertEqual(opts.get("api-server"), "https://api.example.com")
            self.assertEqual(opts.get("key"), KEY)
            self.assertNotIn("relay-server", opts, "the old relay is gone: the string has none")

        r = w.run("--export-config")
        self.assertEqual(r.status, 0, r)
        string = r.text.strip()
        self.assertNotRegex(string, r"[=+/]", "the form rustdesk.exe --config takes")
        self.assertEqual(rustdesk_import(string), {"host": "rd.example.com:21116", "relay": "",
                                                   "api": "https://api.example.com", "key": KEY})
        # And back in: the same entries, so nothing to change.
        r = w.run("--custom", "--import-config", string, "--no-restart", "--no-check", "--json")
        self.assertEqual(r.json()["result"], "nothing_to_do")

    def test_a_string_without_a_host_is_a_usage_error(self):
        empty = rustdesk_export("")
        r = self.w.run("--custom", "--import-config", empty, "--no-check", "--language", "en")
        self.assertEqual(r.status, 2)
        self.assertIn(b"names no ID server", r.err)
        self.assertFalse(self.w.exists(self.w.user_config))


if __name__ == "__main__":
    unittest.main()
