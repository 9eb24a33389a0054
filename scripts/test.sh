#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite headless; beside it, builds the fuzz targets with
# clang and checks that every file compiles on its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
# The fuzz targets must keep compiling under clang (the test build compiles
# them with g++ and replays the kept inputs through them). That build runs
# from the start at the lowest priority: it takes only what the main build and
# the tests leave idle (a step that waits on one file, the links, the session
# tests waiting on the real program), so it barely slows them and does not
# wait for them. It gets a process group of its own (job control, only for
# starting it) so that a failed main build can stop all of it; it stays in
# this session, where its priority counts against the other builds.
mkdir -p build
fuzz_log="$root/build/fuzz-check.log"
set -m
nice -n 19 bash "$root/scripts/fuzz.sh" --build-only >"$fuzz_log" 2>&1 &
fuzz=$!
# The build compiles a batch of files at a time, which hides an include a file
# lacks: each file is also parsed alone, at the same low priority.
alone_log="$root/build/compile-alone.log"
nice -n 19 bash "$root/scripts/compile_alone.sh" >"$alone_log" 2>&1 &
alone=$!
set +m
trap 'kill -- "-$fuzz" 2>/dev/null || true; kill -- "-$alone" 2>/dev/null || true' EXIT
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
# Two tests more than cores: the session tests and the screens' wait on a
# real window, a real clock or another thread for much of their time, and on
# two cores two such waits at once would leave the processors idle.
tests=0
ctest --preset ci -j "$(($(nproc) + 2))" || tests=$?
fuzz_status=0
wait "$fuzz" || fuzz_status=$?
alone_status=0
wait "$alone" || alone_status=$?
trap - EXIT
if ((fuzz_status)); then
  tail -n 60 "$fuzz_log"
  echo "The clang build of the fuzz targets failed (whole log: $fuzz_log)" >&2
fi
if ((alone_status)); then
  tail -n 60 "$alone_log"
  grep '^Does not compile on its own' "$alone_log" >&2 || true
  echo "A file does not compile on its own (whole log: $alone_log)" >&2
fi
exit $((tests ? tests : fuzz_status ? fuzz_status : alone_status))
