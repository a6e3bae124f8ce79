#!/usr/bin/env bash
# Builds the engine, its tests and tools with clang against LLVM's libc++ (clang-libcxx preset,
# build-clang-libcxx/, -Wall -Wextra; the nearest check here for Apple's toolchain), then runs
# the whole Release suite on that build. No sanitizer pass: tools/test.sh runs that with g++.
#   usage: bash tools/clang-ci.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
started=$(date +%s)

bash tools/install-deps.sh clang
cmake --preset clang-libcxx >/dev/null
cmake --build --preset clang-libcxx -j 2
ctest --preset clang-libcxx -j 2
echo "clang CI took $(( $(date +%s) - started )) s"
