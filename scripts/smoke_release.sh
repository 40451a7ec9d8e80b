#!/usr/bin/env bash
# Start-up smoke test of the release build: the optimised launcher must start again on the files
# an earlier run wrote (settings with a Java list, a catalogue, profiles). Undefined behaviour that a
# Debug build survives can still crash here. Runs against the local mirror, without internet.
#   scripts/smoke_release.sh        (QUELT_BUILD_DIR chooses the release build folder)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/deps.sh"

build=${QUELT_BUILD_DIR:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target queltlauncher queltlauncher-signin queltlauncher-cli quelt-mirror

work=$(mktemp -d)
mirror_pid=""
launcher_pid=""
cleanup() {
  [[ -n "$launcher_pid" ]] && kill "$launcher_pid" 2>/dev/null
  [[ -n "$mirror_pid" ]] && kill "$mirror_pid" 2>/dev/null && wait "$mirror_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "smoke: FAILED: $*" >&2
  [[ -f "$work/base/app.log" ]] && tail -n 40 "$work/base/app.log" >&2
  exit 1
}

"$build/tools/mirror/quelt-mirror" --demo "$work/world" --write-endpoints "$work/endpoints.json" \
  >"$work/mirror.log" 2>&1 &
mirror_pid=$!
for _ in $(seq 1 300); do
  [[ -s "$work/endpoints.json" ]] && break
  kill -0 "$mirror_pid" 2>/dev/null || { cat "$work/mirror.log" >&2; fail "the mirror did not start"; }
  sleep 0.1
done
[[ -s "$work/endpoints.json" ]] || fail "the mirror wrote no endpoints file"

export QUELT_ENDPOINTS_FILE="$work/endpoints.json"
export QVR_APP_BASE="$work/base"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$QVR_APP_BASE"
cli="$build/src/queltlauncher-cli"
launcher="$build/src/queltlauncher"

# The first run, as a player's: a profile, an installed version, and the launcher left open until
# its own Java scan has written the list into the settings.
"$cli" add-offline Steve >/dev/null 2>&1 || fail "add-offline"
"$cli" set-default Steve >/dev/null 2>&1 || fail "set-default"
"$cli" install "Smoke World" minecraft 1.20.1 >/dev/null 2>"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }
"$launcher" >"$work/first-run.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 1 600); do
  grep -q '"java_versions"' "$QVR_APP_BASE/minecraft/config.json" 2>/dev/null && break
  kill -0 "$launcher_pid" 2>/dev/null || fail "the first run ended early"
  sleep 0.1
done
grep -q '"java_versions"' "$QVR_APP_BASE/minecraft/config.json" || fail "the first run wrote no Java list"
sleep 0.5
kill "$launcher_pid" 2>/dev/null
wait "$launcher_pid" 2>/dev/null || true
launcher_pid=""

# Then the starts that used to crash: twice on those files, each until its first painted frame.
for run in 1 2; do
  output=$(QUELT_REPORT_FIRST_PAINT=1 timeout 60 "$launcher" 2>&1) || fail "start $run exited with $? ($output)"
  grep -q "first paint after" <<<"$output" || fail "start $run painted nothing ($output)"
  if grep -q "Fatal startup error" "$QVR_APP_BASE/app.log"; then fail "start $run: fatal start-up error"; fi
  echo "smoke: release start $run on written files: $(grep -o 'first paint after [0-9]* ms' <<<"$output")"
done
echo "smoke: the release build started twice on written files"

# The sign-in window's own program starts (its browser libraries resolve) and answers a call
# without an address at once, with its result line and code 2.
code=0
output=$(timeout 60 "$build/src/queltlauncher-signin" --embedded-auth-runner "" 2>&1) || code=$?
[[ $code -eq 2 ]] && grep -q '"missing_login_url"' <<<"$output" || fail "the sign-in program answered $code ($output)"
echo "smoke: the sign-in program beside the launcher answers"
