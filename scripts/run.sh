#!/usr/bin/env bash
# Installs what is missing, builds the launcher (release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/deps.sh"

build=${QUELT_BUILD_DIR:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target queltlauncher
exec "$build/src/queltlauncher" "$@"
