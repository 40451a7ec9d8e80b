#!/usr/bin/env bash
# Builds the window and saves pictures of the profiles page and the device-code dialog, signed
# in against the local mirror's account services, into docs/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELT_BUILD_DIR:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quelt_profiles_screenshots
mkdir -p "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/quelt_profiles_screenshots" "$root/docs/screenshots"
