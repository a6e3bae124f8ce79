#!/usr/bin/env bash
# Cross-compiles the two Windows programs, pbrain-Vireo.exe (freestyle, 20 x 20) and
# pbrain-Vireo15.exe (standard, 15 x 15), with mingw-w64: Release, statically linked. Then
# checks that they import only Windows' own DLLs.
#   usage: bash tools/build-windows.sh [BUILD_DIR]      (default: build-windows)
# Needs the Debian package g++-mingw-w64-x86-64-posix (tools/windows-ci.sh installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")

# Neither the tests nor the tools are part of a tournament submission, and some tools need
# libraries that exist only for the host.
cmake -S "$root" -B "$build" --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVIREO_TESTS=OFF -DVIREO_TOOLS=OFF >/dev/null
cmake --build "$build" -j 2 --target pbrain-Vireo pbrain-Vireo15

stack=$(sed -n 's/^set(VIREO_WINDOWS_STACK_BYTES \([0-9]*\))$/\1/p' "$root/cmake/windows-stack.cmake")
bash "$root/tests/windows/check-imports.sh" "$stack" "$build/pbrain-Vireo.exe" "$build/pbrain-Vireo15.exe"
for exe in pbrain-Vireo.exe pbrain-Vireo15.exe; do
  echo "$build/$exe: $(stat -c %s "$build/$exe") bytes"
done
