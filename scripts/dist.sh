#!/usr/bin/env bash
# Packs the release: dist/zielweiche-<APP_VERSION>-windows-x64.zip with the two
# stripped executables, README.txt (the user part of README.md as plain text,
# CR LF) and SHA256SUMS, and dist/SHA256SUMS with the zip's own checksum.
# Same executables in, same zip bytes out.
# Usage: dist.sh [build folder] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/windows}"
out="${2:-dist}"
version="$(sed -n 's/^set(APP_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "dist: APP_VERSION not found in CMakeLists.txt" >&2; exit 1; }

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for f in zielweiche.exe zielweiche.com; do
  # strip stamps the PE header with the time unless SOURCE_DATE_EPOCH fixes
  # it; 0, as the linker leaves it (--no-insert-timestamp).
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all -o "$stage/$f" "$build/$f"
done
# The user part of the README as plain text with CR LF.
python3 scripts/readme_txt.py README.md "$stage/README.txt"
(cd "$stage" && sha256sum zielweiche.exe zielweiche.com README.txt > SHA256SUMS)

mkdir -p "$out"
zip="$out/zielweiche-$version-windows-x64.zip"
python3 - "$stage" "$zip" <<'PY'
import os, sys, zipfile
stage, target = sys.argv[1], sys.argv[2]
names = ["zielweiche.exe", "zielweiche.com", "README.txt", "SHA256SUMS"]
tmp = target + ".tmp"
with zipfile.ZipFile(tmp, "w") as z:
    for n in names:
        info = zipfile.ZipInfo(n, date_time=(2026, 7, 7, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0          # MS-DOS: no Unix owner or mode bits
        info.external_attr = 0x20       # archive
        with open(os.path.join(stage, n), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(tmp, target)
PY
# Beside the zip, its own checksum, for a download to be checked before
# anything in it is unpacked or run.
(cd "$out" && sha256sum "$(basename "$zip")" > SHA256SUMS)
echo "$zip"
(cd "$stage" && ls -l zielweiche.exe zielweiche.com README.txt SHA256SUMS | awk '{print "  " $5 "\t" $9}')
