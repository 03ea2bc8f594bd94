"""The confirmation after a switch, end to end under Wine: zielweiche.com
--custom --wait-online / --revert-unless-online against the stub RustDesk
service, which registers at the ID server named in its service copy, and the
fake ID server's two sides (UDP registrations, the online query one port
below).

Under Wine every folder is writable by the user and every run is elevated, so
the run never runs a rustdesk.exe its user could have replaced: these tests
show that refusal (unknown, never put back, status 4) on the real service
manager and files. The answers of the query itself (online, late, never and
the put-back, an ID that changes, the query port closed) go through the same
flow in the native unit tests (tests/unit/confirm_test.cpp); the rig's own
pieces (the stub's RegisterPeer, the fake server's answer) are checked here
against each other."""

import socket
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeRendezvous  # noqa: E402

OLD = "[options]\r\ncustom-rendezvous-server = 'old.example.org'\r\n"


def loopback_name():
    """A name only the hosts file turns into a loopback address: the program
    refuses to ask loopback addresses themselves (there the query port is
    the server's text console)."""
    name = socket.gethostname()
    try:
        address = socket.gethostbyname(name)
    except OSError:
        return None
    return name if address.startswith("127.") and name != "localhost" else None


class Confirm(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("confirm")
        self.addCleanup(self.w.close)
        self.host = loopback_name()
        if not self.host:
            self.skipTest("no name of this computer resolves to a loopback address")

    def registering(self, server, *lines):
        """The stub service registers as told once it starts."""
        knob = wine.SERVICE_DIR / "stub_service.register"
        wine.SERVICE_DIR.mkdir(parents=True, exist_ok=True)
        knob.write_text("\n".join([*lines, "config " + self.w.service_config]) + "\n")
        self.addCleanup(lambda: knob.unlink(missing_ok=True))

    def test_the_stub_registers_at_the_server_its_service_copy_names(self):
        w = self.w
        with FakeRendezvous() as server:
            self.registering(server, "after 0")
            w.write(w.service_config, f"[options]\r\ncustom-rendezvous-server = '127.0.0.1:{server.port}'\r\n")
            wine.install_service()
            deadline = time.monotonic() + 20
            while not server.online("123456789") and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertTrue(server.online("123456789"), wine.service_log())
            self.assertFalse(server.online("987654321"))

    def test_an_elevated_run_does_not_ask_a_program_its_user_could_replace(self):
        w = self.w
        w.write(w.user_config, OLD)
        w.install_rustdesk_exe()
        with FakeRendezvous(query_port=True) as server:
            self.registering(server, "after 0")
            wine.install_service()
            switched_to = f"{self.host}:{server.port}"
            r = w.run("--custom", "--no-check", "--rendezvous", switched_to, "--revert-unless-online=10",
                      "--language", "en", timeout=120)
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
            history = w.read(w.env["ProgramData"] + r"\Zielweiche\zielweiche.log").decode().splitlines()
            self.assertIn('"action":"confirm"', history[-1])
            self.assertIn('"reason":"unsafe_program"', history[-1])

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
