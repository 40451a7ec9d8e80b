#!/usr/bin/env bash
# Builds the window and saves pictures of its main states into docs/screenshots/: the shell
# with sample states, and the home page on a local mirror (versions, pack cards, an install).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELT_BUILD_DIR:-$root/build/screenshots}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quelt_screenshots quelt_home_screenshots quelt_versions_screenshots
mkdir -p "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_screenshots" "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_home_screenshots" "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_versions_screenshots" "$root/docs/screenshots"
