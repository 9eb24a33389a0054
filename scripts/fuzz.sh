#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   scripts/fuzz.sh [target] [seconds] [libFuzzer flags...]   (default: level_record_fuzz for 180 s)
#   scripts/fuzz.sh --build-only   builds every target and runs none (CI: the
#                                  targets must keep compiling under clang)
# The working corpus lives in build/fuzz/corpus/<target>, seeded from
# tests/fuzz/seeds/<target>; crashes land in build/fuzz/artifacts/. Keep the
# inputs worth keeping in tests/fuzz/regressions, which the unit tests replay.
# Inputs reach FUZZ_MAX_LEN bytes (default 2 MiB: large enough for a level
# holding more objects than a level may have); a single allocation above
# 64 MiB or a process above 2 GiB counts as a crash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = --build-only ]; then
  # Unoptimised, without sanitizers and the game library as one file: the
  # check is that clang compiles and links every target, at the least cost to
  # CI (the one file costs half the processor time of batches of twelve).
  check="$root/build/fuzz-check"
  cmake -S "$root" -B "$check" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DVORRAK_BUILD_TESTS=OFF -DVORRAK_BUILD_ASSETS=OFF -DVORRAK_BUILD_FUZZ=ON -DVORRAK_UNITY_BUILD=ON -DVORRAK_UNITY_BATCH=0
  targets=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
  cmake --build "$check" --target "${targets[@]}" -j "${FUZZ_JOBS:-$(nproc)}"
  exit 0
fi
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
if [ "$target" = level_record_fuzz ]; then
  # A large seed made here rather than kept in the tree: a 300 x 300 level
  # followed by 70,000 item records, past the limit of items on one level.
  big="$build/seeds/$target"
  mkdir -p "$big"
  if [ ! -f "$big/many-items" ]; then
    {
      printf '\x02\x01\x00\x04\x2c\x01\x01\x00\x02\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\x10\x45\x10\x20\x30'
      head -c 19 /dev/zero
      head -c $((300 * 300 * 6)) /dev/zero
      printf '\x00'
      for _ in $(seq 70000); do printf '\x01\x01\x00\x01\x00\x01\x00\x2a\x01\x01\x00\x00\x00\x00\x00\x00'; done
      printf '\x00'
    } > "$big/many-items"
  fi
  seeds+=("$big")
fi
max_len="${FUZZ_MAX_LEN:-2097152}"
cd "$build"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
  "./tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb=64 \
  -artifact_prefix="$build/artifacts/" "${@:3}" "$build/corpus/$target" "${seeds[@]}"
