"""The release zip as `make dist` packs it: exactly the four files, a README
for Windows users in plain text, checksums that match (inside, and of the zip
beside it), the same bytes from the same executables, no build paths inside,
and both executables carrying the program's identity (version resource, icon,
manifest)."""

import hashlib
import io
import os
import re
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
VERSION = re.search(r'^set\(APP_VERSION "(.*)"\)$', (SOURCE_DIR / "CMakeLists.txt").read_text(),
                    re.M).group(1)
NAMES = ["zielweiche.exe", "zielweiche.com", "README.txt", "SHA256SUMS"]


def make_dist(out):
    subprocess.run([str(SOURCE_DIR / "scripts" / "dist.sh"), str(BUILD_DIR), str(out)], check=True,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    return Path(out) / f"zielweiche-{VERSION}-windows-x64.zip"


def setUpModule():
    global tmp, zip_path, files
    tmp = tempfile.TemporaryDirectory()
    zip_path = make_dist(Path(tmp.name) / "first")
    with zipfile.ZipFile(zip_path) as z:
        files = {i.filename: z.read(i) for i in z.infolist()}


def tearDownModule():
    tmp.cleanup()


class Package(unittest.TestCase):
    def test_exactly_the_four_files_with_fixed_dates_and_no_unix_modes(self):
        with zipfile.ZipFile(zip_path) as z:
            infos = z.infolist()
        self.assertEqual([i.filename for i in infos], NAMES)
        for i in infos:
            self.assertEqual((i.date_time, i.create_system, i.external_attr),
                             ((2026, 7, 7, 0, 0, 0), 0, 0x20), i.filename)

    def test_the_same_executables_give_the_same_zip(self):
        again = make_dist(Path(tmp.name) / "second")
        self.assertEqual(again.read_bytes(), zip_path.read_bytes())

    def test_checksums_match_the_files(self):
        sums = {}
        for line in files["SHA256SUMS"].decode().splitlines():
            digest, name = line.split("  ")
            sums[name] = digest
        self.assertEqual(sums, {n: hashlib.sha256(files[n]).hexdigest() for n in NAMES[:3]})

    def test_readme_is_the_users_part_with_windows_line_ends(self):
        text = files["README.txt"]
        self.assertTrue(text.startswith(b"Zielweiche\r\n==========\r\n"), text[:40])
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end without CR")
        self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), "a CR without LF")
        decoded = text.decode("utf-8")
        self.assertIn("Exit statuses", decoded)
        self.assertIn("elevated", decoded)
        self.assertNotIn("For developers", decoded)
        self.assertNotIn("make test", decoded)
        self.assertNotIn("![", decoded, "a picture a text file cannot show")

    def test_readme_has_no_markdown_marks(self):
        # Notepad shows the marks as they are.
        lines = files["README.txt"].decode("utf-8").splitlines()
        marks = [("bold", r"\*\*"), ("emphasis", r"(?<![\w*])\*\w"), ("code", "`"),
                 ("heading", r"^#"), ("table row", r"^\s*\||\|\s*$"), ("link", r"\]\("),
                 ("escape", r"\\[|*_`]")]
        for what, pattern in marks:
            with self.subTest(what):
                self.assertEqual([l for l in lines if re.search(pattern, l)], [])
        # What the tables held is still there, one entry a line.
        self.assertRegex("\n".join(lines), r"(?m)^--language de\|en +language of the printed")
        self.assertRegex("\n".join(lines), r"(?m)^2 +the options were wrong")

    def test_the_zip_has_its_checksum_beside_it(self):
        line = (zip_path.parent / "SHA256SUMS").read_text()
        self.assertEqual(line, f"{hashlib.sha256(zip_path.read_bytes()).hexdigest()}  {zip_path.name}\n")

    def test_no_build_paths_in_the_executables(self):
        for name in NAMES[:2]:
            data = files[name]
            for folder in {str(SOURCE_DIR.resolve()), str(BUILD_DIR.resolve())}:
                for encoding in ("utf-8", "utf-16-le"):
                    with self.subTest(name=name, folder=folder, encoding=encoding):
                        self.assertNotIn(folder.encode(encoding), data)


def resources(exe_bytes):
    """The executable's resources as windres prints them in .rc form."""
    with tempfile.NamedTemporaryFile(suffix=".exe") as f:
        f.write(exe_bytes)
        f.flush()
        return subprocess.run(["x86_64-w64-mingw32-windres", "-i", f.name, "-O", "rc"],
                              check=True, capture_output=True, text=True).stdout


class Identity(unittest.TestCase):
    def test_both_executables_carry_version_icon_and_their_manifest(self):
        comma = ", ".join(str(int(p)) for p in VERSION.split("."))
        for name, level in [("zielweiche.exe", "requireAdministrator"),
                            ("zielweiche.com", "asInvoker")]:
            with self.subTest(name):
                rc = resources(files[name])
                self.assertIn(f" FILEVERSION {comma}\n", rc)
                self.assertIn(f" PRODUCTVERSION {comma}\n", rc)
                values = dict(re.findall(r'^\s*VALUE "(\w+)", "(.*)"$', rc, re.M))
                self.assertEqual(values["FileVersion"], VERSION)
                self.assertEqual(values["ProductVersion"], VERSION)
                self.assertEqual(values["ProductName"], "Zielweiche")
                self.assertEqual(values["OriginalFilename"], name)
                self.assertTrue(values["CompanyName"] and values["FileDescription"])
                self.assertRegex(rc, r"(?m)^1 14 /\* RT_GROUP_ICON \*/$", "icon 1")
                self.assertIn(f'requestedExecutionLevel level=""{level}""', rc)
                # Paths beyond MAX_PATH reach the file calls unshortened.
                self.assertIn("true</longPathAware>", rc)


if __name__ == "__main__":
    unittest.main(verbosity=2)
