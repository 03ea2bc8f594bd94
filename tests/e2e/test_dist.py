"""The release as `make dist` packs it. The zip: exactly the five files, a
README for Windows users in plain text that says whether the release is signed,
the licences of the libraries linked into the executables as Debian ships them,
checksums that match (inside, and of the zip and the MSI beside them), the same
bytes from the same executables, no build paths inside, and both executables
carrying the program's identity (version resource, icon, manifest). The MSI:
per-machine and 64-bit, the fixed upgrade code, the folder on PATH, the same
files as the zip (the notices too), the same bytes from the same files. The winget manifests: valid against winget's schemas
and naming the MSI's checksum and product code. Signed with a throwaway
certificate, every executable and the MSI verify."""

import hashlib
import io
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
VERSION = re.search(r'^set\(APP_VERSION "(.*)"\)$', (SOURCE_DIR / "CMakeLists.txt").read_text(),
                    re.M).group(1)
NAMES = ["zielweiche.exe", "zielweiche.com", "README.txt", "THIRD-PARTY-NOTICES.txt", "SHA256SUMS"]
PAYLOAD = NAMES[:4]  # what SHA256SUMS names and the MSI installs
# The packages whose code the executables link, and a line of the licence
# each copyright file carries.
LINKED = {"nlohmann-json3-dev": "Permission is hereby granted, free of charge",
          "libtomlplusplus-dev": "Permission is hereby granted, free of charge",
          "mingw-w64-x86-64-dev": "Files: mingw-w64-libraries/winpthreads/*",
          "g++-mingw-w64-x86-64-posix": "GCC RUNTIME LIBRARY EXCEPTION"}


MSI_NAME = f"zielweiche-{VERSION}-x64.msi"
UPGRADE_CODE = "{C66C3A8E-3EA9-4B66-ADCF-9D2F60B66FF4}"  # never changes: upgrades find older versions by it
MANIFESTS = f"winget/manifests/u/Ulmbrecht/Zielweiche/{VERSION}"


def make_dist(out, env=None):
    subprocess.run([str(SOURCE_DIR / "scripts" / "dist.sh"), str(BUILD_DIR), str(out)], check=True,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                   env=dict(os.environ, **(env or {})))
    return Path(out) / f"zielweiche-{VERSION}-windows-x64.zip"


def unzip(zip_file):
    with zipfile.ZipFile(zip_file) as z:
        return {i.filename: z.read(i) for i in z.infolist()}


def msi_table(msi, table):
    """The table's rows as lists of columns (msiinfo's export, header lines dropped)."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], check=True,
                          capture_output=True, text=True).stdout
    return [line.split("\t") for line in text.splitlines()[3:]]


def winget_check(folder):
    return subprocess.run(["/usr/bin/python3", str(SOURCE_DIR / "scripts" / "winget.py"), "check",
                           str(folder)], capture_output=True, text=True)


def setUpModule():
    global tmp, zip_path, files, msi_path
    tmp = tempfile.TemporaryDirectory()
    zip_path = make_dist(Path(tmp.name) / "first")
    files = unzip(zip_path)
    msi_path = zip_path.parent / MSI_NAME


def tearDownModule():
    tmp.cleanup()


class Package(unittest.TestCase):
    def test_exactly_the_five_files_with_fixed_dates_and_no_unix_modes(self):
        with zipfile.ZipFile(zip_path) as z:
            infos = z.infolist()
        self.assertEqual([i.filename for i in infos], NAMES)
        for i in infos:
            self.assertEqual((i.date_time, i.create_system, i.external_attr),
                             ((2026, 7, 7, 0, 0, 0), 0, 0x20), i.filename)

    def test_the_same_executables_give_the_same_zip_msi_and_manifests(self):
        again = make_dist(Path(tmp.name) / "second").parent
        first = zip_path.parent
        for name in [zip_path.name, MSI_NAME, "SHA256SUMS",
                     *(f"{MANIFESTS}/Ulmbrecht.Zielweiche{s}.yaml"
                       for s in ("", ".installer", ".locale.en-US"))]:
            with self.subTest(name):
                self.assertEqual((again / name).read_bytes(), (first / name).read_bytes())

    def test_checksums_match_the_files(self):
        sums = {}
        for line in files["SHA256SUMS"].decode().splitlines():
            digest, name = line.split("  ")
            sums[name] = digest
        self.assertEqual(sums, {n: hashlib.sha256(files[n]).hexdigest() for n in PAYLOAD})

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

    def test_the_notices_carry_each_linked_librarys_copyright_file_as_debian_ships_it(self):
        text = files["THIRD-PARTY-NOTICES.txt"]
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end without CR")
        text = text.decode("utf-8").replace("\r\n", "\n")
        for package, licence in LINKED.items():
            with self.subTest(package):
                copyright = Path("/usr/share/doc", package, "copyright").read_text(encoding="utf-8")
                # (assertTrue: a failure would print both texts whole)
                self.assertTrue(licence in copyright, licence)
                self.assertTrue(copyright.rstrip() in text, f"{package}'s copyright file")
        # The GPL the GCC runtime's exception builds on, which Windows does not have.
        gpl = Path("/usr/share/common-licenses/GPL-3").read_text(encoding="utf-8").rstrip()
        self.assertTrue(gpl in text, "the GPL's text")
        # The one the build put beside the executables, where About points.
        self.assertEqual(files["THIRD-PARTY-NOTICES.txt"], (BUILD_DIR / "THIRD-PARTY-NOTICES.txt").read_bytes())

    def test_the_zip_and_the_msi_have_their_checksums_beside_them(self):
        lines = (zip_path.parent / "SHA256SUMS").read_text()
        self.assertEqual(lines, "".join(f"{hashlib.sha256(p.read_bytes()).hexdigest()}  {p.name}\n"
                                        for p in (zip_path, msi_path)))

    def test_an_unsigned_release_says_so(self):
        text = files["README.txt"].decode("utf-8")
        self.assertIn("\r\nSignature\r\n---------\r\n\r\nThis release is not signed", text)

    def test_no_build_paths_in_the_executables_and_the_msi(self):
        for name in NAMES[:2] + [MSI_NAME]:
            data = files[name] if name in files else msi_path.read_bytes()
            for folder in {str(SOURCE_DIR.resolve()), str(BUILD_DIR.resolve())}:
                for encoding in ("utf-8", "utf-16-le"):
                    with self.subTest(name=name, folder=folder, encoding=encoding):
                        self.assertNotIn(folder.encode(encoding), data)


class Installer(unittest.TestCase):
    def test_per_machine_64_bit_with_the_fixed_upgrade_code(self):
        info = subprocess.run(["msiinfo", "suminfo", str(msi_path)], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("Template: x64;1033", info)
        properties = dict(msi_table(msi_path, "Property"))
        self.assertEqual(properties["ALLUSERS"], "1")
        self.assertEqual(properties["UpgradeCode"], UPGRADE_CODE)
        self.assertEqual(properties["ProductName"], "Zielweiche")
        # Windows Installer reads at most 255.255.65535; a bigger field breaks upgrades.
        fields = [int(f) for f in properties["ProductVersion"].split(".")]
        self.assertEqual(len(fields), 3)
        self.assertTrue(fields[0] <= 255 and fields[1] <= 255 and fields[2] <= 65535, fields)
        # An older version is removed when this one is installed, and never the reverse.
        upgrades = {row[6]: row for row in msi_table(msi_path, "Upgrade")}
        self.assertEqual(upgrades["WIX_UPGRADE_DETECTED"][:3], [UPGRADE_CODE, "", properties["ProductVersion"]])
        self.assertIn(["NOT WIX_DOWNGRADE_DETECTED"], [r[:1] for r in msi_table(msi_path, "LaunchCondition")])
        self.assertIn("RemoveExistingProducts", [r[0] for r in msi_table(msi_path, "InstallExecuteSequence")])

    def test_installs_the_files_into_program_files_and_its_folder_on_path(self):
        directories = {row[0]: row for row in msi_table(msi_path, "Directory")}
        self.assertEqual(directories["INSTALLDIR"][1:], ["ProgramFiles64Folder", "Zielweiche"])
        components = {row[0]: row for row in msi_table(msi_path, "Component")}
        file_rows = msi_table(msi_path, "File")
        self.assertEqual(sorted(row[2] for row in file_rows), sorted(PAYLOAD))
        for row in file_rows:
            self.assertEqual(components[row[1]][2], "INSTALLDIR", row)
            self.assertEqual(int(row[3]), len(files[row[2]]), f"{row[2]}: the stripped file")
        # The files it installs are the zip's, the notices among them.
        with tempfile.TemporaryDirectory() as unpacked:
            subprocess.run(["msiextract", "-C", unpacked, str(msi_path)], check=True, capture_output=True)
            installed = {p.name: p.read_bytes() for p in Path(unpacked).rglob("*") if p.is_file()}
        self.assertEqual(installed, {n: files[n] for n in PAYLOAD})
        # Appended to the system PATH (*), removed on uninstall (-).
        path = msi_table(msi_path, "Environment")
        self.assertEqual([r[1:3] for r in path], [["=-*PATH", "[~];[INSTALLDIR]"]])
        sequence = [r[0] for r in msi_table(msi_path, "InstallExecuteSequence")]
        self.assertIn("WriteEnvironmentStrings", sequence)
        self.assertIn("RemoveEnvironmentStrings", sequence)
        # The Start-menu entry starts the program itself (not an advertised shortcut).
        shortcuts = msi_table(msi_path, "Shortcut")
        self.assertEqual([r[1:5] for r in shortcuts],
                         [["ProgramMenuFolder", "Zielweiche", components["Window"][0], "[#zielweiche.exe]"]])


class Winget(unittest.TestCase):
    def test_manifests_are_valid_and_name_the_msi(self):
        folder = zip_path.parent / MANIFESTS
        r = winget_check(folder)
        self.assertEqual((r.returncode, r.stdout), (0, "valid\n"), r.stderr)
        installer = (folder / "Ulmbrecht.Zielweiche.installer.yaml").read_text()
        digest = hashlib.sha256(msi_path.read_bytes()).hexdigest().upper()
        self.assertIn(f"InstallerSha256: '{digest}'", installer)
        code = dict(msi_table(msi_path, "Property"))["ProductCode"]
        self.assertEqual(installer.count(f"ProductCode: '{code}'"), 2, "installer and its ARP entry")
        self.assertIn(f"UpgradeCode: '{UPGRADE_CODE}'", installer)
        self.assertIn(f"InstallerUrl: 'https://zielweiche.example.org/download/{MSI_NAME}'", installer)

    def test_faults_are_found(self):
        source = zip_path.parent / MANIFESTS
        cases = [("no checksum", ".installer", r"(?m)^  InstallerSha256: .*\n", "", "InstallerSha256"),
                 ("a short checksum", ".installer", r"InstallerSha256: '(\w+)'", "InstallerSha256: 'ABC'",
                  "does not match"),
                 ("unknown architecture", ".installer", r"Architecture: 'x64'", "Architecture: 'x65'",
                  "is not one of"),
                 ("another version", ".locale.en-US", r"PackageVersion: '[^']*'",
                  "PackageVersion: '0.1'", "different packages or versions")]
        for what, kind, pattern, replacement, fault in cases:
            with self.subTest(what):
                folder = Path(tempfile.mkdtemp(dir=tmp.name)) / VERSION
                shutil.copytree(source, folder)
                f = folder / f"Ulmbrecht.Zielweiche{kind}.yaml"
                f.write_text(re.sub(pattern, replacement, f.read_text(), count=1))
                r = winget_check(folder)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(fault, r.stdout)


class Signed(unittest.TestCase):
    def test_signed_release_verifies(self):
        keys = Path(tmp.name) / "keys"
        keys.mkdir()
        (keys / "password").write_text("throwaway\n")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=Zielweiche test signing", "-addext",
                        "extendedKeyUsage=codeSigning", "-keyout", str(keys / "key.pem"),
                        "-out", str(keys / "cert.pem")], check=True, capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", str(keys / "key.pem"),
                        "-in", str(keys / "cert.pem"), "-out", str(keys / "sign.pfx"),
                        "-passout", f"file:{keys / 'password'}"], check=True, capture_output=True)
        # No time-stamp server: the tests never leave the machine.
        signed_zip = make_dist(Path(tmp.name) / "signed", {
            "SIGN_PFX": str(keys / "sign.pfx"), "SIGN_PASSWORD_FILE": str(keys / "password")})
        signed = unzip(signed_zip)
        out = signed_zip.parent
        self.assertIn("are signed (Authenticode, SHA-256)", " ".join(signed["README.txt"].decode().split()))
        for name in NAMES[:2] + [MSI_NAME]:
            with self.subTest(name):
                path = out / name
                if name in signed:
                    path.write_bytes(signed[name])
                self.assertNotEqual(path.read_bytes(), files.get(name, msi_path.read_bytes()))
                r = subprocess.run(["osslsigncode", "verify", "-in", str(path),
                                    "-CAfile", str(keys / "cert.pem")], capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertIn("Message digest algorithm: SHA256", r.stdout)
        # The checksums are those of the signed files.
        for line in signed["SHA256SUMS"].decode().splitlines():
            digest, name = line.split("  ")
            self.assertEqual(hashlib.sha256(signed[name]).hexdigest(), digest, name)
        self.assertIn(hashlib.sha256((out / MSI_NAME).read_bytes()).hexdigest(),
                      (out / "SHA256SUMS").read_text())
        self.assertEqual(winget_check(out / MANIFESTS).returncode, 0)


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
