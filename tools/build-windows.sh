#!/usr/bin/env bash
# Cross-compiles the two Windows programs, pbrain-Vireo.exe (freestyle, 20 x 20) and
# pbrain-Vireo15.exe (standard, 15 x 15), with mingw-w64: Release, statically linked. Then
# checks that they import only Windows' own DLLs.
#   usage: bash tools/build-windows.sh [BUILD_DIR]      (default: build-windows)
# Needs the Debian package g++-mingw-w64-x86-64-posix (tools/install-deps.sh package installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")

# The windows preset: the toolchain file, Release, neither tests nor tools (they are not part
# of a tournament submission, and some tools need libraries that exist only for the host).
cmake -S "$root" --preset windows -B "$build" >/dev/null
cmake --build "$build" -j 2 --target pbrain-Vireo pbrain-Vireo15

stack=$(sed -n 's/^set(VIREO_WINDOWS_STACK_BYTES \([0-9]*\))$/\1/p' "$root/cmake/windows-stack.cmake")
bash "$root/tests/windows/check-imports.sh" "$stack" "$build/pbrain-Vireo.exe" "$build/pbrain-Vireo15.exe"
for exe in pbrain-Vireo.exe pbrain-Vireo15.exe; do
  echo "$build/$exe: $(stat -c %s "$build/$exe") bytes"
done
