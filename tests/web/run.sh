#!/usr/bin/env bash
# The browser build's tests: installs Emscripten and a headless chromium where missing, builds
# the WebAssembly modules and the page (build-wasm/) and the native programs (build/) as needed,
# then checks that the WebAssembly benchmark signature equals the native one, that the engine in
# the browser answers as the native programs do, the page's readers of outside text (fuzzed under
# node) and the page in headless chromium; last, it prints the speed, timing and size figures of
# the browser build.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

bash tools/install-deps.sh web
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs"
ctest --preset wasm
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target pbrain-Vireo pbrain-Vireo15 vireo-bench_20 vireo-bench_15

# The page's readers of link codes and records, fuzzed under node.
node tests/web/fuzz_readers.mjs

# Selenium is Debian's, seen by the system's python3.
/usr/bin/python3 tests/web/same_engine.py build
/usr/bin/python3 tests/web/test_page.py
/usr/bin/python3 tests/web/test_study.py
/usr/bin/python3 tests/web/test_engine.py
# The same served as a plain static host serves it, without cross-origin isolation: Stop then
# restarts the engine.
VIREO_ISOLATION=off /usr/bin/python3 tests/web/test_engine.py
/usr/bin/python3 tests/web/figures.py build
