#!/usr/bin/env bash
# The browser build's tests: installs Emscripten and a headless chromium where missing, builds
# the WebAssembly modules (build-wasm/) and the native programs (build/) as needed, then checks
# that the WebAssembly benchmark signature equals the native one.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

bash tools/install-web-deps.sh
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-wasm -j "$jobs"
ctest --test-dir build-wasm/web --output-on-failure
