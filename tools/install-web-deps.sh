#!/usr/bin/env bash
# Installs the Debian packages of the browser build and its tests (those not yet installed):
# Emscripten with the acorn parser its JavaScript optimiser needs, and a headless chromium with
# its driver and the Python bindings that drive it.
set -euo pipefail
need=()
for pkg in emscripten node-acorn chromium chromium-driver python3-selenium; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${need[@]}"
fi
