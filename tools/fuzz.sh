#!/usr/bin/env bash
# Builds the libFuzzer targets of the command loop (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, build-fuzz/) and runs each build's target for a bounded time,
# starting from the seed sessions in tests/fuzz/corpus_<size>/. The inputs a run adds to its
# corpus go to a scratch folder; a crash, a leak or an input that runs for over a minute
# stops the script with the input saved as build-fuzz/fuzz-<size>-crash-* (or -leak-,
# -timeout-), to be added to the seed folder once its fault is fixed.
#   usage: bash tools/fuzz.sh [SECONDS]      (default: 60 per build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/install-deps.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target command_loop_fuzz_20 command_loop_fuzz_15
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in 20 15; do
  mkdir -p "$scratch/$size"
  # START writes its 256 MiB table through once: room for it and the sanitizers' memory.
  build-fuzz/tests/fuzz/command_loop_fuzz_$size -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=60 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/fuzz-$size-" "$scratch/$size" "tests/fuzz/corpus_$size"
done
