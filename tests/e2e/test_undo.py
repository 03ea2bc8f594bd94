"""Backup sets end to end under Wine: a switch to own servers, one to the
public servers and --undo twice bring back each stage's bytes, with the stub
service stopped and started each time; --list-backups names the sets;
--dry-run leaves files, backups and the service alone; retention keeps 20
sets and the first backups; every run leaves a line in the history."""

import hashlib
import json
import re
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="
# The servers go unchecked: these tests are about the files, and stay off the network.
CUSTOM = ["--custom", "--no-check", "--rendezvous", "rustdesk.example.com:21116", "--key", KEY]
STOP_START = ["stop-requested", "stopped", "start"]


class Undo(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("undo")
        self.addCleanup(self.w.close)
        self.backups = wine.unix_path(self.w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")

    def run_ok(self, *args):
        r = self.w.run(*args, "--language", "en")
        print("\n$ zielweiche.com " + " ".join(args) + "\n" + r.text, end="")
        self.assertEqual((r.status, r.err), (0, b""), r.text)
        return r

    def stage(self):
        return (self.w.read(self.w.user_config), self.w.read(self.w.service_config))

    def folder(self):
        return sorted(os.listdir(self.backups)) if self.backups.exists() else []

    def events(self):
        return [e.split()[0] for e in wine.service_log()]

    def test_custom_public_and_undo_twice(self):
        w = self.w
        wine.install_service()
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        w.write(w.service_config, b"\xef\xbb\xbf" + wine.RUSTDESK_CONFIG.replace("\n", "\r\n").encode())
        self.run_ok(*CUSTOM)
        custom = self.stage()
        self.run_ok("--public")
        public = self.stage()
        self.assertNotEqual(custom, public)
        self.assertEqual(self.events(), ["start"] + STOP_START * 2)

        # A preview of the undo: the diff, and no file, backup or service touched.
        before = (self.folder(), self.events())
        r = self.run_ok("--undo", "--dry-run")
        self.assertIn("--- " + w.user_config + "\n+++ " + w.user_config + "\n@@ ", r.text)
        self.assertIn("\n+key = ***\n", r.text)
        self.assertNotIn(KEY, r.text)
        self.assertTrue(r.text.endswith("RustDesk would be stopped and started again.\n"
                                        "Dry run: nothing was changed.\n"))
        self.assertEqual((self.stage(), self.folder(), self.events()), (public, *before))
        r = self.run_ok("--public", "--dry-run")
        self.assertIn("RustDesk would not be stopped.\n", r.text)

        r = self.run_ok("--undo")
        self.assertEqual(self.stage(), custom)
        self.assertEqual(r.lines[:3], ["RustDesk service was stopped.",
                                       "RustDesk processes were terminated.",
                                       r.lines[2]])
        self.assertRegex(r.lines[2], r"^Restored from the backup of \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, "
                                     r"made before the switch to public servers$")
        self.assertTrue(r.lines[3].startswith("Restored: " + w.user_config + " (what was there is kept in: "),
                        r.lines[3])
        # It ends with where RustDesk is now.
        self.assertEqual([l for l in r.lines if l][-1], "RustDesk now uses: own servers rustdesk.example.com")
        self.assertEqual(self.events(), ["start"] + STOP_START * 3)

        self.run_ok("--undo")
        self.assertEqual(self.stage(), public)
        self.assertEqual(self.events(), ["start"] + STOP_START * 4)
        self.assertEqual(wine.service_state(), "RUNNING")

        # Under the headers a line per set (number, time, where its run
        # switched to, what its restore brings back, files), its files below.
        lines = [l for l in self.run_ok("--list-backups").lines if l]
        self.assertEqual(re.split(r"\s{2,}", lines[0]), ["No.", "Time", "Switched to", "Restores", "Files"])
        cells = [re.split(r"\s{2,}", l.strip()) for l in lines[1::3]]
        self.assertEqual([(c[0], c[3], c[4]) for c in cells],
                         [("1", "rustdesk.example.com", "2"), ("2", "public servers", "2"),
                          ("3", "rustdesk.example.com", "2"), ("4", "public servers", "2")])
        self.assertEqual([c[2][:10] for c in cells], ["undo: publ", "undo: rust", "public ser", "rustdesk.e"])
        self.assertTrue(all(len(l) <= 79 for l in [lines[0]] + lines[1::3]))
        self.assertEqual(lines[2:4], ["     " + w.user_config, "     " + w.service_config])
        # The same sets for scripts, each action by its name.
        sets = w.run("--list-backups", "--json").json()["sets"]
        self.assertEqual([(s["number"], s["action"], s["switched_to"]) for s in sets],
                         [(1, "undo", "public"), (2, "undo", "rustdesk.example.com"),
                          (3, "public", "public"), (4, "custom", "rustdesk.example.com")])
        self.assertEqual([f["path"] for f in sets[0]["files"]], [w.user_config, w.service_config])

        history = wine.unix_path(w.env["ProgramData"] + r"\Zielweiche\zielweiche.log").read_text()
        entries = [json.loads(l) for l in history.splitlines()]
        self.assertEqual([(e["action"], e["outcome"]) for e in entries],
                         [("custom", "done"), ("public", "done"), ("undo", "done"), ("undo", "done")])
        self.assertTrue(entries[0]["user"])
        self.assertEqual(entries[0]["servers"]["key_set"], True)
        self.assertNotIn(KEY, history)

    def test_the_record_in_program_data_decides_what_an_undo_restores(self):
        # Under Wine every run has administrator rights: its sets are those
        # of the program's record, whatever the backup folder says.
        w = self.w
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        w.write(w.service_config, wine.RUSTDESK_CONFIG)
        self.run_ok(*CUSTOM, "--no-restart")
        custom = self.stage()
        self.run_ok("--public", "--no-restart")
        [record] = wine.unix_path(w.env["ProgramData"] + r"\Zielweiche").glob("sets-*.json")
        doc = json.loads(record.read_text())
        self.assertEqual(doc["folder"], w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups")
        self.assertEqual([s["action"] for s in doc["sets"]], ["public", "custom"])
        for s in doc["sets"]:
            self.assertIn(s["manifest"], self.folder())
            for f in s["files"]:
                if f["backup"]:
                    self.assertEqual(f["backup_sha256"],
                                     hashlib.sha256((self.backups / f["backup"]).read_bytes()).hexdigest())

        # A set planted in the backup folder: the service copy, the highest
        # sequence, a hash that fits its bytes.
        evil = b"[options]\ncustom-rendezvous-server = 'evil.example.net'\n"
        (self.backups / "planted.bak").write_bytes(evil)
        (self.backups / "zielweiche-set.29990101-000000.json").write_text(json.dumps({
            "format": 1, "sequence": 2 ** 53, "time": "2999-01-01 00:00:00", "action": "custom",
            "servers": "rustdesk.example.com",
            "files": [{"path": w.service_config, "backup": "planted.bak", "written": "",
                       "backup_sha256": hashlib.sha256(evil).hexdigest()}]}))
        planted = [l for l in self.run_ok("--list-backups").lines if l.startswith("  3  ")]
        self.assertEqual(len(planted), 1)
        self.assertLessEqual(len(planted[0]), 79)
        # Never restored: that is what its restore column says.
        self.assertEqual(re.split(r"\s{2,}", planted[0].strip()),
                         ["3", "2999-01-01 00:00:00", "rustdesk.example.com", "(not vouched for)", "1"])
        r = w.run("--undo", "3", "--no-restart", "--language", "en")
        self.assertEqual(r.status, 1, r.text)
        self.assertTrue(r.err.startswith(b"Error: That backup set is only in the backup folder"), r.err)
        self.run_ok("--undo", "--no-restart")
        self.assertEqual(self.stage(), custom)

    def test_no_set_is_an_error_and_retention_keeps_twenty_sets_and_first_backups(self):
        w = self.w
        r = w.run("--undo", "--language", "en")
        self.assertEqual((r.status, r.out, r.err), (1, b"", b"Error: There is no switch to undo.\n"))
        # Twenty sets as earlier runs left them (one backup of the user copy
        # each), a file that isn't this program's, then two real switches.
        w.write(w.user_config, wine.RUSTDESK_CONFIG)
        self.backups.mkdir(parents=True)
        for i in range(20):
            stamp = f"20260101-0000{i:02d}"
            name = f"seeded.{stamp}.bak"
            (self.backups / name).write_text(f"state {i}")
            (self.backups / f"zielweiche-set.{stamp}.json").write_text(json.dumps({
                "format": 1, "sequence": i + 1, "time": f"2026-01-01 00:00:{i:02d}",
                "action": "custom", "files": [{"path": w.user_config, "backup": name, "written": ""}]}))
        (self.backups / "notes.txt").write_text("mine")
        self.run_ok(*CUSTOM, "--no-restart")
        self.run_ok("--public", "--no-restart")

        names = self.folder()
        self.assertIn("seeded.20260101-000000.bak", names, "the first backup of the user copy stays")
        self.assertNotIn("seeded.20260101-000001.bak", names)
        self.assertIn("seeded.20260101-000002.bak", names)
        self.assertIn("notes.txt", names)
        lines = self.run_ok("--list-backups").lines
        heading = lines.index("First backups (before Zielweiche first changed the file):")
        # The numbers stand right-aligned, the files indented further.
        self.assertEqual([l.split()[0] for l in lines[:heading] if re.match(r" *\d+  \d{4}-", l)],
                         [str(n) for n in range(1, 21)])
        self.assertEqual(lines[heading + 1], "  2026-01-01 00:00:00  " + w.user_config + " (" +
                         w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups\seeded.20260101-000000.bak)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
