#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   scripts/fuzz.sh [target] [seconds] [libFuzzer flags...]   (default: level_record_fuzz for 180 s)
# The working corpus lives in build/fuzz/corpus/<target>, seeded from
# tests/fuzz/seeds/<target>; crashes land in build/fuzz/artifacts/. Keep the
# inputs worth keeping in tests/fuzz/regressions, which the unit tests replay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-level_record_fuzz}"
seconds="${2:-180}"
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DVORRAK_SANITIZE=ON -DVORRAK_BUILD_TESTS=OFF -DVORRAK_BUILD_ASSETS=OFF -DVORRAK_BUILD_FUZZ=ON
cmake --build "$build" --target "$target" -j 3
mkdir -p "$build/corpus/$target" "$build/artifacts"
seeds=()
[ -d "$root/tests/fuzz/seeds/$target" ] && seeds+=("$root/tests/fuzz/seeds/$target")
seeds+=("$root/tests/fuzz/regressions")
cd "$build"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
  "./tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" "${@:3}" "$build/corpus/$target" "${seeds[@]}"
