#!/usr/bin/env bash
# First run: installs what the build lacks, builds the two programs (no tests, no tools) and
# starts a game against Vireo in this terminal. Options go to tools/vireo-play; the game is
# saved in the current folder.
#   usage: bash tools/play.sh [vireo-play options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  bash tools/install-deps.sh play
  cmake --preset programs >/dev/null
  cmake --build --preset programs -j "$(nproc 2>/dev/null || echo 2)"
)
exec python3 "$root/tools/vireo-play" "$@"
