#!/usr/bin/env python3
"""Holds the source folders to their layers: includes run downward only."""
import os
import re
import sys

SRC = os.path.join(os.environ.get("ZW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..")), "src")

# What each folder may include besides itself.
ALLOWED = {
    "common": {"texts"},
    "texts": {"common"},
    "platform": {"common", "texts"},
    "env": {"platform", "common", "texts"},
    "config": {"env", "platform", "common", "texts"},
    "check": {"platform", "common", "texts"},
    "runtime": {"env", "platform", "common", "texts"},
    "ops": {"runtime", "config", "check", "env", "platform", "common", "texts"},
    "app": {"ops", "common", "texts"},
    "gui": {"ops", "platform", "common", "texts"},
}
# What the command line needs beside ops/: the process's streams it prints to
# (handed in by the entry point) and, in the program's entry points alone,
# what only main() does: the real machine, the DLL search, the console's
# attach, the companion's start and the window it opens. ops/ works on the
# machine it is handed and never starts the program.
EDGE = {
    "app": {"platform/console.h"},
    "app/entry_posix.cpp": {"platform/machine.h"},
    "app/entry_win.cpp": {"platform/machine.h", "platform/startup.h", "platform/companion.h",
                          "gui/window.h"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([a-z_]+)/[^"]+)"', re.M)

def main():
    wrong = []
    for folder in sorted(os.listdir(SRC)):
        path = os.path.join(SRC, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            wrong.append(f"src/{folder}/: a folder without a layer")
            continue
        for name in sorted(os.listdir(path)):
            with open(os.path.join(path, name), encoding="utf-8") as f:
                edge = EDGE.get(folder, set()) | EDGE.get(f"{folder}/{name}", set())
                for header, used in INCLUDE.findall(f.read()):
                    if used != folder and used not in ALLOWED[folder] and header not in edge:
                        wrong.append(f"src/{folder}/{name} includes {header}")
    for w in wrong:
        print(w)
    return 1 if wrong else 0

if __name__ == "__main__":
    sys.exit(main())
