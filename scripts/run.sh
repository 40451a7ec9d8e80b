#!/usr/bin/env bash
# Installs what is missing, builds the launcher (release) and starts it.
#   scripts/run.sh [launcher arguments]
#   scripts/run.sh --demo   the launcher against the local mirror, for a machine without internet:
#                           its data lives in build/demo-base, never in the player's own folders.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/deps.sh"

build=${QUELT_BUILD_DIR:-$root/build/release}
demo=0
if [[ "${1:-}" == "--demo" ]]; then
  demo=1
  shift
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
targets=(queltlauncher queltlauncher-signin)
((demo)) && targets+=(quelt-mirror)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

if ((!demo)); then
  exec "$build/src/queltlauncher" "$@"
fi

work=$(mktemp -d)
mirror_pid=""
cleanup() {
  [[ -n "$mirror_pid" ]] && kill "$mirror_pid" 2>/dev/null && wait "$mirror_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/mirror/quelt-mirror" --demo "$work/world" --write-endpoints "$work/endpoints.json" \
  >"$work/mirror.log" 2>&1 &
mirror_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$work/endpoints.json" ]] && break
  if ! kill -0 "$mirror_pid" 2>/dev/null; then
    echo "The local mirror did not start:" >&2
    cat "$work/mirror.log" >&2
    exit 1
  fi
  sleep 0.1
done
[[ -s "$work/endpoints.json" ]] || { echo "The local mirror wrote no endpoints file" >&2; exit 1; }

export QUELT_ENDPOINTS_FILE="$work/endpoints.json"
export QVR_APP_BASE="${QUELT_DEMO_BASE:-$root/build/demo-base}"
mkdir -p "$QVR_APP_BASE"
echo "Demo: mirror at $(grep -o 'http://127.0.0.1:[0-9]*' "$QUELT_ENDPOINTS_FILE" | head -1), data in $QVR_APP_BASE"
"$build/src/queltlauncher" "$@"
