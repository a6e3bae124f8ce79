#!/usr/bin/env bash
# Builds the release packages into dist/ (emptied first):
#   vireo-freestyle20-windows.zip  pbrain-Vireo.exe alone, at the root
#   vireo-standard15-windows.zip   pbrain-Vireo15.exe alone, at the root
#   vireo-linux-x86_64.tar.gz      vireo-linux-x86_64/: both Linux programs, their launchers,
#                                  vireo-play, vireo-match and a short README
#   vireo-web.zip                  the browser page as a static site (index.html at the root):
#                                  any static web host serves it as it is
#   SHA256SUMS                     the checksums of the four, as sha256sum -c reads them
# A tournament manager picks the brain of a zip among its pbrain* files by name, so each zip
# holds exactly one. Installs what is missing (the mingw-w64 cross compiler), builds the Linux
# programs with the programs preset (build/) and the Windows ones with the windows preset.
#   usage: bash tools/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dist=$root/dist

bash tools/install-deps.sh package
cmake --preset programs >/dev/null
cmake --build --preset programs -j 2
bash tools/build-windows.sh
bash tools/install-deps.sh web
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j 2 --target vireo-site vireo-web_20 vireo-web_15

rm -rf "$dist"
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Python's zipfile stores each file named on the command line under its base name.
(cd "$dist" &&
  python3 -m zipfile -c vireo-freestyle20-windows.zip "$root/build-windows/pbrain-Vireo.exe" &&
  python3 -m zipfile -c vireo-standard15-windows.zip "$root/build-windows/pbrain-Vireo15.exe")

linux=$stage/vireo-linux-x86_64
mkdir -p "$linux"
for name in pbrain-Vireo pbrain-Vireo15; do
  install -m 755 "build/$name" "$linux/$name"
  install -m 755 tools/launcher/pbrain-launcher.sh "$linux/$name.sh"
done
install -m 755 tools/vireo-play tools/vireo-match "$linux/"
install -m 644 tools/brainlib.py tools/package/README.txt "$linux/"
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$dist/vireo-linux-x86_64.tar.gz" \
  vireo-linux-x86_64

# The site's files at the root of the zip.
(cd build-wasm/web/site && python3 -m zipfile -c "$dist/vireo-web.zip" ./*)

(cd "$dist" && sha256sum vireo-freestyle20-windows.zip vireo-standard15-windows.zip \
  vireo-linux-x86_64.tar.gz vireo-web.zip >SHA256SUMS)
ls -l "$dist"
