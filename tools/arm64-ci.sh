#!/usr/bin/env bash
# Builds the ARM64 programs and tests them under qemu-aarch64:
#   1. installs what is missing: CMake, g++, Python, the AArch64 cross compiler, GoogleTest's
#      sources, qemu-user;
#   2. cross-compiles (arm64 preset, build-arm64/, static) pbrain-Vireo, pbrain-Vireo15, both
#      benchmarks and the position model's tests;
#   3. under qemu-aarch64, each program started as `qemu-aarch64 /abs/program` (no binfmt
#      registration needed): the lane tests, the benchmark signature of both builds, the
#      fixture tests at depth 50 and the protocol suite against both programs.
#   usage: bash tools/arm64-ci.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
started=$(date +%s)

bash tools/install-deps.sh arm64
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j 2
ctest --preset arm64 -j 2
echo "arm64 CI took $(( $(date +%s) - started )) s"
