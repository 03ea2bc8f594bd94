"""Every command in the README's section for scripts, run as written, except
that the example servers are a loopback stand-in: each line of its code blocks
becomes a batch file that Wine's cmd.exe runs, with zielweiche.com found on
the PATH as a user's console would find it. The switch checks its servers
first, so the README's example ID servers (rustdesk.example.com,
rd.example.com, with or without a port, also inside an --import-config
string) are replaced by fake ID servers on 127.0.0.1 before a line runs: one
per name, the same in every line, so that a line that switches only where the
other server is in use still finds it in use."""

import base64
import json
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeIdServer  # noqa: E402

SECTION = "## Scripts and fleets"
EXAMPLE_SERVER = re.compile(r"(?<![\w.-])((?:rustdesk|rd)\.example\.com)(?::\d+)?(?![\w.-])")


def readme_commands():
    text = (wine.SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    section = text[start:end if end >= 0 else len(text)]
    commands = []
    for block in re.findall(r"^```[a-z]*\n(.*?)^```", section, re.S | re.M):
        commands += [line for line in block.splitlines() if line.strip()]
    return commands


def decode_config(string):
    s = string[::-1].rstrip("=")
    return json.loads(base64.urlsafe_b64decode(s + "=" * (-len(s) % 4)))


def encode_config(config):
    """RustDesk's string in the form every RustDesk takes: the JSON in
    base64url without padding, reversed."""
    text = json.dumps(config, separators=(",", ":"))
    return base64.urlsafe_b64encode(text.encode()).decode().rstrip("=")[::-1]


def on_loopback(command, stand_ins):
    """The command with every example ID server replaced by its stand-in
    (name -> host:port), in the options and in the JSON of an --import-config
    string."""
    def servers(text):
        return EXAMPLE_SERVER.sub(lambda m: stand_ins[m.group(1)], text)

    def imported(m):
        config = decode_config(m.group(2))
        config["host"] = servers(config["host"])
        return m.group(1) + encode_config(config)
    return servers(re.sub(r"(--import-config[ =])(\S+)", imported, command))


class ReadmeCommands(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("readme")
        self.addCleanup(self.w.close)
        self.stand_ins = {name: f"127.0.0.1:{self.enterContext(FakeIdServer('answers')).port}"
                          for name in ("rustdesk.example.com", "rd.example.com")}

    def run_as_written(self, n, command):
        """Runs one line in cmd.exe; returns its result."""
        batch = self.w.root / f"command-{n}.cmd"
        batch.write_bytes(("@echo off\r\n" + command + "\r\nexit /b %ERRORLEVEL%\r\n").encode())
        system = wine.prefix_vars()["SystemRoot"]
        path = ";".join([wine.win_path(wine.BUILD_DIR), system + "\\system32", system])
        return self.w.run("/c", wine.win_path(batch), program=wine.unix_path(system + r"\system32\cmd.exe"),
                          env={"PATH": path})

    def test_every_command_runs_as_written(self):
        written = readme_commands()
        self.assertGreaterEqual(len(written), 5, written)
        commands = [on_loopback(c, self.stand_ins) for c in written]
        self.assertNotEqual(commands, written, "the README's commands name example servers")
        for command in commands:
            self.assertTrue(command.startswith("zielweiche "), command)
            # No other server: a test contacts nothing but its own stand-in.
            self.assertNotRegex(command, r"\.example\.", "an example server the test does not replace")
            for string in re.findall(r"--import-config[ =](\S+)", command):
                self.assertNotIn("example", json.dumps(decode_config(string)), command)
        wine.install_service()
        self.w.install_rustdesk_exe()
        self.w.write(self.w.user_config, wine.RUSTDESK_CONFIG)

        for n, command in enumerate(commands):
            with self.subTest(command=command):
                r = self.run_as_written(n, command)
                print(f"\n> {command}\n[{r.status}] {r.text}{r.err.decode('utf-8', 'replace')}", end="")
                # A check may say no; nothing else may fail or be misread.
                allowed = (0, 1) if "--check" in command else (0,)
                self.assertIn(r.status, allowed, r)
                if "--json" in command:
                    r.json()
                if "--quiet" in command and r.status == 0:
                    self.assertEqual(r.out, b"")
                if "--export-config" in command:
                    self.assertRegex(r.text, r"^[A-Za-z0-9_-]+\n$")
                if command.strip() == "zielweiche --version":
                    self.assertRegex(r.text, r"^Zielweiche \S+\n$")

        # The switch-where-the-check-fails line leaves the machine passing that check.
        last_check = [c for c in commands if "--check custom=" in c][-1].split("||")[0].split()
        self.assertEqual(self.w.run(*last_check[1:]).status, 0)


if __name__ == "__main__":
    unittest.main()
