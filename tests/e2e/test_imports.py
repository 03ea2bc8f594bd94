"""Both executables import only DLLs that Windows always loads from its own
folder, never from the program's: the KnownDLLs, plus comctl32, which the
manifest's dependency on common controls 6 resolves side by side (WinSxS).
Everything else is linked in statically or loaded at run time from the
system folder. An elevated zielweiche.exe started from a Downloads folder
therefore runs no planted DLL (a UxTheme.dll or version.dll lying next to
it), even before its first line restricts the DLL search."""

import os
import re
import subprocess
import unittest
from pathlib import Path

BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR",
                                Path(__file__).resolve().parents[2] / "build" / "windows"))

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows
# 10 and 11 (the ones a program like this could use).
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "gdi32.dll", "gdiplus.dll",
    "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll",
    "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll",
    "ws2_32.dll",
}
SIDE_BY_SIDE = {"comctl32.dll"}


def imported_dlls(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], check=True,
                         capture_output=True, text=True).stdout
    return [m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)", out, re.M)]


class Imports(unittest.TestCase):
    def test_only_dlls_windows_takes_from_its_own_folder(self):
        for name in ("zielweiche.exe", "zielweiche.com"):
            with self.subTest(name):
                dlls = imported_dlls(BUILD_DIR / name)
                self.assertIn("kernel32.dll", dlls, "objdump output not understood")
                self.assertEqual(sorted(set(dlls) - KNOWN_DLLS - SIDE_BY_SIDE), [])

    def test_the_console_companion_loads_no_dll_that_slows_its_start(self):
        # Each of shell32, user32 and ole32 costs more at every start than
        # the whole program's own work (bench/startup_bench.sh); the
        # companion loads them only on the rare path that needs them.
        dlls = set(imported_dlls(BUILD_DIR / "zielweiche.com"))
        self.assertLessEqual(dlls, {"kernel32.dll", "msvcrt.dll", "advapi32.dll"})

    def test_comctl32_comes_with_the_manifest_that_redirects_it(self):
        # Without common controls 6 in the embedded manifest, comctl32 would
        # be looked for next to the program first.
        for name in ("zielweiche.exe", "zielweiche.com"):
            exe = BUILD_DIR / name
            if "comctl32.dll" in imported_dlls(exe):
                with self.subTest(name):
                    self.assertIn(b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                                  exe.read_bytes())


if __name__ == "__main__":
    unittest.main(verbosity=2)
