#!/usr/bin/env bash
# Installs the Debian package on this machine with apt-get and starts the installed launcher
# offscreen, against the local mirror, until its first painted frame; then unpacks the .tar.gz and
# does the same from there. Not part of CI: it changes the machine (root, apt-get, /usr) and
# removes the package again at the end unless QUELT_KEEP_INSTALLED=1.
#   scripts/package_install_test.sh [file.deb]     (default: builds with scripts/package.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELT_BUILD_DIR:-$root/build/release}
out=${QUELT_PACKAGE_DIR:-$root/build/packages}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [[ $# -ge 1 ]]; then
  deb=$(realpath "$1")
else
  bash "$root/scripts/package.sh" >/dev/null
  deb=$(ls -1t "$out"/queltlauncher_*.deb | head -n1)
fi
archive=$(ls -1t "$(dirname "$deb")"/queltlauncher-*.tar.gz 2>/dev/null | head -n1 || true)
# The mirror answers every service, the connectivity check included, so no internet is needed.
cmake --build "$build" -j"${QUELT_JOBS:-$(nproc)}" --target quelt-mirror >/dev/null

work=$(mktemp -d)
mirror_pid=""
installed=0
cleanup() {
  [[ -n "$mirror_pid" ]] && kill "$mirror_pid" 2>/dev/null && wait "$mirror_pid" 2>/dev/null
  if ((installed)) && [[ "${QUELT_KEEP_INSTALLED:-0}" != "1" ]]; then
    $SUDO apt-get remove -y -qq queltlauncher >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test: FAILED: $*" >&2
  exit 1
}
pass() { echo "package test: $*"; }

# What the package declares and holds.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libcurl4 libzip4; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library ($depends)"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/queltlauncher ./usr/bin/queltlauncher-signin ./usr/bin/queltlauncher-cli \
            ./usr/share/applications/queltlauncher.desktop \
            ./usr/share/icons/hicolor/256x256/apps/queltlauncher.png \
            ./usr/share/queltlauncher/assets/langs/uk_UA.json ./usr/share/queltlauncher/assets/updater/linux_update.sh; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -q -- "-rwxr-xr-x .* ./usr/share/queltlauncher/assets/updater/linux_update.sh$" <<<"$contents" ||
  fail "the hand-over script lost its execute bits"
pass "$(basename "$deb") declares: $depends"

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
installed=1
[[ "$(command -v queltlauncher)" == /usr/bin/queltlauncher ]] || fail "queltlauncher is not on PATH from /usr/bin"
pass "installed with apt-get: $(dpkg-query -W -f='${Package} ${Version} ${Status}' queltlauncher)"

"$build/tools/mirror/quelt-mirror" --demo "$work/world" --write-endpoints "$work/endpoints.json" >"$work/mirror.log" 2>&1 &
mirror_pid=$!
for _ in $(seq 1 300); do
  [[ -s "$work/endpoints.json" ]] && break
  kill -0 "$mirror_pid" 2>/dev/null || { cat "$work/mirror.log" >&2; fail "the mirror did not start"; }
  sleep 0.1
done
[[ -s "$work/endpoints.json" ]] || fail "the mirror wrote no endpoints file"

# Starts `program` offscreen until its first painted frame; $2 is where its base folder must be.
first_paint() {
  local program=$1 base=$2 output
  output=$(env QUELT_ENDPOINTS_FILE="$work/endpoints.json" QT_QPA_PLATFORM=offscreen QUELT_REPORT_FIRST_PAINT=1 \
             HOME="$work/home" XDG_DATA_HOME="$work/data" timeout 60 "$program" 2>&1) ||
    fail "$program exited with $? ($output)"
  [[ -f "$base/minecraft/config.json" ]] || fail "$program kept no settings in $base ($output)"
  # A packaged launcher writes its standard output into its log.
  local report
  report=$( { echo "$output"; cat "$base/app.log" 2>/dev/null; } | grep -o 'first paint after [0-9]* ms' | head -n1)
  [[ -n "$report" ]] || fail "$program painted nothing ($output)"
  grep -q "Resources from $3\$" "$base/app.log" || fail "$program did not take its resources from $3"
  if grep -q "Fatal startup error" "$base/app.log"; then fail "$program: fatal start-up error"; fi
  echo "$report"
}

# The sign-in window's program beside a launcher starts (its browser libraries resolve) and answers
# a call without an address at once, with its result line and code 2.
sign_in_answers() {
  local program=$1 output code=0
  output=$(QT_QPA_PLATFORM=offscreen timeout 60 "$program" --embedded-auth-runner "" 2>&1) || code=$?
  [[ $code -eq 2 ]] && grep -q '"missing_login_url"' <<<"$output" || fail "$program answered $code ($output)"
}

mkdir -p "$work/home"
sign_in_answers /usr/bin/queltlauncher-signin
painted=$(first_paint /usr/bin/queltlauncher "$work/data/QueltLauncher" /usr/share/queltlauncher)
[[ ! -e /usr/bin/minecraft && ! -e /usr/bin/app.log ]] || fail "the installed launcher wrote into /usr/bin"
pass "the installed launcher started from /usr/bin, data in \$XDG_DATA_HOME/QueltLauncher: $painted"

if [[ -n "$archive" ]]; then
  mkdir -p "$work/unpacked"
  tar -xzf "$archive" -C "$work/unpacked"
  top=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d | head -n1)
  painted=$(first_paint "$top/bin/queltlauncher" "$top/bin" "$top/share/queltlauncher")
  sign_in_answers "$top/bin/queltlauncher-signin"
  pass "the unpacked $(basename "$archive") started, data beside its program: $painted"
fi
pass "passed"
