#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite headless; then builds the fuzz targets with clang.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
# The fuzz targets must keep compiling under clang (the test build above
# compiles them with g++ and replays the kept inputs through them). That build
# runs beside the tests at the lowest priority: it takes only the cores the
# tests leave idle (the session tests mostly wait on the real program), so it
# barely slows them and does not wait for them.
mkdir -p build
fuzz_log="$root/build/fuzz-check.log"
nice -n 19 bash "$root/scripts/fuzz.sh" --build-only >"$fuzz_log" 2>&1 &
fuzz=$!
tests=0
ctest --preset ci -j "$(nproc)" || tests=$?
fuzz_status=0
wait "$fuzz" || fuzz_status=$?
if ((fuzz_status)); then
  tail -n 60 "$fuzz_log"
  echo "The clang build of the fuzz targets failed (whole log: $fuzz_log)" >&2
fi
exit $((tests ? tests : fuzz_status))
