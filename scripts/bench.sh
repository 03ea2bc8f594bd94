#!/usr/bin/env bash
# Runs every benchmark script in bench/ and prints its figures next to the
# targets. Benchmarks print; they never fail a build on timing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh windows >/dev/null
export ZW_WINEPREFIX="$(pwd)/build/wine-bench"
scripts/wine-prefix.sh "$ZW_WINEPREFIX"
trap 'WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
for b in bench/*_bench.sh; do
  echo "== $(basename "$b" .sh)"
  bash "$b"
done
