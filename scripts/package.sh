#!/usr/bin/env bash
# Builds the release launcher and packs it: a Debian package (installed below /usr) and a .tar.gz
# of the same tree (bin/ with the launcher, its sign-in window and the command line,
# share/queltlauncher/assets, desktop entry and icon) to unpack anywhere.
#   scripts/package.sh          -> build/packages/queltlauncher_<version>_<arch>.deb
#                                  build/packages/queltlauncher-<version>-linux-<arch>.tar.gz
# QUELT_BUILD_DIR chooses the release build folder (build/release), QUELT_PACKAGE_DIR the output.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/deps.sh"

build=${QUELT_BUILD_DIR:-$root/build/release}
out=${QUELT_PACKAGE_DIR:-$root/build/packages}
jobs=${QUELT_JOBS:-$(nproc)}
# The same configuration as scripts/run.sh and scripts/smoke_release.sh, so they share the folder.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
# Only what is installed: packing builds nothing itself (see cmake/packaging.cmake).
cmake --build "$build" -j"$jobs" --target queltlauncher queltlauncher-signin queltlauncher-cli

mkdir -p "$out"
for generator in DEB TGZ; do
  (cd "$build" && cpack -G "$generator" -B "$out" >/dev/null)
done
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb "$out"/*.tar.gz
