"""Switching end to end under Wine: zielweiche.com --custom / --public /
--restart against the stub RustDesk service in Wine's real service manager
and the stub rustdesk.exe. Checks the printed notes, that the service really
went STOPPED and RUNNING again, that the running program was ended and a new
one started, the bytes of every written file and of every backup."""

import os
import re
import subprocess
import sys
import time
import tomllib
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="

# RUSTDESK_CONFIG in its own-server form for the profile of CUSTOM_ARGS.
CUSTOM_TEXT = f"""rendezvous_server = "rustdesk.example.com:21116"
relay_server = "relay.example.com:21117"

nat_type = 1
serial = 0
unlock_pin = ''
trusted_devices = ''

[options]
custom-rendezvous-server = "rustdesk.example.com"
custom-relay-server = "relay.example.com"
relay-server = "relay.example.com"
key = "{KEY}"
av1-test = 'Y'
local-ip-addr = '192.168.1.20'
"""

PUBLIC_TEXT = """nat_type = 1
serial = 0
unlock_pin = ''
trusted_devices = ''

[options]
av1-test = 'Y'
local-ip-addr = '192.168.1.20'
"""

CUSTOM_ARGS = ["--custom", "--no-check", "--rendezvous", "rustdesk.example.com:21116",
               "--relay", "relay.example.com:21117", "--key", KEY, "--language", "en"]


def on_disk(text):
    """What the program writes for a text: CR LF line ends, one at the end."""
    return text.replace("\n", "\r\n").encode("utf-8")


# The last note of every switch to public that wrote files.
SIGN_IN = ("RustDesk's public servers require signing in to a RustDesk account on both sides; "
           "this computer can then be reached only when it is signed in too.")

class Switch(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("switch")
        self.addCleanup(self.w.close)

    def start_rustdesk(self):
        """Starts the stub rustdesk.exe as a user would have it running."""
        w = self.w
        before = len(w.rustdesk_starts())
        p = subprocess.Popen([wine.WINE, str(wine.unix_path(w.rustdesk_exe))],
                             env=wine.wine_env(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def end():
            if p.poll() is None:
                p.kill()
                p.wait()
        self.addCleanup(end)
        for _ in range(200):
            if len(w.rustdesk_starts()) > before:
                return p
            try:
                p.wait(0.05)
            except subprocess.TimeoutExpired:
                pass
        self.fail("the stub rustdesk.exe did not start")

    def gui_line(self):
        """The last line of a restart under Wine. Every folder there is writable by the user, so an
        elevated run won't start rustdesk.exe itself, and Wine has no desktop shell to start it
        with the user's rights: it says so and leaves it."""
        return ("RustDesk GUI was not started: " + self.w.rustdesk_exe +
                " (no desktop shell to start it with the signed-in user's rights (no shell window))")

    def assert_started_times(self, n):
        """The stub program notes its start a moment after it was launched."""
        deadline = time.monotonic() + 20
        while len(self.w.rustdesk_starts()) < n and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(self.w.rustdesk_starts()), n)

    def backup_pattern(self, cfg):
        """A backup line's path for cfg, as a regular expression."""
        folder = self.w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups"
        safe = re.sub(r"[^A-Za-z0-9_.-]+", "_", cfg.strip("\\:"))
        return re.escape(folder + "\\" + safe) + r"\.\d{8}-\d{6}(?:-\d+)?\.bak"

    def check_changed_lines(self, lines, files):
        """The notes for files that existed; returns their backup paths."""
        backups = []
        for line, cfg in zip(lines, files):
            m = re.fullmatch(re.escape(f"Configuration changed: {cfg} (backup: ") +
                             f"({self.backup_pattern(cfg)})" + r"\)", line)
            self.assertIsNotNone(m, line)
            backups.append(m.group(1))
        return backups

    def test_custom_then_public(self):
        w = self.w
        wine.install_service()
        w.install_rustdesk_exe()
        user_bytes = wine.RUSTDESK_CONFIG.encode()  # as RustDesk writes it
        # As a deployment script writes it: byte-order mark and CR LF.
        service_bytes = b"\xef\xbb\xbf" + on_disk(wine.RUSTDESK_CONFIG)
        data_bytes = on_disk(wine.own_server_config("old.example.com"))
        w.write(w.user_config, user_bytes)
        w.write(w.service_config, service_bytes)
        w.write(w.program_data_config, data_bytes)
        files = [w.user_config, w.service_config, w.program_data_config]
        running = self.start_rustdesk()

        r = w.run(*CUSTOM_ARGS)
        print("\n$ zielweiche.com " + " ".join(CUSTOM_ARGS) + "\n" + r.text, end="")

        self.assertEqual((r.status, r.err), (0, b""))
        lines = r.lines
        self.assertEqual(lines[:3], ["RustDesk service was stopped.",
                                     "RustDesk processes were terminated.",
                                     "Own RustDesk servers were activated."])
        backups = self.check_changed_lines(lines[3:6], files)
        self.assertEqual(lines[6:], ["Servers written: ID rustdesk.example.com:21116, "
                                     "relay relay.example.com:21117, key set",
                                     "RustDesk service was started.",
                                     self.gui_line(), ""])
        for backup, old in zip(backups, [user_bytes, service_bytes, data_bytes]):
            self.assertEqual(w.read(backup), old)
        for cfg in files:
            self.assertEqual(w.read(cfg), on_disk(CUSTOM_TEXT), cfg)
        options = tomllib.loads(CUSTOM_TEXT)["options"]
        self.assertEqual(options["custom-rendezvous-server"], "rustdesk.example.com")
        self.assertEqual(options["relay-server"], "relay.example.com")
        # The service went down and came up again; the running program was
        # ended, and a new one started.
        self.assertEqual([e.split()[0] for e in wine.service_log()],
                         ["start", "stop-requested", "stopped", "start"])
        self.assertEqual(wine.service_state(), "RUNNING")
        running.wait(timeout=10)
        self.assert_started_times(1)

        print("\n" + w.user_config + ":\n" + w.read(w.user_config).decode(), end="")

        r = w.run("--public", "--language", "en")
        print("\n$ zielweiche.com --public --language en\n" + r.text, end="")

        self.assertEqual((r.status, r.err), (0, b""))
        lines = r.lines
        self.assertEqual(lines[:3], ["RustDesk service was stopped.",
                                     "RustDesk processes were terminated.",
                                     "Public RustDesk servers were activated."])
        public_backups = self.check_changed_lines(lines[3:6], files)
        self.assertEqual(lines[6:], ["RustDesk service was started.",
                                     self.gui_line(), SIGN_IN, ""])
        for backup in public_backups:
            self.assertEqual(w.read(backup), on_disk(CUSTOM_TEXT))
        # The backups of the first switch are still the original files.
        self.assertEqual(w.read(backups[0]), user_bytes)
        for cfg in files:
            self.assertEqual(w.read(cfg), on_disk(PUBLIC_TEXT), cfg)
        self.assertEqual([e.split()[0] for e in wine.service_log()],
                         ["start", "stop-requested", "stopped", "start",
                          "stop-requested", "stopped", "start"])
        self.assertEqual(wine.service_state(), "RUNNING")
        self.assert_started_times(1)

        print("\n" + w.user_config + ":\n" + w.read(w.user_config).decode(), end="")

    def test_public_without_restart_leaves_rustdesk_running(self):
        # The situation of the example in the documentation: only the user
        # configuration exists, the service's is created.
        w = self.w
        wine.install_service()
        w.install_rustdesk_exe()
        w.write(w.user_config, wine.own_server_config())
        running = self.start_rustdesk()

        r = w.run("--public", "--no-restart", "--language", "en")

        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.lines[0], "Public RustDesk servers were activated.")
        self.check_changed_lines(r.lines[1:2], [w.user_config])
        self.assertEqual(r.lines[2:], ["Configuration newly written: " + w.service_config,
                                       SIGN_IN,
                                       "Warning: RustDesk is running and keeps its old settings "
                                       "until it restarts; it may write them back over the files.",
                                       ""])
        self.assertEqual(w.read(w.service_config), b"[options]\r\n")
        self.assertEqual(w.read(w.user_config), on_disk(PUBLIC_TEXT))
        self.assertEqual([e.split()[0] for e in wine.service_log()], ["start"])
        self.assertIsNone(running.poll(), "the running program was left alone")
        self.assertEqual(len(w.rustdesk_starts()), 1)

    def test_slow_stop_is_waited_for(self):
        w = self.w
        wine.install_service(stop_delay_ms=3000)
        w.install_rustdesk_exe()

        r = w.run("--restart", "--language", "en")

        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.lines, ["RustDesk service was stopped.",
                                   "RustDesk processes were terminated.",
                                   "RustDesk service was started.",
                                   self.gui_line(), ""])
        self.assertEqual([e.split()[0] for e in wine.service_log()],
                         ["start", "stop-requested", "stopped", "start"])
        self.assertEqual(wine.service_state(), "RUNNING")
        self.assert_started_times(0)

    def test_without_a_service_the_program_is_still_ended_and_its_start_decides_the_run(self):
        # Without a service the program is RustDesk's only way in, and under
        # Wine it can't be started again (see gui_line): the switch is written
        # but fails, and the note of the stop stays for the next run.
        w = self.w
        w.install_rustdesk_exe()
        running = self.start_rustdesk()

        r = w.run("--custom", "--no-check", "--rendezvous", "192.0.2.10", "--language", "en")

        self.assertEqual(r.status, 1)
        self.assertEqual(r.err, ("Error: RustDesk GUI could not be started again (no desktop shell to "
                                 "start it with the signed-in user's rights (no shell window)); the next "
                                 "switch, undo or restart of RustDesk starts it again.\n").encode())
        self.assertTrue(w.exists(w.env["ProgramData"] + r"\Zielweiche\stopped-rustdesk.json"))
        self.assertEqual(r.lines, ["RustDesk processes were terminated.",
                                   "Own RustDesk servers were activated.",
                                   "Configuration newly written: " + w.user_config,
                                   "Configuration newly written: " + w.service_config,
                                   "Servers written: ID 192.0.2.10",
                                   self.gui_line(), ""])
        running.wait(timeout=10)
        self.assert_started_times(1)
        self.assertEqual(w.read(w.service_config),
                         on_disk('rendezvous_server = "192.0.2.10"\n\n[options]\n'
                                 'custom-rendezvous-server = "192.0.2.10"\n'))

    def test_a_repeated_switch_leaves_rustdesk_running_and_a_missed_file_is_status_four(self):
        w = self.w
        wine.install_service()
        w.write(w.user_config, on_disk(PUBLIC_TEXT))
        w.write(w.service_config, on_disk(PUBLIC_TEXT))
        r = w.run("--public", "--language", "en")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.lines, ["Nothing to change: every configuration file already has these "
                                   "settings. RustDesk was not stopped.", ""])
        self.assertEqual([e.split()[0] for e in wine.service_log()], ["start"], "not stopped")
        backups = wine.unix_path(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        self.assertFalse(backups.exists(), "nothing backed up")

        # One copy RustDesk can't take the servers from: done, but not for
        # every file.
        w.write(w.program_data_config, b"[options]\r\nx = 1\r\n")
        r = w.run("--custom", "--no-check", "--rendezvous", "own.example.com", "--no-restart", "--language", "en")
        self.assertEqual(r.status, 4, r.text)
        self.assertTrue(r.lines[-2].startswith("Warning: not every configuration file was changed"),
                        r.lines)
        self.assertIn(w.program_data_config, r.lines[-2])

    def test_a_hard_linked_user_copy_is_neither_copied_nor_written(self):
        # The user copy as a second name of a file only administrators may
        # read: its bytes would land in the user's backups.
        w = self.w
        secret = w.root / "admins-only.toml"
        secret.write_bytes(on_disk("[options]\ncustom-rendezvous-server = 'only-admins-may-read.example'\n"))
        w.write(w.service_config, on_disk(PUBLIC_TEXT))
        user = wine.unix_path(w.user_config)
        user.parent.mkdir(parents=True)
        os.link(secret, user)
        r = w.run(*CUSTOM_ARGS, "--no-restart")
        self.assertEqual(r.status, 4, r.text)
        self.assertIn("Configuration could not be changed: " + w.user_config +
                      " (not a file of its own (a hard link))", r.lines)
        backups = wine.unix_path(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        self.assertEqual([b.read_bytes() for b in backups.glob("*.bak")], [on_disk(PUBLIC_TEXT)])
        self.assertNotIn(b"only-admins", b"".join(b.read_bytes() for b in backups.iterdir()))
        self.assertIn(b"only-admins-may-read.example", secret.read_bytes())
        self.assertEqual(user.stat().st_ino, secret.stat().st_ino)

    def test_a_switch_again_after_rustdesk_saved_the_file_changes_nothing(self):
        # RustDesk saves its file back in its own form soon after it starts:
        # single quotes, its options in another order, the top-level server
        # lines gone and its cache of the server that answered. The hourly
        # run of a fleet must not restart it for that.
        w = self.w
        wine.install_service()
        w.write(w.user_config, on_disk(PUBLIC_TEXT))
        w.write(w.service_config, on_disk(PUBLIC_TEXT))
        self.assertEqual(w.run(*CUSTOM_ARGS).status, 0)
        saved = (f"rendezvous_server = 'rustdesk.example.com:21116'\nnat_type = 1\nserial = 0\n"
                 f"unlock_pin = ''\ntrusted_devices = ''\n\n[options]\nlocal-ip-addr = '192.168.1.20'\n"
                 f"key = '{KEY}'\nrelay-server = 'relay.example.com'\nav1-test = 'Y'\n"
                 f"custom-relay-server = 'relay.example.com'\ncustom-rendezvous-server = 'rustdesk.example.com'\n")
        for cfg in (w.user_config, w.service_config):
            w.write(cfg, saved.encode("utf-8"))
        backups = wine.unix_path(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        before = sorted(p.name for p in backups.iterdir())
        stops = [e for e in wine.service_log() if e.startswith("stop")]
        r = w.run(*CUSTOM_ARGS)
        self.assertEqual((r.status, r.lines), (0, ["Nothing to change: every configuration file already has these "
                                                   "settings. RustDesk was not stopped.", ""]))
        self.assertEqual([e for e in wine.service_log() if e.startswith("stop")], stops, "not stopped")
        self.assertEqual(sorted(p.name for p in backups.iterdir()), before, "nothing backed up")
        for cfg in (w.user_config, w.service_config):
            self.assertEqual(w.read(cfg), saved.encode("utf-8"))
        self.assertEqual(w.run("--check", "custom=rustdesk.example.com").status, 0)

    def test_two_runs_at_once_take_turns(self):
        # The first run holds the machine's lock through a slow stop; the
        # second waits for it instead of switching in between, so the
        # service's stops and starts never interleave and both copies end on
        # the second run's servers.
        w = self.w
        wine.install_service(stop_delay_ms=3000)
        w.write(w.user_config, wine.RUSTDESK_CONFIG.encode())
        first = w.start("--custom", "--no-check", "--rendezvous", "first.example.com", "--language", "en")
        deadline = time.monotonic() + 20
        while "stop-requested" not in " ".join(wine.service_log()) and time.monotonic() < deadline:
            time.sleep(0.05)
        second = w.start("--custom", "--no-check", "--rendezvous", "second.example.com", "--language", "en")
        r1, r2 = first.wait(), second.wait()
        self.assertEqual((r1.status, r1.err, r2.status, r2.err), (0, b"", 0, b""))
        self.assertEqual([e.split()[0] for e in wine.service_log()],
                         ["start", "stop-requested", "stopped", "start",
                          "stop-requested", "stopped", "start"])
        for cfg in (w.user_config, w.service_config):
            self.assertIn(b'custom-rendezvous-server = "second.example.com"', w.read(cfg), cfg)

    def test_a_killed_run_leaves_no_cut_off_file_and_its_debris_is_tidied(self):
        # A run killed between writing a temporary file and its rename leaves
        # the temporary file; the next run removes it once it is an hour old,
        # and never anything that isn't its own.
        w = self.w
        w.write(w.user_config, wine.own_server_config().encode())
        folder = wine.unix_path(w.user_config).parent
        debris = folder / ".RustDesk2.toml.zw-123456789.tmp"
        foreign = folder / "notes.tmp"
        for f in (debris, foreign):
            f.write_bytes(b"half")
            old = time.time() - 7200
            os.utime(f, (old, old))
        r = w.run("--public", "--no-restart", "--language", "en")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertFalse(debris.exists())
        self.assertTrue(foreign.exists())
        backups = wine.unix_path(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        self.assertEqual([b.read_bytes() for b in backups.glob("*.bak")], [wine.own_server_config().encode()])
        self.assertEqual(len(list(backups.glob("zielweiche-set.*.json"))), 1)

    def test_blank_rendezvous_touches_nothing(self):
        w = self.w
        wine.install_service()
        w.write(w.user_config, wine.RUSTDESK_CONFIG)

        r = w.run("--custom", "--no-check", "--rendezvous", "  ", "--save-settings", "--language", "en")

        self.assertEqual(r.status, 1)
        self.assertEqual(r.out, b"")
        self.assertEqual(r.err.decode().rstrip("\n"),
                         "Error: No ID / rendezvous server given: add --rendezvous HOST[:PORT] "
                         "(or save one with --save-settings).")
        self.assertEqual([e.split()[0] for e in wine.service_log()], ["start"])
        self.assertEqual(w.read(w.user_config), wine.RUSTDESK_CONFIG.encode())
        self.assertFalse(w.exists(w.service_config))
        self.assertFalse(w.exists(w.settings_file))


if __name__ == "__main__":
    unittest.main(verbosity=2)
