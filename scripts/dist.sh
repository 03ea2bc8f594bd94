#!/usr/bin/env bash
# Packs the release into the output folder (dist/):
# - zielweiche-<APP_VERSION>-windows-x64.zip with the two stripped
#   executables, README.txt (the user part of README.md as plain text, CR LF),
#   THIRD-PARTY-NOTICES.txt (the licences of the libraries linked into them,
#   made by the build) and SHA256SUMS;
# - zielweiche-<APP_VERSION>-x64.msi, the per-machine Windows Installer package
#   (scripts/msi.py);
# - SHA256SUMS with the checksums of the zip and the MSI;
# - winget/manifests/..., the winget manifest set for the MSI (scripts/winget.py),
#   pointing at RELEASE_URL<msi name> (default: the product's web page +
#   download/).
# Same executables in, same bytes out.
#
# Signing: with SIGN_PFX (a PKCS#12 file) both executables are signed before
# they are packed, and the MSI after it is built, with osslsigncode
# (Authenticode, SHA-256); SIGN_PASSWORD_FILE holds the PFX's password (the
# password is never put on a command line), SIGN_TIMESTAMP_URL an RFC 3161
# time-stamp server. Checksums are made of the signed files. Without SIGN_PFX
# the release is unsigned and its README.txt says so.
# Usage: dist.sh [build folder] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/windows}"
out="${2:-dist}"
version="$(sed -n 's/^set(APP_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "dist: APP_VERSION not found in CMakeLists.txt" >&2; exit 1; }
# The product's page as the build has it (a cache entry), else the default.
app_url="$(sed -n 's/^APP_URL:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$app_url" ] || app_url="$(sed -n 's/^set(APP_URL "\([^"]*\)".*/\1/p' CMakeLists.txt)"
release_url="${RELEASE_URL:-${app_url%/}/download/}"
# Debian's Python: the packaging scripts need its msitools companions
# (olefile, jsonschema, yaml), whatever python3 comes first on PATH.
py=/usr/bin/python3

sign() {
  local args=(sign -pkcs12 "$SIGN_PFX" -h sha256 -n Zielweiche -i "$app_url")
  [ -z "${SIGN_PASSWORD_FILE:-}" ] || args+=(-readpass "$SIGN_PASSWORD_FILE")
  [ -z "${SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$SIGN_TIMESTAMP_URL")
  osslsigncode "${args[@]}" -in "$1" -out "$1.signed" >/dev/null
  mv -f "$1.signed" "$1"
}
if [ -n "${SIGN_PFX:-}" ]; then
  [ -r "$SIGN_PFX" ] || { echo "dist: SIGN_PFX $SIGN_PFX cannot be read" >&2; exit 1; }
  if [ -n "${SIGN_PASSWORD_FILE:-}" ] && [ ! -r "$SIGN_PASSWORD_FILE" ]; then
    echo "dist: SIGN_PASSWORD_FILE $SIGN_PASSWORD_FILE cannot be read" >&2; exit 1
  fi
fi

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for f in zielweiche.exe zielweiche.com; do
  # strip stamps the PE header with the time unless SOURCE_DATE_EPOCH fixes
  # it; 0, as the linker leaves it (--no-insert-timestamp).
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all -o "$stage/$f" "$build/$f"
  [ -z "${SIGN_PFX:-}" ] || sign "$stage/$f"
done
# The user part of the README as plain text with CR LF, and whether this
# release is signed.
python3 scripts/readme_txt.py README.md "$stage/README.txt"
if [ -n "${SIGN_PFX:-}" ]; then
  note="zielweiche.exe, zielweiche.com and the MSI installer of this release are signed (Authenticode, SHA-256). Windows shows the publisher in its prompts; a file whose signature does not verify has been changed."
else
  note="This release is not signed: Windows SmartScreen may warn before zielweiche.exe or the MSI installer first runs. Compare the files with the checksums in SHA256SUMS before you run them."
fi
{ printf '\r\nSignature\r\n---------\r\n\r\n'; fold -s -w 99 <<<"$note" | sed 's/ *$/\r/'; } >> "$stage/README.txt"
[ -f "$build/THIRD-PARTY-NOTICES.txt" ] || { echo "dist: $build/THIRD-PARTY-NOTICES.txt is missing: build first" >&2; exit 1; }
cp "$build/THIRD-PARTY-NOTICES.txt" "$stage/"
(cd "$stage" && sha256sum zielweiche.exe zielweiche.com README.txt THIRD-PARTY-NOTICES.txt > SHA256SUMS)

mkdir -p "$out"
zip="$out/zielweiche-$version-windows-x64.zip"
python3 - "$stage" "$zip" <<'PY'
import os, sys, zipfile
stage, target = sys.argv[1], sys.argv[2]
names = ["zielweiche.exe", "zielweiche.com", "README.txt", "THIRD-PARTY-NOTICES.txt", "SHA256SUMS"]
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

msi="zielweiche-$version-x64.msi"
product_code="$("$py" scripts/msi.py "$stage" "$version" "$out/$msi.tmp" "$app_url")"
[ -z "${SIGN_PFX:-}" ] || sign "$out/$msi.tmp"
mv -f "$out/$msi.tmp" "$out/$msi"

# Beside the packages, their own checksums, for a download to be checked
# before anything in it is unpacked or run.
(cd "$out" && sha256sum "$(basename "$zip")" "$msi" > SHA256SUMS)
rm -rf "$out/winget"
manifests="$("$py" scripts/winget.py write "$out/winget" "$version" "$out/$msi" "$product_code" \
  "$release_url$msi" "$app_url")" || { echo "dist: winget manifests not valid: $manifests" >&2; exit 1; }

echo "$zip"
(cd "$stage" && ls -l zielweiche.exe zielweiche.com README.txt THIRD-PARTY-NOTICES.txt SHA256SUMS | awk '{print "  " $5 "\t" $9}')
echo "$out/$msi  (product code $product_code)"
echo "$manifests"
if [ -n "${SIGN_PFX:-}" ]; then echo "signed with $SIGN_PFX"; else echo "unsigned (no SIGN_PFX)"; fi
