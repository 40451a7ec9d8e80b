#!/usr/bin/env bash
# Builds the window and saves pictures of its main states into docs/screenshots/: the shell
# with sample states, and the home page on a local mirror (versions, pack cards, an install).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELT_BUILD_DIR:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quelt_screenshots quelt_home_screenshots
mkdir -p "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_screenshots" "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_home_screenshots" "$root/docs/screenshots"
# The profiles page and the device-code dialog (a script of their own).
bash "$root/scripts/profile_screenshots.sh"
