"""The command line of zielweiche.com / zielweiche.exe under Wine: the status
report in a seeded prefix, the bytes that reach a pipe, arguments outside
ASCII, and exit statuses."""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

PUBLIC_SERVICE_CONFIG = wine.RUSTDESK_CONFIG
ADMIN_LINE = re.compile(r"^Administrator rights: (yes|no)$")


class Status(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("status")
        self.addCleanup(self.w.close)

    def test_status_in_english_lists_every_file_with_its_mode(self):
        w = self.w
        w.write(w.user_config, wine.own_server_config())
        w.write(w.service_config, PUBLIC_SERVICE_CONFIG)
        w.write(w.program_data_config, "\ufeff" + PUBLIC_SERVICE_CONFIG.replace("\n", "\r\n"))
        # A folder where a file should be: it exists but can't be read.
        wine.unix_path(w.system_profile_config).mkdir(parents=True)
        w.install_rustdesk_exe()

        r = w.run("--status", "--language", "en")
        self.assertEqual((r.status, r.err), (0, b""), r.out)
        lines = r.lines
        self.assertEqual(lines[-1], "", "the text ends with one line end")
        self.assertRegex(lines[1], ADMIN_LINE)
        self.assertEqual(lines[:1] + lines[2:10], [
            "mode: Own server settings",
            "User configuration: " + w.user_config,
            "Service configuration: " + w.service_config,
            "RustDesk EXE: " + w.rustdesk_exe,
            "Settings: " + w.settings_file,
            # No service here: the user's copy is the one RustDesk uses.
            "RustDesk service: not installed",
            "Servers in use: ID rustdesk.example.com, relay rustdesk.example.com",
            "- " + w.user_config + ": Own server settings",
            "- " + w.service_config + ": Public RustDesk servers",
        ])
        self.assertEqual(lines[10], "- " + w.system_profile_config + ": not readable (not a regular file)")
        self.assertEqual(lines[11:], ["- " + w.program_data_config + ": Public RustDesk servers", ""])

    def test_status_without_any_rustdesk(self):
        w = self.w
        r = w.run("--stat", "--language", "en")  # a unique prefix is the option
        self.assertEqual((r.status, r.err), (0, b""), r.out)
        self.assertEqual(r.lines[0], "mode: Public RustDesk servers")
        self.assertEqual(r.lines[4], "RustDesk EXE: not found automatically")
        self.assertFalse([l for l in r.lines if l.startswith("- ")])

    def test_bytes_to_a_pipe_are_utf8_without_bom_and_with_lf(self):
        w = self.w
        w.write(w.user_config, PUBLIC_SERVICE_CONFIG)
        com = w.run("--status", "--language", "de")
        self.assertEqual(com.status, 0, com)
        out = com.out
        self.assertFalse(out.startswith(b"\xef\xbb\xbf"))
        self.assertNotIn(b"\r", out)
        self.assertTrue(out.endswith(b"\n") and not out.endswith(b"\n\n"))
        self.assertIn("Modus: Öffentliche RustDesk-Server\n".encode("utf-8"), out)
        self.assertIn(("- " + w.user_config + ": Öffentliche RustDesk-Server\n").encode("utf-8"), out)
        # The GUI executable keeps streams that were redirected before it
        # attached to a console, so scripts can pipe it too.
        exe = w.run("--status", "--language", "de", exe="exe")
        self.assertEqual((exe.status, exe.out, exe.err), (0, out, b""))


class ArgumentsAndStatuses(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("args")
        self.addCleanup(self.w.close)

    def test_arguments_outside_ascii_arrive_intact(self):
        # Nothing saved and no usable --language: German, the first language.
        for args, shown in [
            (["--language", "hôst"], "ungültige Wahl: 'hôst'"),
            (["--status", "Grüße", "日本"], "unbekannte Argumente: Grüße"),
            (["--status", "Grüße", "--language=en"], "unrecognized arguments: Grüße"),
        ]:
            r = self.w.run(*args)
            self.assertEqual(r.status, 2, args)
            self.assertIn(shown.encode("utf-8"), r.err)
            self.assertEqual(r.out, b"")

    def test_exit_statuses_and_streams(self):
        cases = [
            # args, env, status, which stream has text, what the text begins with
            (["--help", "--language", "en"], {}, 0, "out", "usage: "),
            (["--bogus"], {}, 2, "err", "Aufruf: "),
            (["--re", "x", "--language", "en"], {}, 2, "err", "usage: "),  # ambiguous prefix
            (["--language", "fr", "--status"], {}, 2, "err", "Aufruf: "),
            (["--status"], {"LOCALAPPDATA": "", "APPDATA": ""}, 1, "err",
             "Error: LOCALAPPDATA/APPDATA ist nicht gesetzt.\n"),
            (["--status", "--language", "en"], {"LOCALAPPDATA": "", "APPDATA": ""}, 1, "err",
             "Error: LOCALAPPDATA/APPDATA is not set.\n"),
        ]
        for exe in ("com", "exe"):
            for args, env, status, stream, begin in cases:
                with self.subTest(exe=exe, args=args):
                    r = self.w.run(*args, exe=exe, env=env)
                    self.assertEqual(r.status, status)
                    text, other = (r.out, r.err) if stream == "out" else (r.err, r.out)
                    self.assertTrue(text.decode().startswith(begin), text)
                    self.assertEqual(other, b"")
        # The whole error line, nothing else, for an error.
        r = self.w.run("--status", "--language", "en", env={"LOCALAPPDATA": "", "APPDATA": ""})
        self.assertEqual(r.err, b"Error: LOCALAPPDATA/APPDATA is not set.\n")


class Switching(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("switch")
        self.addCleanup(self.w.close)

    def test_a_name_in_another_script_is_refused_and_its_ascii_form_is_written(self):
        # RustDesk resolves names with the plain system resolver, which cannot
        # use "hôst": the file keeps what it had, and the xn-- form works.
        w = self.w
        w.write(w.user_config, PUBLIC_SERVICE_CONFIG)
        r = w.run("--custom", "--no-check", "--rendezvous", "hôst.example.com", "--no-restart", "--language", "en")
        self.assertNotEqual(r.status, 0)
        self.assertIn(b"xn--", r.err)
        self.assertEqual(w.read(w.user_config), PUBLIC_SERVICE_CONFIG.encode("utf-8"))
        r = w.run("--custom", "--no-check", "--rendezvous", "xn--hst-kna.example.com", "--no-restart", "--language", "en")
        self.assertEqual(r.status, 0, r.err)
        self.assertIn(b"custom-rendezvous-server = \"xn--hst-kna.example.com\"\r\n", w.read(w.user_config))

if __name__ == "__main__":
    unittest.main(verbosity=2)
