#!/usr/bin/env python3
"""Holds the JSON results to docs/json.schema.json: the examples in
docs/json.md, and what the native program prints for each action against
folders of its own. The end-to-end tests under Wine hold every result they
see to the same schema (tests/e2e/wine.py)."""

import copy
import json
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

import jsonschema

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[1]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "native"))
SCHEMA = json.loads((SOURCE_DIR / "docs" / "json.schema.json").read_text(encoding="utf-8"))
VALIDATOR = jsonschema.validators.validator_for(SCHEMA)(SCHEMA)


def problems(doc):
    return ["/".join(map(str, e.absolute_path)) + ": " + e.message for e in VALIDATOR.iter_errors(doc)]


class Schema(unittest.TestCase):
    def test_is_a_valid_schema(self):
        type(VALIDATOR).check_schema(SCHEMA)

    def test_every_example_in_the_documentation_follows_it(self):
        text = (SOURCE_DIR / "docs" / "json.md").read_text(encoding="utf-8")
        examples = [json.loads(b) for b in re.findall(r"^```json\n(.*?)^```", text, re.S | re.M)]
        for doc in examples:
            with self.subTest(action=doc["action"], exit_status=doc["exit_status"]):
                self.assertEqual(problems(doc), [])
        # One example at least for each action, and one for a usage error.
        self.assertEqual({d["action"] for d in examples}, set(SCHEMA["properties"]["action"]["enum"]))


class NativeProgram(unittest.TestCase):
    """Each action run by the native build, whose folders are the test's own."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        root = Path(cls.root.name)
        cls.env = dict(os.environ)
        for name in ("APPDATA", "LOCALAPPDATA", "ProgramData", "SystemRoot", "ProgramFiles"):
            (root / name).mkdir()
            cls.env[name] = str(root / name)
        config = root / "APPDATA" / "RustDesk" / "config" / "RustDesk2.toml"
        config.parent.mkdir(parents=True)
        config.write_text("rendezvous_server = 'rs-ny.rustdesk.com:21116'\n[options]\n"
                          "custom-rendezvous-server = 'rd.example.com'\nkey = 'SECRETKEY='\n")

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_json(self, *args):
        r = subprocess.run([str(BUILD_DIR / "zielweiche"), *args, "--json"], env=self.env,
                           capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual(r.stdout.count(b"\n"), 1, r)
        doc = json.loads(r.stdout)
        self.assertEqual(problems(doc), [], r.stdout.decode())
        self.assertEqual(doc["exit_status"], r.returncode)
        return doc

    def test_each_action_prints_what_the_schema_says(self):
        # In this order: the switches leave backup sets to list and undo.
        # Nothing here reaches the network or a service: there is none.
        runs = [
            (["--status"], "status", 0),
            (["--check", "custom=rd.example.com"], "check", 0),
            (["--check", "public"], "check", 1),
            (["--export-config", "--rendezvous", "rd.example.com", "--key", "K="], "export-config", 0),
            (["--export-config"], "export-config", 1),
            (["--check-servers", "--rendezvous", "bad host"], "check-servers", 3),
            (["--public", "--no-restart", "--dry-run"], "public", 0),
            (["--public", "--no-restart"], "public", 0),
            (["--custom", "--rendezvous", "rd2.example.com", "--no-check", "--no-restart",
              "--save-settings"], "custom", 0),
            (["--custom", "--no-check", "--no-restart"], "custom", 0),
            (["--list-backups"], "list-backups", 0),
            (["--undo", "--no-restart", "--dry-run"], "undo", 0),
            (["--undo", "2", "--no-restart"], "undo", 0),
            (["--restart"], "restart", 1),  # no service manager to ask
            (["--undo", "99"], None, 2),
            (["--version"], "version", 0),
        ]
        for args, action, status in runs:
            with self.subTest(args=args):
                doc = self.run_json(*args)
                self.assertEqual((doc["action"], doc["exit_status"]), (action, status), doc)

    def test_the_schema_refuses_what_a_fault_would_print(self):
        self.run_json("--custom", "--rendezvous", "fault.example.com", "--no-check", "--no-restart")
        listed = self.run_json("--list-backups")
        status = self.run_json("--status")
        faults = {
            "an action by its number": (listed, lambda d: d["sets"][0].update(action=1)),
            "a member the documentation doesn't name": (status, lambda d: d.update(extra=None)),
            "one inside a file": (status, lambda d: d["files"][0].update(key="SECRETKEY=")),
            "a member missing": (status, lambda d: d.pop("mode")),
            "ok beside a failure": (status, lambda d: d.update(exit_status=1)),
        }
        for name, (doc, fault) in faults.items():
            with self.subTest(name):
                wrong = copy.deepcopy(doc)
                fault(wrong)
                self.assertNotEqual(problems(wrong), [])


if __name__ == "__main__":
    unittest.main()
