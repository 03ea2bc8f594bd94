"""Builds the Windows Installer package from the release's staged files.

wixl (msitools) builds it from packaging/zielweiche.wxs; msibuild then adds
what wixl cannot express: the folder on the system PATH (Environment table,
removed again on uninstall), a shortcut that starts the program itself rather
than an advertised one, the event source's registry rows as the event log
reads them, and the files' versions. Last, the summary stream gets
a package code derived from the payload and fixed dates, so the same files
give the same bytes.
Usage: msi.py <folder with zielweiche.exe, zielweiche.com, README.txt, THIRD-PARTY-NOTICES.txt>
       <version> <out.msi> [web page]
Prints the product code.
"""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid
from pathlib import Path

import olefile

ROOT = Path(__file__).resolve().parents[1]
# Never changes: Windows Installer finds the older versions by it.
UPGRADE_CODE = uuid.UUID("c66c3a8e-3ea9-4b66-adcf-9d2f60b66ff4")
# The release date the zip's entries carry too.
STAMP = 1783382400  # 2026-07-07 00:00:00 UTC
# Where the Application log finds the source "Zielweiche" (docs/events.md).
EVENT_SOURCE_KEY = r"SYSTEM\CurrentControlSet\Services\EventLog\Application\Zielweiche"
PAYLOAD = ["zielweiche.exe", "zielweiche.com", "README.txt", "THIRD-PARTY-NOTICES.txt"]


def guid(u):
    return "{" + str(u).upper() + "}"


def product_code(version):
    """One product per version, the same wherever it is built."""
    return uuid.uuid5(UPGRADE_CODE, "ProductCode " + version)


def msi_version(version):
    """Windows Installer compares three fields of at most 255.255.65535, so the
    date version YYYY.MM.DD.N becomes (YYYY-2000).MM.(DD*1000+N)."""
    parts = [int(p) for p in version.split(".")]
    if len(parts) == 4 and parts[0] >= 2000:
        year, month, day, n = parts
        fields = [year - 2000, month, day * 1000 + n]
    else:
        fields = (parts + [0, 0])[:3]
    if not (fields[0] <= 255 and fields[1] <= 255 and fields[2] <= 65535):
        raise SystemExit(f"msi: version {version} does not fit a Windows Installer version")
    return ".".join(map(str, fields))


def file_version(version):
    return ".".join(str(int(p)) for p in version.split("."))


def filetime(unix):
    return (unix + 11644473600) * 10_000_000


def patch_summary(msi, package_code):
    """Sets the revision number (the package code) and the dates of the summary
    stream in place: wixl takes a random code and the current time."""
    ole = olefile.OleFileIO(str(msi), write_mode=True)
    name = "\x05SummaryInformation"
    data = bytearray(ole.openstream(name).read())
    section = struct.unpack_from("<I", data, 44)[0]
    count = struct.unpack_from("<I", data, section + 4)[0]
    seen = set()
    for i in range(count):
        pid, off = struct.unpack_from("<II", data, section + 8 + 8 * i)
        at = section + off
        vt = struct.unpack_from("<I", data, at)[0]
        if pid == 9 and vt == 30:  # revision number, a string
            text = guid(package_code).encode("ascii") + b"\0"
            if struct.unpack_from("<I", data, at + 4)[0] != len(text):
                raise SystemExit("msi: unexpected revision number in the summary stream")
            data[at + 8:at + 8 + len(text)] = text
            seen.add(pid)
        elif pid in (12, 13) and vt == 64:  # created, last saved
            struct.pack_into("<Q", data, at + 4, filetime(STAMP))
            seen.add(pid)
    if seen != {9, 12, 13}:
        raise SystemExit(f"msi: summary stream lacks {sorted({9, 12, 13} - seen)}")
    ole.write_stream(name, bytes(data))
    ole.close()


def main():
    stage, version, out = Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3])
    url = sys.argv[4] if len(sys.argv) > 4 else "https://zielweiche.example.org/"
    code = product_code(version)
    digest = hashlib.sha256(version.encode())
    for n in PAYLOAD:
        digest.update(n.encode() + b"\0" + (stage / n).read_bytes())
    package_code = uuid.uuid5(UPGRADE_CODE, "PackageCode " + digest.hexdigest())
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # The cabinet records each file's modification time.
        for n in PAYLOAD:
            shutil.copyfile(stage / n, tmp / n)
            os.utime(tmp / n, (STAMP, STAMP))
        shutil.copyfile(ROOT / "res" / "zielweiche.ico", tmp / "zielweiche.ico")
        built = tmp / "out.msi"
        defines = {"Version": version, "MsiVersion": msi_version(version),
                   "ProductCode": str(code).upper(), "UpgradeCode": str(UPGRADE_CODE).upper(),
                   "Url": url}
        args = ["wixl", "-a", "x64", "-o", str(built)]
        for k, v in defines.items():
            args += ["-D", f"{k}={v}"]
        # wixl finds the files in its working folder.
        subprocess.run(args + [str(ROOT / "packaging" / "zielweiche.wxs")], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
        fv = file_version(version)
        queries = [
            # PATH gets the folder appended on install and loses it on uninstall
            # (= set, - remove with the product, * system variable).
            "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, "
            "`Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, "
            "`Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)",
            "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) "
            "VALUES ('Path', '=-*PATH', '[~];[INSTALLDIR]', 'Console')",
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) "
            "VALUES ('RemoveEnvironmentStrings', 3300)",
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) "
            "VALUES ('WriteEnvironmentStrings', 5200)",
            # A plain shortcut to the program: an advertised one would start
            # Windows Installer's repair check on every click.
            "UPDATE `Shortcut` SET `Target` = '[#zielweiche.exe]', `Icon_` = '', "
            "`IconIndex` = 0 WHERE `Shortcut` = 'StartMenu'",
            # The event source's message file as REG_EXPAND_SZ (#%), as the
            # event log reads it, and its key created with the program and
            # removed with it, values and all (*). wixl ends the key with a
            # backslash.
            f"UPDATE `Registry` SET `Key` = '{EVENT_SOURCE_KEY}', `Value` = '#%[#zielweiche.exe]' "
            "WHERE `Name` = 'EventMessageFile'",
            f"UPDATE `Registry` SET `Key` = '{EVENT_SOURCE_KEY}' WHERE `Name` = 'TypesSupported'",
            "INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) "
            f"VALUES ('EventSource', 2, '{EVENT_SOURCE_KEY}', '*', 'Window')",
            f"UPDATE `File` SET `Version` = '{fv}' WHERE `File` = 'zielweiche.exe'",
            f"UPDATE `File` SET `Version` = '{fv}' WHERE `File` = 'zielweiche.com'",
        ]
        args = ["msibuild", str(built)]
        for q in queries:
            args += ["-q", q]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        patch_summary(built, package_code)
        out.parent.mkdir(parents=True, exist_ok=True)
        shutil.move(built, out)
    print(guid(code))


if __name__ == "__main__":
    main()
