#!/bin/sh
# Puts the application bundle of a downloaded disk image in place of the running bundle, once the
# launcher has ended.
#   macos_update.sh DISK_IMAGE BUNDLE LAUNCHER_PID
# The old bundle stays beside it as BUNDLE.old until the new one has started; a new bundle that
# does not start is rolled back and the old one is opened again. QUELT_UPDATE_WAIT_SEC bounds the
# wait for the launcher to end (120 s), QUELT_UPDATE_START_SEC the start check (5 s).
set -u

disk_image=$1
bundle=${2%/}
launcher_pid=$3
wait_limit=${QUELT_UPDATE_WAIT_SEC:-120}
start_time=${QUELT_UPDATE_START_SEC:-5}

backup="$bundle.old"
staged="$bundle.new"
bundle_name=$(basename "$bundle")

ticks=0
while kill -0 "$launcher_pid" 2>/dev/null; do
  ticks=$((ticks + 1))
  [ "$ticks" -ge $((wait_limit * 10)) ] && exit 1
  sleep 0.1
done

[ -f "$disk_image" ] || exit 1
mount_point=$(mktemp -d "${TMPDIR:-/tmp}/queltlauncher-image.XXXXXX") || exit 1
detach() {
  hdiutil detach "$mount_point" -quiet -force >/dev/null 2>&1
  rmdir "$mount_point" 2>/dev/null
}
hdiutil attach "$disk_image" -nobrowse -readonly -noautoopen -mountpoint "$mount_point" -quiet || {
  rmdir "$mount_point"
  exit 1
}

# The bundle of the same name when the image has one, else the first bundle it holds.
source_bundle="$mount_point/$bundle_name"
if [ ! -d "$source_bundle" ]; then
  source_bundle=""
  for candidate in "$mount_point"/*.app; do
    [ -d "$candidate" ] && { source_bundle=$candidate; break; }
  done
fi
[ -n "$source_bundle" ] || { detach; exit 1; }

rm -rf "$staged"
ditto "$source_bundle" "$staged" || { rm -rf "$staged"; detach; exit 1; }
detach

rm -rf "$backup"
mv "$bundle" "$backup" || { rm -rf "$staged"; exit 1; }
if ! mv "$staged" "$bundle"; then
  mv "$backup" "$bundle"
  rm -rf "$staged"
  exit 1
fi

executable_name=$(defaults read "$bundle/Contents/Info" CFBundleExecutable 2>/dev/null)

# True when the bundle's program is still running after the start time.
came_up() {
  open -n "$bundle" || return 1
  [ -n "$executable_name" ] || return 0
  sleep "$start_time"
  pgrep -f "$bundle/Contents/MacOS/$executable_name" >/dev/null 2>&1
}

if came_up; then
  rm -rf "$backup"
  rm -f "$disk_image"
  exit 0
fi

rm -rf "$bundle"
mv "$backup" "$bundle"
open -n "$bundle"
exit 1
