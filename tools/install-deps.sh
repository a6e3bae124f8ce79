#!/usr/bin/env bash
# Installs the Debian packages that a task needs and the machine lacks; installs nothing and
# asks nothing when all are there.
#   usage: bash tools/install-deps.sh [TASK...]      (default: test)
#     play     build the two programs and play them: g++, CMake, Python
#     test     the whole test suite: play's, GoogleTest and Google Benchmark
#     package  the release packages: play's and the mingw-w64 cross compiler
#     windows  the Windows programs under Wine: package's and Wine
#     web      the browser build and its tests: Emscripten with the acorn parser its
#              JavaScript optimiser needs, a headless chromium with its driver, and the
#              Python bindings that drive it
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
    package) want cmake g++ python3 g++-mingw-w64-x86-64-posix ;;
    windows) want cmake g++ python3 g++-mingw-w64-x86-64-posix wine64 wine ;;
    web) want cmake g++ python3 emscripten node-acorn chromium chromium-driver python3-selenium ;;
    *) echo "install-deps.sh: unknown task '$task' (play, test, package, windows, web)" >&2; exit 2 ;;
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
