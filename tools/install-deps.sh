#!/usr/bin/env bash
# Installs the Debian packages that a task needs and the machine lacks; installs nothing and
# asks nothing when all are there.
#   usage: bash tools/install-deps.sh [TASK...]      (default: test)
#     play     build the two programs and play them: g++, CMake, Python
#     test     the whole test suite: play's and GoogleTest
#     package  the release packages: play's, the mingw-w64 and AArch64 cross compilers with
#              GoogleTest's sources (the arm64 build configures its tests), and qemu-user
#              to run the ARM64 programs
#     windows  the Windows programs under Wine: play's, the mingw-w64 cross compiler and Wine
#     arm64    the ARM64 build and its tests under emulation: play's, the AArch64 cross
#              compiler, GoogleTest's sources and qemu-user
#     clang    the build with clang against libc++ and its tests: play's, clang, libc++ and
#              GoogleTest's sources
#     web      the browser build and its tests: Emscripten with the acorn parser its
#              JavaScript optimiser needs, GoogleTest's sources (built for WebAssembly), a
#              headless chromium with its driver, and the Python bindings that drive it
#     fuzz     the fuzz targets of the command loop: CMake, clang and its sanitizer and
#              libFuzzer runtimes
set -euo pipefail
need=()
want() {
  local pkg
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
}
[ $# -gt 0 ] || set -- test
for task in "$@"; do
  case $task in
    play) want cmake g++ python3 ;;
    test) want cmake g++ python3 googletest libgtest-dev ;;
    package) want cmake g++ python3 g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu googletest qemu-user ;;
    windows) want cmake g++ python3 g++-mingw-w64-x86-64-posix wine64 wine ;;
    arm64) want cmake g++ python3 g++-aarch64-linux-gnu googletest qemu-user ;;
    clang) want cmake g++ python3 clang libc++-dev libc++abi-dev googletest ;;
    web) want cmake g++ python3 emscripten node-acorn googletest chromium chromium-driver python3-selenium ;;
    fuzz) want cmake g++ clang libclang-rt-dev ;;
    *) echo "install-deps.sh: unknown task '$task' (play, test, package, windows, arm64, clang, web, fuzz)" >&2; exit 2 ;;
  esac
done
[ ${#need[@]} -gt 0 ] || exit 0
# One name may come from two tasks.
mapfile -t need < <(printf '%s\n' "${need[@]}" | sort -u)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "installing: ${need[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
