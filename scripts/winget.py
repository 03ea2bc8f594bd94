"""The winget manifest set for the release's MSI: a version, an installer and
a default-locale manifest, laid out as in the winget-pkgs repository, and
checked against winget's published schemas (packaging/winget-schemas).

Usage:
  winget.py write <out folder> <version> <msi> <product code> <installer url> <web page>
  winget.py check <folder>     checks every manifest below the folder
Prints the folder of the written manifests, or each fault found (status 1).
"""

import hashlib
import json
import sys
from pathlib import Path

import jsonschema
import yaml

import msi

ROOT = Path(__file__).resolve().parents[1]
MANIFEST_VERSION = "1.6.0"
SCHEMAS = ROOT / "packaging" / "winget-schemas" / MANIFEST_VERSION
PUBLISHER = "Ulmbrecht"
NAME = "Zielweiche"
IDENTIFIER = f"{PUBLISHER}.{NAME}"
LOCALE = "en-US"


def scalar(value):
    """Single-quoted YAML: braces, colons and version numbers stay text."""
    if isinstance(value, bool):
        return "true" if value else "false"
    return "'" + str(value).replace("'", "''") + "'"


def dump(value, indent=0):
    pad = " " * indent
    lines = []
    if isinstance(value, dict):
        for k, v in value.items():
            if isinstance(v, (dict, list)):
                lines.append(f"{pad}{k}:")
                lines += dump(v, indent + (2 if isinstance(v, dict) else 0))
            else:
                lines.append(f"{pad}{k}: {scalar(v)}")
    else:
        for item in value:
            if isinstance(item, dict):
                inner = dump(item, indent + 2)
                inner[0] = pad + "- " + inner[0][indent + 2:]
                lines += inner
            else:
                lines.append(f"{pad}- {scalar(item)}")
    return lines


def manifest_text(kind, body):
    head = [f"# Created by scripts/winget.py for {NAME} {body['PackageVersion']}.",
            f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind.lower()}"
            f".{MANIFEST_VERSION}.schema.json", ""]
    body = dict(body, ManifestType=kind, ManifestVersion=MANIFEST_VERSION)
    return "\n".join(head + dump(body)) + "\n"


def write(out, version, msi_path, product_code, url, home):
    digest = hashlib.sha256(Path(msi_path).read_bytes()).hexdigest().upper()
    upgrade_code = msi.guid(msi.UPGRADE_CODE)
    ident = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    manifests = {
        f"{IDENTIFIER}.yaml": ("version", dict(ident, DefaultLocale=LOCALE)),
        f"{IDENTIFIER}.installer.yaml": ("installer", dict(
            ident,
            MinimumOSVersion="10.0.0.0",
            InstallerType="msi",
            Scope="machine",
            InstallModes=["interactive", "silent", "silentWithProgress"],
            UpgradeBehavior="install",
            Commands=["zielweiche"],
            Installers=[{
                "Architecture": "x64",
                "InstallerUrl": url,
                "InstallerSha256": digest,
                "ProductCode": product_code,
                # Apps & features shows the installer's three-field version.
                "AppsAndFeaturesEntries": [{
                    "DisplayName": NAME,
                    "Publisher": PUBLISHER,
                    "DisplayVersion": msi.msi_version(version),
                    "ProductCode": product_code,
                    "UpgradeCode": upgrade_code,
                }],
            }])),
        f"{IDENTIFIER}.locale.{LOCALE}.yaml": ("defaultLocale", dict(
            ident,
            PackageLocale=LOCALE,
            Publisher=PUBLISHER,
            PublisherUrl=home,
            PackageName=NAME,
            PackageUrl=home,
            License="Proprietary",
            ShortDescription="Switches RustDesk between RustDesk's public servers and your own "
                             "servers, from a window or from a script.",
            Moniker="zielweiche",
            Tags=["rustdesk", "remote-desktop"])),
    }
    folder = Path(out) / "manifests" / PUBLISHER[0].lower() / PUBLISHER / NAME / version
    folder.mkdir(parents=True, exist_ok=True)
    for name, (kind, body) in manifests.items():
        (folder / name).write_text(manifest_text(kind, body), encoding="utf-8", newline="\n")
    return folder


def faults(folder):
    """Every fault of the manifest sets below folder, as lines; none when valid."""
    schemas = {kind: json.loads((SCHEMAS / f"manifest.{kind}.{MANIFEST_VERSION}.json")
                                .read_text(encoding="utf-8"))
               for kind in ("version", "installer", "defaultLocale")}
    found = []
    sets = {}
    files = sorted(Path(folder).rglob("*.yaml"))
    if not files:
        return [f"{folder}: no manifests"]
    for path in files:
        data = yaml.safe_load(path.read_text(encoding="utf-8"))
        kind = data.get("ManifestType") if isinstance(data, dict) else None
        if kind not in schemas:
            found.append(f"{path.name}: unknown ManifestType {kind!r}")
            continue
        validator = jsonschema.Draft7Validator(schemas[kind],
                                               format_checker=jsonschema.FormatChecker())
        for e in sorted(validator.iter_errors(data), key=str):
            where = "/".join(map(str, e.absolute_path)) or "(top)"
            found.append(f"{path.name}: {where}: {e.message}")
        ident = (data.get("PackageIdentifier"), data.get("PackageVersion"))
        sets.setdefault(path.parent, {})[kind] = (path.name, ident)
        # winget names the files after the identifier and the locale.
        expected = {"version": f"{ident[0]}.yaml", "installer": f"{ident[0]}.installer.yaml",
                    "defaultLocale": f"{ident[0]}.locale.{data.get('PackageLocale')}.yaml"}[kind]
        if path.name != expected:
            found.append(f"{path.name}: should be named {expected}")
        if path.parent.name != str(ident[1]):
            found.append(f"{path.name}: lies in {path.parent.name}, not in its version's folder")
    for parent, kinds in sets.items():
        if set(kinds) != set(schemas):
            found.append(f"{parent}: lacks {sorted(set(schemas) - set(kinds))}")
        if len({ident for _, ident in kinds.values()}) > 1:
            found.append(f"{parent}: the manifests name different packages or versions")
    return found


def main():
    if len(sys.argv) == 8 and sys.argv[1] == "write":
        folder = write(*sys.argv[2:])
        problems = faults(folder)
        print(folder if not problems else "\n".join(problems))
        return 1 if problems else 0
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        problems = faults(sys.argv[2])
        print("\n".join(problems) if problems else "valid")
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
