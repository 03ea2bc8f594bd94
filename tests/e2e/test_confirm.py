"""The confirmation after a switch, end to end under Wine: zielweiche.com
--custom --wait-online / --revert-unless-online against the stub RustDesk
service, which registers at the ID server named in its service copy, the stub
rustdesk.exe answering --get-id, and the fake ID server's two sides (UDP
registrations, the online query one port below), all on loopback.

An elevated run never runs a rustdesk.exe from a folder its user could have
replaced, and under Wine no folder is anything else: Wine (as Debian ships
it) keeps no owners or access lists of files. It makes them up from the Unix
owner and mode (the owner is the signed-in user, or ANONYMOUS LOGON for
another Unix user), and SetNamedSecurityInfoW, which succeeds, only changes
the mode. So the elevated run here shows that refusal; the confirmation's
answers (online at once and late, never and the put-back, the query port
closed, an ID that changes) run as an administrator's program runs without
UAC's elevation (stub_launch --not-elevated), where --get-id is run as the
program itself would be started: the same run, service manager and files."""

import contextlib
import json
import re
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeRendezvous  # noqa: E402

OLD = "[options]\r\ncustom-rendezvous-server = 'old.example.org'\r\n"


class Confirm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names = contextlib.ExitStack()
        cls.host = cls.names.enter_context(wine.loopback_name())

    @classmethod
    def tearDownClass(cls):
        cls.names.close()

    def setUp(self):
        self.w = wine.World("confirm")
        self.addCleanup(self.w.close)

    def needs_name(self):
        if not self.host:
            self.skipTest("no name resolves to a loopback address (not root, and the host name doesn't)")

    def registering(self, *lines):
        """The stub service registers as told each time it starts."""
        knob = wine.SERVICE_DIR / "stub_service.register"
        wine.SERVICE_DIR.mkdir(parents=True, exist_ok=True)
        knob.write_text("\n".join([*lines, "config " + self.w.service_config]) + "\n")
        self.addCleanup(lambda: knob.unlink(missing_ok=True))

    def history(self):
        log = self.w.read(self.w.env["ProgramData"] + r"\Zielweiche\zielweiche.log").decode()
        return [json.loads(line) for line in log.splitlines()]

    def switch(self, server, *options, elevated=False):
        return self.w.run("--custom", "--no-check", "--rendezvous", f"{self.host}:{server.port}", *options,
                          "--language", "en", elevated=elevated, timeout=150)

    def test_the_stub_registers_at_the_server_its_service_copy_names(self):
        w = self.w
        with FakeRendezvous() as server:
            self.registering("after 0")
            w.write(w.service_config, f"[options]\r\ncustom-rendezvous-server = '127.0.0.1:{server.port}'\r\n")
            wine.install_service()
            deadline = time.monotonic() + 20
            while not server.online("123456789") and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertTrue(server.online("123456789"), wine.service_log())
            self.assertFalse(server.online("987654321"))

    def test_online_at_once_and_after_a_late_registration(self):
        self.needs_name()
        w = self.w
        w.write(w.user_config, OLD)
        w.install_rustdesk_exe()
        wine.install_service()
        for after, as_json in ((0, False), (5, True)):
            with self.subTest(after=after), FakeRendezvous() as server:
                self.registering(f"after {after}")
                r = self.switch(server, "--wait-online=30", *(["--json"] if as_json else []))
                self.assertEqual(r.status, 0, r.text + r.err.decode())
                self.assertIsNotNone(server.first_registration("123456789"))
                if as_json:
                    c = r.json()["confirmation"]
                    self.assertEqual((c["state"], c["id"], c["id_before"], c["reason"]),
                                     ("online", "123456789", None, None))
                    # Seen at the first poll after the registration.
                    self.assertGreaterEqual(c["seconds"], after - 1)
                    self.assertLessEqual(c["seconds"], after + 8)
                else:
                    self.assertRegex(r.lines[-2], rf"^RustDesk is online at {re.escape(self.host)} as "
                                     r"123 456 789 \(after [0-3] s\)\.$")
                self.assertEqual(self.history()[-1]["state"], "online")
                self.assertEqual(wine.service_state(), "RUNNING")

    def test_never_online_at_the_new_server_puts_the_switch_back(self):
        self.needs_name()
        w = self.w
        with FakeRendezvous() as old, FakeRendezvous(registers=False) as new:
            before = f"[options]\r\ncustom-rendezvous-server = '{self.host}:{old.port}'\r\n"
            w.write(w.user_config, before)
            w.write(w.service_config, before)
            w.install_rustdesk_exe()
            self.registering("after 0")
            wine.install_service()
            r = self.switch(new, "--revert-unless-online=6")
            self.assertEqual(r.status, 5, r.text + r.err.decode())
            lines = [line for line in r.lines if line]
            self.assertIn(f"RustDesk did not come online at {self.host} within 6 s.", lines)
            self.assertEqual(lines[-2], f"The switch was put back: RustDesk is on {self.host}:{old.port} again.")
            # The old servers, confirmed the same way.
            self.assertRegex(lines[-1], rf"^RustDesk is online at {re.escape(self.host)} as 123 456 789 \(after")
            self.assertEqual(w.read(w.user_config), before.encode())
            self.assertEqual(w.read(w.service_config), before.encode())
            self.assertEqual(wine.service_state(), "RUNNING")
            self.assertEqual(wine.service_log()[-1], f"registered 123456789 at {self.host}:{old.port}")
            self.assertEqual(new.registrations, [])
            last = self.history()[-1]
            self.assertEqual((last["action"], last["state"], last["server"], last["put_back"]),
                             ("confirm", "not_online", self.host, "done"))

    def test_without_the_query_port_the_switch_stands(self):
        self.needs_name()
        w = self.w
        w.write(w.user_config, OLD)
        w.install_rustdesk_exe()
        with FakeRendezvous(query_port=False) as server:
            self.registering("after 0")
            wine.install_service()
            r = self.switch(server, "--revert-unless-online=10")
            self.assertEqual(r.status, 4, r.text + r.err.decode())
            lines = [line for line in r.lines if line]
            self.assertEqual(lines[-2], "RustDesk's registration could not be confirmed: "
                                        f"{self.host} refuses connections on port {server.port - 1}")
            self.assertEqual(lines[-1], "The switch was not put back: without an answer from the ID server, "
                                        "RustDesk may well be online there.")
            self.assertIn(f"{self.host}:{server.port}".encode(), w.read(w.user_config))
            self.assertEqual(wine.service_state(), "RUNNING")
            last = self.history()[-1]
            self.assertEqual((last["state"], last["put_back"]), ("unknown", None))

    def test_an_id_that_changes_at_the_new_server_is_the_one_confirmed(self):
        self.needs_name()
        w = self.w
        w.write(w.user_config, OLD)
        w.install_rustdesk_exe()
        id_file = w.rustdesk_exe.rsplit("\\", 1)[0] + r"\stub-rustdesk.id"
        with FakeRendezvous() as server:
            # Registered late enough that the first --get-id still tells the old ID.
            self.registering("after 3", "as 1234567890", "id-file " + id_file)
            wine.install_service()
            r = self.switch(server, "--wait-online=30")
            self.assertEqual(r.status, 0, r.text + r.err.decode())
            lines = [line for line in r.lines if line]
            self.assertEqual(lines[-2], "RustDesk's ID changed at the new server: 123 456 789 → 1 234 567 890.")
            self.assertRegex(lines[-1], rf"^RustDesk is online at {re.escape(self.host)} as 1 234 567 890 \(after")
            last = self.history()[-1]
            self.assertEqual((last["id"], last["id_before"]), ("1234567890", "123456789"))

    def test_an_elevated_run_does_not_ask_a_program_its_user_could_replace(self):
        self.needs_name()
        w = self.w
        w.write(w.user_config, OLD)
        w.install_rustdesk_exe()
        with FakeRendezvous(query_port=True) as server:
            self.registering("after 0")
            wine.install_service()
            switched_to = f"{self.host}:{server.port}"
            r = self.switch(server, "--revert-unless-online=10", elevated=True)
            self.assertEqual(r.status, 4, r.err.decode())
            self.assertEqual([line for line in r.lines if line][-2:], [
                "RustDesk's registration could not be confirmed: RustDesk's program is in a folder its user "
                "can change, so it is not run with administrator rights",
                "The switch was not put back: without an answer from the ID server, RustDesk may well be "
                "online there."])
            # Not put back: the switch stands, RustDesk runs on it.
            self.assertIn(switched_to.encode(), w.read(w.user_config))
            self.assertEqual(wine.service_state(), "RUNNING")
            self.assertEqual(w.rustdesk_starts(), [])
            self.assertEqual(self.history()[-1]["reason"], "unsafe_program")

            j = w.run("--custom", "--no-check", "--rendezvous", f"{self.host}:{server.port + 2}", "--wait-online",
                      "--json", timeout=120).json()
            self.assertEqual(j["exit_status"], 4)
            self.assertEqual(j["confirmation"]["state"], "unknown")
            self.assertEqual(j["confirmation"]["reason"], "unsafe_program")
            self.assertNotIn("put_back", j)

    def test_a_preview_or_a_run_without_restart_refuses_to_wait(self):
        for extra in ("--dry-run", "--no-restart"):
            r = self.w.run("--custom", "--rendezvous", "id.example.com", "--wait-online", extra, "--language", "en")
            self.assertEqual(r.status, 2, extra)
            self.assertIn(f"--wait-online can't be combined with {extra}", r.err.decode())


if __name__ == "__main__":
    unittest.main()
