#!/usr/bin/env python3
"""zielweiche.exe without arguments opens the main window and, once the window
is closed, ends with status 0 (under Wine, inside the test run's Xvfb)."""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

build = pathlib.Path(os.environ["ZW_BUILD_DIR"])
source = pathlib.Path(os.environ["ZW_SOURCE_DIR"])
wine = str(source / "scripts" / "wine-run.sh")


def main() -> int:
    # Files, not pipes: every process Wine starts inherits its stderr and
    # could hold a pipe open.
    out_file, err_file = tempfile.TemporaryFile(), tempfile.TemporaryFile()
    window = subprocess.Popen([wine, str(build / "zielweiche.exe")], stdin=subprocess.DEVNULL,
                              stdout=out_file, stderr=err_file)
    # taskkill without /F asks the program's windows to close (WM_CLOSE), as
    # the close box does; before the window exists it has nothing to close.
    deadline = time.monotonic() + 90
    while window.poll() is None and time.monotonic() < deadline:
        subprocess.run([wine, "taskkill", "/IM", "zielweiche.exe"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window.wait(timeout=1)
        except subprocess.TimeoutExpired:
            pass
    if window.poll() is None:
        window.kill()
        print("the window did not close", file=sys.stderr)
        return 1
    out_file.seek(0)
    err_file.seek(0)
    out, err = out_file.read(), err_file.read()
    status = window.returncode & 0xFF
    if status != 0 or out or err:
        print(f"status {status}, output {out!r}, errors {err!r}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
