#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite headless; then builds the fuzz targets with clang.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
# The fuzz targets must keep compiling under clang (the test build above
# compiles them with g++ and replays the kept inputs through them).
bash "$root/scripts/fuzz.sh" --build-only
