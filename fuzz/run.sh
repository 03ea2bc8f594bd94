#!/usr/bin/env bash
# Builds the rewrite fuzzer with clang (libFuzzer, ASan, UBSan) in build/fuzz
# and runs it for a bounded time: FUZZ_SECONDS (default 60). Findings are
# written to build/fuzz/ as crash-* files; the run fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/fuzz
seconds="${FUZZ_SECONDS:-60}"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DZW_TESTS=OFF -DZW_NATIVE_OPTIMIZE=-O1 >/dev/null
fi
cmake --build "$dir" --target zw_core >/dev/null
clang++ -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -Isrc -I"$dir/third_party/include" \
  fuzz/rewrite_fuzz.cpp "$dir/libzw_core.a" -lcrypto -o "$dir/rewrite_fuzz"
mkdir -p "$dir/corpus"
"$dir/rewrite_fuzz" -max_total_time="$seconds" -print_final_stats=1 -dict=fuzz/toml.dict \
  -artifact_prefix="$dir/" "$dir/corpus" fuzz/corpus
