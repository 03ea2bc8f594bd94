# Sourced by the benchmarks that run the Windows build under Wine: the
# folders the e2e helpers (tests/e2e/wine.py) read, the bench's own prefix,
# and the console companion as it ships (stripped) in the bench's folder.
cd "$(dirname "${BASH_SOURCE[1]}")/.."
export ZW_SOURCE_DIR="$(pwd)" ZW_BUILD_DIR="${ZW_BUILD_DIR:-$(pwd)/build/windows}"
export ZW_WINEPREFIX="${ZW_WINEPREFIX:-$(pwd)/build/wine-bench}"

# stripped_companion FOLDER: FOLDER/zielweiche.com, stripped as it ships
# (FOLDER exists).
stripped_companion() {
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all -o "$1/zielweiche.com" \
    "$ZW_BUILD_DIR/zielweiche.com"
}
