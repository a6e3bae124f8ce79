#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and tests them under Wine:
#   1. installs what is missing: CMake, g++, Python, the mingw-w64 cross compiler, Wine;
#   2. cross-compiles pbrain-Vireo.exe and pbrain-Vireo15.exe (build-windows/) and checks
#      their imports, and builds the Linux programs (build/, programs preset) to play against;
#   3. under Wine: the stack wrapper, the Windows path rule, line ends, flushing and BENCH,
#      the protocol suite, one complete game per program against the Linux program, and a
#      long forced line; the same forced line also runs through the Linux programs;
#   4. the release packages (tools/package.sh into dist/), unpacked and run, the Windows
#      programs under the same Wine, the ARM64 ones under qemu-aarch64.
# Ends with "windows: N passed, N failed"; exit status 1 when a step failed.
#   usage: bash tools/windows-ci.sh
# Environment: VIREO_WINEPREFIX (default ~/.wine-vireo) keeps Wine's prefix between runs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
win_build=$root/build-windows
host_build=$root/build
probe_dir=$root/build-windows/probe
started=$(date +%s)

export DEBIAN_FRONTEND=noninteractive
export WINEDEBUG=-all                  # no fixme/err chatter on the programs' stderr
export WINEPREFIX=${VIREO_WINEPREFIX:-$HOME/.wine-vireo}
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts

passed=0
failed=0
failures=()

# step NAME TIMEOUT_SECONDS COMMAND...: runs one check, counts it, and goes on after a failure.
step() {
  local name=$1 limit=$2
  shift 2
  local begin=$(date +%s)
  echo "=== $name"
  # A fresh bash runs the command, so that the shell functions below (exported) can be timed.
  if timeout --kill-after=10 "$limit" bash -c '"$@"' step "$@"; then
    passed=$((passed + 1))
    echo "--- ok: $name ($(( $(date +%s) - begin )) s)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "--- FAILED: $name ($(( $(date +%s) - begin )) s)"
  fi
}

finish() {
  echo
  for name in "${failures[@]}"; do echo "failed: $name"; done
  echo "windows CI took $(( $(date +%s) - started )) s"
  echo "windows: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# host_build is the programs preset's folder.
build_host() {
  cmake --preset programs >/dev/null && cmake --build --preset programs -j 2
}

# The stack wrapper on its own, for both platforms. The Windows probe is linked without the
# --stack reserve of the programs, so only the wrapper can give it the stack it uses.
build_probes() {
  mkdir -p "$probe_dir" &&
    g++ -std=c++20 -O2 -Wall -Wextra -I"$root" -pthread "$root/tests/windows/stack_probe.cpp" \
      "$root/app/stack.cpp" -o "$probe_dir/stack_probe" &&
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static -I"$root" \
      "$root/tests/windows/stack_probe.cpp" "$root/app/stack.cpp" -o "$probe_dir/stack_probe.exe"
}

# One Wine prefix, made once; a persistent wineserver with its services started up front, so
# that the programs start quickly and no service inherits a test's pipes.
start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || return 1
  fi
  # A server left from wineboot would keep the new one from starting: wait for it to end.
  timeout 60 wineserver --wait </dev/null >/dev/null 2>&1
  wineserver --persistent </dev/null >/dev/null 2>&1 || return 1
  timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1
}

stop_wine() { wineserver --kill >/dev/null 2>&1 || true; }

windows_path() { echo "Z:${1//\//\\}"; }

protocol_suite() {
  local size=$1 exe=$2
  # cmd.exe passes argv[0] as typed, so the relative-path cases reach the program as such.
  python3 "$root/tests/protocol/protocol_test.py" --size "$size" --crlf --skip-memory-limit --verbose --relaunch \
    --program-dir "$win_build" -- wine cmd /c "$(windows_path "$exe")"
}

one_game() {
  local size=$1 exe=$2 host=$3
  # Freestyle on 20 x 20, standard on 15 x 15; the Windows program is the first, Black in
  # the one game.
  python3 "$root/tools/vireo-match" "$exe" "$host" -n 1 --size "$size" --timeout-turn 300 \
    --launcher1 wine --init-timeout 60000 --tolerance 3000
}

export root win_build host_build probe_dir
export -f build_host build_probes start_wine windows_path protocol_suite one_game

step "install the cross compiler and Wine" 900 bash "$root/tools/install-deps.sh" windows
[ "$failed" -eq 0 ] || finish
step "cross-compile the Windows programs and check their imports" 1800 bash "$root/tools/build-windows.sh" "$win_build"
step "build the Linux programs" 1800 build_host
step "build the stack probes" 300 build_probes
[ "$failed" -eq 0 ] || finish

trap stop_wine EXIT
step "start Wine" 420 start_wine
[ "$failed" -eq 0 ] || finish

step "stack wrapper on Linux" 60 "$probe_dir/stack_probe"
step "stack wrapper under Wine" 120 wine "$probe_dir/stack_probe.exe"
for size in 20 15; do
  name=pbrain-Vireo; [ "$size" = 15 ] && name=pbrain-Vireo15
  exe=$win_build/$name.exe
  step "$name.exe: path rule, line ends, flushing, BENCH" 600 \
    python3 "$root/tests/windows/wine_platform_test.py" --size "$size" "$exe"
  step "$name.exe: protocol suite" 900 protocol_suite "$size" "$exe"
  step "$name.exe: one game against the Linux $name" 900 one_game "$size" "$exe" "$host_build/$name"
  step "$name: long forced line on Linux" 300 \
    python3 "$root/tests/windows/long_forced_line.py" --size "$size" -- "$host_build/$name"
  step "$name.exe: long forced line under Wine" 300 \
    python3 "$root/tests/windows/long_forced_line.py" --size "$size" -- wine "$(windows_path "$exe")"
done
step "build the release packages" 1800 bash "$root/tools/package.sh"
step "release packages: unpack and run, the Windows programs under Wine, ARM64 under qemu" 900 \
  python3 "$root/tests/package/package_test.py" "$root/dist"
finish
