"""The message table the Application log's viewers read an event's text from,
as they read it (FormatMessage on the executable loaded as data, the event's
strings put in), under Wine: both executables carry a message for each event
ID docs/events.md lists and for no other, its first line as the page words
it, its lines ending in CR LF, its strings in their places."""

import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

PAGE = (wine.SOURCE_DIR / "docs" / "events.md").read_text(encoding="utf-8")
# ID -> the message's first line, as the page's table has it.
DOCUMENTED = {int(i): first for i, first in
              re.findall(r"^\| (\d{4}) \|(?: [^|]* \|){3} (.*) \|$", PAGE, re.M)}
RUN_STRINGS = ["alice", "id.example.com", "relay.example.com", "(none)", "set",
               "C:\\Users\\alice\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml (changed)",
               "2026-07-07 09:05:03", "Access is denied."]
PUT_BACK_STRINGS = ["alice", "id.example.com", "123456789", "60", "not online when the time was up",
                    "C:\\Users\\alice\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml (changed)",
                    "Access is denied."]


def message(exe, event_id, strings):
    r = wine.wine(wine.STUBS / "stub_child.exe", "message", wine.win_path(exe), event_id, *strings)
    return r.returncode, r.stdout.decode("utf-8")


def filled(text, strings):
    return re.sub(r"%(\d)", lambda m: strings[int(m.group(1)) - 1], text)


class MessageTable(unittest.TestCase):
    def test_the_page_lists_every_action_and_outcome(self):
        self.assertEqual(sorted(DOCUMENTED), [1000, 1001, 1002, 1003, 1010, 1011, 1012, 1013,
                                              1020, 1021, 1022, 1023, 1030, 1033, 1040, 1043])

    def test_both_executables_carry_each_documented_message_and_no_other(self):
        for name in ("zielweiche.exe", "zielweiche.com"):
            exe = wine.BUILD_DIR / name
            for event_id, first in DOCUMENTED.items():
                with self.subTest(name=name, id=event_id):
                    strings = PUT_BACK_STRINGS if event_id >= 1040 else RUN_STRINGS
                    status, text = message(exe, event_id, strings)
                    self.assertEqual(status, 0, f"no message {event_id} in {name}")
                    lines = text.split("\r\n")
                    self.assertNotIn("\n", "".join(lines), "a line break without its CR")
                    self.assertEqual(lines[0], filled(first, strings))
                    self.assertIn("User: alice", lines)
                    if event_id < 1030:
                        # The files' string, whole on its line after "Files:".
                        self.assertEqual(lines[lines.index("Files:") + 1], strings[5])
                    if event_id < 1010:
                        self.assertIn("ID server: id.example.com", lines)
                        self.assertIn("Key: set", lines)
                    if event_id >= 1040:
                        self.assertIn("RustDesk's ID: 123456789", lines)
                        self.assertIn("Waited: 60 seconds (not online when the time was up)", lines)
            # An ID the page doesn't list has no message: the scheme's gaps stay gaps.
            for event_id in (999, 1004, 1031, 1032, 1041, 1042):
                with self.subTest(name=name, id=event_id):
                    self.assertEqual(message(exe, event_id, RUN_STRINGS)[0], 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
