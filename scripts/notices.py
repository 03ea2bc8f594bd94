"""Writes THIRD-PARTY-NOTICES.txt: the licences of the libraries linked
statically into zielweiche.exe and zielweiche.com, each as the Debian package
the build took it from ships it (/usr/share/doc/<package>/copyright), with the
package's version. Plain text with CR LF line ends, for Notepad.
Usage: notices.py <out file>
"""

import os
import subprocess
import sys
from pathlib import Path

# What the executables hold, and the package each part comes from. The GCC
# runtime's copyright file leaves the GPL's text to /usr/share/common-licenses,
# which a Windows machine has not, so it follows at the end.
LIBRARIES = [
    ("nlohmann/json", "reading and writing JSON", "nlohmann-json3-dev"),
    ("toml++", "reading RustDesk's TOML files", "libtomlplusplus-dev"),
    ("MinGW-w64 runtime", "the C runtime's start-up and helpers, winpthreads", "mingw-w64-x86-64-dev"),
    ("GCC runtime libraries", "libstdc++ and libgcc, under the GNU GPL version 3 with the GCC Runtime "
     "Library Exception", "g++-mingw-w64-x86-64-posix"),
]
GPL = Path("/usr/share/common-licenses/GPL-3")

INTRO = """\
Third-party notices
===================

zielweiche.exe and zielweiche.com contain code of the libraries below,
linked into them. Their licences ask for these notices in every copy. Each
section is the copyright file of the Debian package the program was built
with, as Debian ships it.
"""


def version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          capture_output=True, text=True).stdout.strip()


def section(title, text):
    return f"\n\n{title}\n{'-' * len(title)}\n\n{text.rstrip()}\n"


def notices():
    parts = [INTRO, "\n"]
    for name, what, package in LIBRARIES:
        parts.append(f"- {name} ({what}): Debian package {package} {version(package)}\n")
    parts.append(f"- the GNU General Public License, version 3, from {GPL}\n")
    for name, what, package in LIBRARIES:
        copyright = Path("/usr/share/doc") / package / "copyright"
        parts.append(section(f"{name}: {package} {version(package)}", copyright.read_text(encoding="utf-8")))
    parts.append(section("GNU General Public License, version 3", GPL.read_text(encoding="utf-8")))
    return "".join(parts)


def main():
    out = Path(sys.argv[1])
    text = notices().replace("\r\n", "\n").replace("\n", "\r\n")
    tmp = out.with_name(out.name + ".tmp")
    tmp.write_bytes(text.encode("utf-8"))
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
