"""Both executables import system DLLs only: everything else is linked in
statically, so a copied zielweiche.exe runs on a bare Windows and can't pick
up a foreign DLL (a libstdc++ or libwinpthread from some other program)."""

import os
import re
import subprocess
import unittest
from pathlib import Path

BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR",
                                Path(__file__).resolve().parents[2] / "build" / "windows"))

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
    "advapi32.dll", "comctl32.dll", "uxtheme.dll", "dwmapi.dll", "msvcrt.dll", "comdlg32.dll",
    "shlwapi.dll", "version.dll",
}


def imported_dlls(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], check=True,
                         capture_output=True, text=True).stdout
    return [m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)", out, re.M)]


class Imports(unittest.TestCase):
    def test_only_system_dlls(self):
        for name in ("zielweiche.exe", "zielweiche.com"):
            with self.subTest(name):
                dlls = imported_dlls(BUILD_DIR / name)
                self.assertIn("kernel32.dll", dlls, "objdump output not understood")
                self.assertEqual(sorted(set(dlls) - SYSTEM_DLLS), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
