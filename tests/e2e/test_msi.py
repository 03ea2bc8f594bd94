"""The MSI as an administrator rolls it out, under Wine, in a prefix made for
this test alone: the Intune recipe of docs/deploy.md installs it silently and
switches RustDesk, keeping Windows Installer's log and its own lines; a new cmd
finds `zielweiche` through PATH; every other cmd recipe of the page and every
Ansible win_command line runs as written (the placeholders replaced, the ID
server by a fake one on 127.0.0.1, as the switch checks it first), and RustDesk
ends on that server, or on the public ones after a rollback; the next version installs over it and leaves one
installation, and the older one cannot replace it again; the event log's source is registered with the installed
program as its message file; the page's uninstall command removes every file, the Start-menu
entry, the PATH entry and the event source, and leaves the user's backups and RustDesk's files.

A recipe that uses an option the built program does not know yet is skipped,
and the test says which option it waits for."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
PREFIX = BUILD_DIR / "wine-msi"
# wine.py takes its prefix from here when it is imported. Wine's menu builder
# would put the Start-menu entry into the Linux desktop's menus as well.
os.environ["ZW_WINEPREFIX"] = str(PREFIX)
os.environ["WINEDLLOVERRIDES"] = "winemenubuilder.exe=d"
sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from fake_id_server import FakeIdServer  # noqa: E402

VERSION = re.search(r'^set\(APP_VERSION "(.*)"\)$', (SOURCE_DIR / "CMakeLists.txt").read_text(),
                    re.M).group(1)
NEXT_VERSION = re.sub(r"\d+$", lambda m: str(int(m.group()) + 1), VERSION)
# The page's placeholders for the ID server and its key; the key stays as written.
SERVER, KEY = "rustdesk.example.com:21116", "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="
DEPLOY = wine.DRIVE_C / "zw-deploy"  # C:\zw-deploy stands for the share and the Intune package
ENVIRONMENT = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
EVENT_SOURCE = r"HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Zielweiche"
# The Application log's source, its messages in the installed program (docs/events.md).
SOURCE_VALUES = {"EventMessageFile": ("REG_EXPAND_SZ", r"C:\Program Files\Zielweiche\zielweiche.exe"),
                 "TypesSupported": ("REG_DWORD", "0x7")}
CMD = wine.DRIVE_C / "windows" / "system32" / "cmd.exe"


def wineserver(*args):
    subprocess.run(["/usr/lib/wine/wineserver", *args], env=wine.wine_env(),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def product_code(msi):
    table = subprocess.run(["msiinfo", "export", str(msi), "Property"], check=True,
                           capture_output=True, text=True).stdout
    return re.search(r"^ProductCode\t(\{[0-9A-F-]{36}\})$", table, re.M).group(1)


def setUpModule():
    global keeper, work
    if PREFIX.exists():
        wineserver("-k")
        shutil.rmtree(PREFIX)
    subprocess.run([str(SOURCE_DIR / "scripts" / "wine-prefix.sh"), str(PREFIX)], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keeper = subprocess.Popen([wine.WINE, str(wine.STUBS / "stub_child.exe"), "window"],
                              env=wine.wine_env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = tempfile.TemporaryDirectory()
    dist = Path(work.name) / "dist"
    subprocess.run([str(SOURCE_DIR / "scripts" / "dist.sh"), str(BUILD_DIR), str(dist)],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    DEPLOY.mkdir()
    shutil.copy(dist / f"zielweiche-{VERSION}-x64.msi", DEPLOY)
    # The next version: the same files in a package with the next version number.
    payload = Path(work.name) / "payload"
    with zipfile.ZipFile(dist / f"zielweiche-{VERSION}-windows-x64.zip") as z:
        z.extractall(payload)
    subprocess.run(["/usr/bin/python3", str(SOURCE_DIR / "scripts" / "msi.py"), str(payload),
                    NEXT_VERSION, str(DEPLOY / f"zielweiche-{NEXT_VERSION}-x64.msi")],
                   check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    wineserver("-k")
    keeper.wait()
    work.cleanup()
    shutil.rmtree(PREFIX, ignore_errors=True)


def reg_query(*args):
    r = wine.wine(wine.system_program("reg.exe"), "query", *args)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def path_entries():
    status, out = reg_query(ENVIRONMENT, "/v", "PATH")
    assert status == 0, out
    return re.search(r"PATH\s+REG_\w+\s+(.*)", out).group(1).strip().split(";")


def installed_codes():
    _, out = reg_query(UNINSTALL)
    return set(re.findall(r"\\(\{[0-9A-F-]{36}\})\s*$", out, re.M))


def event_source():
    """The event source's values as {name: (type, data)}; nothing when the key is missing."""
    status, out = reg_query(EVENT_SOURCE)
    if status != 0:
        return {}
    return {m[0]: (m[1], m[2].strip()) for m in re.findall(r"^\s+(\w+)\s+(REG_\w+)\s+(.*)$", out, re.M)}


def start_menu_entries():
    return (list(wine.DRIVE_C.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/"
                                   "Programs/Zielweiche.lnk")) +
            list(wine.DRIVE_C.glob("ProgramData/Microsoft/Windows/Start Menu/Programs/"
                                   "Zielweiche.lnk")))


def recipes():
    """The page's code blocks, and its cmd blocks and Ansible win_command lines
    as (title, script)."""
    text = (SOURCE_DIR / "docs" / "deploy.md").read_text(encoding="utf-8")
    blocks = re.findall(r"^```(\w+)\n(.*?)^```$", text, re.M | re.S)
    found = []
    for lang, body in blocks:
        if lang == "cmd":
            lines = body.strip().splitlines()
            title = next((l[4:] for l in lines if l.startswith("rem ")), lines[-1])
            found.append((title[:70], body))
        elif lang == "yaml":
            for line in re.findall(r"win_command: '(.*)'$", body, re.M):
                found.append(("win_command " + line[:60], line + "\n"))
    return "".join(body for _, body in blocks), found


def options_of(script):
    """The options given to Zielweiche: on the lines that run it."""
    lines = [l for l in script.splitlines() if re.search(r"zielweiche|\$zw\b|%ZW%", l, re.I)]
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", "\n".join(lines)))


class Msi(unittest.TestCase):
    def setUp(self):
        self.w = wine.World("msi")
        self.addCleanup(self.w.close)
        self.folder = wine.unix_path(self.w.program_files) / "Zielweiche"
        # The server the recipes name instead of SERVER: a fake that accepts every key.
        self.server = f"127.0.0.1:{self.enterContext(FakeIdServer('answers')).port}"

    def seed_public(self):
        for config in (self.w.user_config, self.w.service_config):
            self.w.write(config, wine.RUSTDESK_CONFIG)

    def assert_switched(self, what):
        for config in (self.w.user_config, self.w.service_config):
            text = self.w.read(config).decode()
            server = re.escape(self.server)
            self.assertRegex(text, rf"(?m)^custom-rendezvous-server = ['\"]{server}['\"]\r?$",
                             f"{what}: {config}")

    def assert_public(self, what):
        for config in (self.w.user_config, self.w.service_config):
            text = self.w.read(config).decode()
            self.assertNotRegex(text, r"(?m)^custom-rendezvous-server = ['\"][^'\"]", f"{what}: {config}")

    def switch_to_own(self):
        """A real switch from the public servers: a rollback has a backup set to undo."""
        self.seed_public()
        r = self.w.run("--custom", "--rendezvous", self.server, "--key", KEY,
                       program=self.folder / "zielweiche.com")
        self.assertEqual(r.status, 0, r.out + r.err)

    def run_script(self, name, script, substitutions):
        for placeholder, value in substitutions.items():
            script = script.replace(placeholder, value)
        # The only server a test may reach is its own on loopback.
        self.assertNotRegex(script, r"\.example\.", f"{name} names a server the test does not replace")
        path = DEPLOY / name
        path.write_bytes(script.replace("\n", "\r\n").encode("utf-8"))
        return self.w.run("/c", wine.win_path(path), program=CMD, cwd=wine.DRIVE_C, timeout=180)

    def test_install_recipes_upgrade_and_uninstall(self):
        w = self.w
        known = set(re.findall(r"--[a-z][a-z-]*", w.run("--help").text))
        original_path = path_entries()
        self.assertNotIn(r"C:\Program Files\Zielweiche" + "\\", original_path)
        page, scripts = recipes()
        # Options the page's recipes (PowerShell ones too) give that the program lacks yet are
        # named here; the cmd recipes that give them are skipped below.
        waiting = sorted(options_of(page) - known)
        if waiting:
            print(f"\ndocs/deploy.md uses options the program does not know yet: {waiting}",
                  file=sys.stderr)
        first_code, next_code = (product_code(DEPLOY / f"zielweiche-{v}-x64.msi")
                                 for v in (VERSION, NEXT_VERSION))
        subs = {"ZW-VERSION": VERSION, "{ZW-PRODUCT-CODE}": first_code,
                "\\\\fileserver\\deploy\\zielweiche": wine.win_path(DEPLOY), SERVER: self.server}
        wine.install_service()

        # Intune's install command: the MSI, silently, then the switch.
        install = next(s for t, s in scripts if "install.cmd" in s)
        self.seed_public()
        r = self.run_script("install.cmd", install, subs)
        self.assertEqual(r.status, 0, r.out + r.err)
        self.assert_switched("install.cmd")
        # Windows Installer's log and Zielweiche's lines stay behind, and the lines reach the output.
        temp = wine.DRIVE_C / "windows" / "temp"
        self.assertGreater((temp / "zielweiche-msi.log").stat().st_size, 0)
        lines = (temp / "zielweiche-install.log").read_bytes().decode("utf-8").replace("\r\n", "\n")
        self.assertIn(self.server, lines)
        self.assertIn(lines.strip(), r.text.replace("\r\n", "\n"))
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                         ["README.txt", "THIRD-PARTY-NOTICES.txt", "zielweiche.com", "zielweiche.exe"])
        self.assertEqual(installed_codes(), {first_code})
        self.assertEqual(event_source(), SOURCE_VALUES)
        entries = path_entries()
        self.assertEqual([e for e in entries if "Zielweiche" in e], [r"C:\Program Files\Zielweiche" + "\\"])
        self.assertEqual(len(start_menu_entries()), 1, "one Start-menu entry")

        # A new console finds the program by name, through PATH.
        r = w.run("/c", "for %i in (zielweiche.com) do @echo %~$PATH:i", program=CMD,
                  cwd=wine.DRIVE_C)
        self.assertEqual(r.text.strip(), r"C:\Program Files\Zielweiche\zielweiche.com")
        r = w.run("/c", "zielweiche --status --language en", program=CMD, cwd=wine.DRIVE_C)
        self.assertEqual((r.status, r.lines[0]), (0, "mode: Own server settings"), r.out + r.err)

        # The other recipes, as written. Those that switch start from the public servers, the
        # others (checks, rollbacks) from a switch to own servers made just before.
        for n, (title, script) in enumerate(scripts):
            if script is install or script.lstrip().startswith("msiexec /x"):
                continue
            with self.subTest(title):
                unknown = sorted(options_of(script) - known)
                if unknown:
                    print(f"\nskipped until the program knows {' '.join(unknown)}: {title}",
                          file=sys.stderr)
                    self.skipTest(f"the program does not know {' '.join(unknown)} yet")
                rollback = re.search(r"--public|--undo", script)
                if "--custom" in script and not rollback:
                    self.seed_public()
                else:
                    self.switch_to_own()
                r = self.run_script(f"recipe{n}.cmd", script, subs)
                self.assertEqual(r.status, 0, r.out + r.err)
                if rollback:
                    self.assert_public(title)
                else:
                    self.assert_switched(title)
        self.assertTrue(w.exists(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups"))

        # The next version replaces this one: one installation, one PATH entry.
        r = wine.wine("msiexec", "/i", wine.win_path(DEPLOY / f"zielweiche-{NEXT_VERSION}-x64.msi"),
                      "/qn", timeout=180)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(installed_codes(), {next_code})
        self.assertEqual([e for e in path_entries() if "Zielweiche" in e],
                         [r"C:\Program Files\Zielweiche" + "\\"])
        self.assertEqual(len(start_menu_entries()), 1)
        self.assertEqual(event_source(), SOURCE_VALUES)
        r = w.run("--status", "--language", "en", program=self.folder / "zielweiche.com")
        self.assertEqual(r.status, 0, r.out + r.err)
        # The older one is refused (1603, fatal error, as Wine passes it on: & 0xFF).
        r = wine.wine("msiexec", "/i", wine.win_path(DEPLOY / f"zielweiche-{VERSION}-x64.msi"),
                      "/qn", timeout=180)
        self.assertEqual(r.returncode, 1603 & 0xFF)
        self.assertEqual(installed_codes(), {next_code})

        # The page's uninstall command removes all the MSI installed, nothing else.
        uninstall = next(s for t, s in scripts if s.lstrip().startswith("msiexec /x"))
        r = self.run_script("uninstall.cmd", uninstall, dict(subs, **{"{ZW-PRODUCT-CODE}": next_code}))
        self.assertEqual(r.status, 0, r.out + r.err)
        self.assertFalse(self.folder.exists(), "the program folder is gone")
        self.assertEqual(installed_codes(), set())
        self.assertEqual(start_menu_entries(), [])
        self.assertEqual(reg_query(EVENT_SOURCE)[0], 1, "the event source is gone")
        # Wine leaves the removed entry's separator behind (see docs/deploy.md).
        self.assertEqual([e for e in path_entries() if e], [e for e in original_path if e])
        self.assert_switched("after uninstall")
        self.assertTrue(w.exists(w.env["APPDATA"] + r"\RustDesk\config\server-switcher-backups"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
