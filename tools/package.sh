#!/usr/bin/env bash
# Builds the release packages into dist/ (emptied first):
#   vireo-freestyle20-windows.zip  pbrain-Vireo.exe alone, at the root
#   vireo-standard15-windows.zip   pbrain-Vireo15.exe alone, at the root
#   vireo-linux-x86_64.tar.gz      vireo-linux-x86_64/: both Linux programs, their launchers,
#                                  vireo-play, vireo-match and a short README
#   vireo-linux-aarch64.tar.gz     vireo-linux-aarch64/: the same for 64-bit ARM Linux, the
#                                  programs linked statically
#   vireo-web.zip                  the browser page as a static site (index.html at the root):
#                                  any static web host serves it as it is
#   SHA256SUMS                     the checksums of the five, as sha256sum -c reads them
# A tournament manager picks the brain of a zip among its pbrain* files by name, so each zip
# holds exactly one. Installs what is missing (the cross compilers), builds the Linux programs
# with the programs preset (build/), the Windows ones with the windows preset and the ARM64
# ones with the arm64 preset (build-arm64/).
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
cmake --build --preset wasm -j 2 --target vireo-site vireo-web_20 vireo-web_15 vireo-web-shared_20 \
  vireo-web-shared_15
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j 2 --target pbrain-Vireo pbrain-Vireo15

rm -rf "$dist"
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Python's zipfile stores each file named on the command line under its base name.
(cd "$dist" &&
  python3 -m zipfile -c vireo-freestyle20-windows.zip "$root/build-windows/pbrain-Vireo.exe" &&
  python3 -m zipfile -c vireo-standard15-windows.zip "$root/build-windows/pbrain-Vireo15.exe")

# linux_archive ARCH BUILD_DIR: vireo-linux-ARCH.tar.gz from the programs in BUILD_DIR.
linux_archive() {
  local folder=vireo-linux-$1 build=$2 name
  mkdir -p "$stage/$folder"
  for name in pbrain-Vireo pbrain-Vireo15; do
    install -m 755 "$build/$name" "$stage/$folder/$name"
    install -m 755 tools/launcher/pbrain-launcher.sh "$stage/$folder/$name.sh"
  done
  install -m 755 tools/vireo-play tools/vireo-match "$stage/$folder/"
  install -m 644 tools/brainlib.py tools/package/README.txt "$stage/$folder/"
  tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$dist/$folder.tar.gz" "$folder"
}
linux_archive x86_64 build
linux_archive aarch64 build-arm64

# The site's files at the root of the zip.
(cd build-wasm/web/site && python3 -m zipfile -c "$dist/vireo-web.zip" ./*)

(cd "$dist" && sha256sum vireo-freestyle20-windows.zip vireo-standard15-windows.zip \
  vireo-linux-x86_64.tar.gz vireo-linux-aarch64.tar.gz vireo-web.zip >SHA256SUMS)
ls -l "$dist"
