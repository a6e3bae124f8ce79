#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (those not on a fresh machine).
set -euo pipefail
need=()
for pkg in cmake g++ googletest libgtest-dev libbenchmark-dev python3; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${need[@]}"
fi
