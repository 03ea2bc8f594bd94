#!/usr/bin/env bash
# Runs every benchmark script in bench/ and prints its figures next to the
# targets. Benchmarks print; they never fail on timing. A script that breaks
# is named at the end, and the status is then 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh windows >/dev/null
export ZW_WINEPREFIX="$(pwd)/build/wine-bench"
scripts/wine-prefix.sh "$ZW_WINEPREFIX"
trap 'WINEPREFIX="$ZW_WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
broken=()
for b in bench/*_bench.sh; do
  echo "== $(basename "$b" .sh)"
  bash "$b" || broken+=("$b")
done
if [ ${#broken[@]} -gt 0 ]; then
  echo "bench: these did not run through: ${broken[*]}" >&2
  exit 1
fi
