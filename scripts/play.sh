#!/usr/bin/env bash
# Builds the game and its asset folder, then starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
cmake --preset release
cmake --build --preset release -j "$(nproc)"
cd build/release/game
exec ./vorrak
