#!/usr/bin/env bash
# Throughput of the two rewrites (native build without sanitizers): a 10 MB
# configuration in well under a second, and the time per MB at 10 MB within
# 1.5x of that at 100 KB (linear, no quadratic copying).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/bench
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZW_SANITIZE=OFF -DZW_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target rewrite_bench >/dev/null
"$dir/rewrite_bench"
