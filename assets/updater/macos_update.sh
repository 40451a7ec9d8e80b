#!/bin/sh
# Puts the application bundle of a downloaded disk image in place of the running bundle, once the
# launcher has ended.
#   macos_update.sh DISK_IMAGE BUNDLE LAUNCHER_PID
# The new bundle is copied and synced beside the old one first. The old bundle stays beside it as
# BUNDLE.old until the new one has started and created the file named by QUELT_UPDATE_STARTED_MARK;
# a new bundle that does not within QUELT_UPDATE_START_SEC (60 s) is stopped and rolled back and
# the old one is opened again. A bundle is a folder and cannot be swapped by one rename: a run cut
# off between the two moves is mended by the next run, which finds BUNDLE.old alone and puts it
# back. QUELT_UPDATE_WAIT_SEC bounds the wait for the launcher to end (120 s).
set -u

disk_image=$1
bundle=${2%/}
launcher_pid=$3
wait_limit=${QUELT_UPDATE_WAIT_SEC:-120}
start_limit=${QUELT_UPDATE_START_SEC:-60}

work_dir=$(cd "$(dirname "$0")" && pwd) || exit 1
mark="$work_dir/started"
backup="$bundle.old"
staged="$bundle.new"
bundle_name=$(basename "$bundle")

if [ ! -e "$bundle" ] && [ -d "$backup" ]; then
  mv "$backup" "$bundle" && sync
fi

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
sync

rm -rf "$backup"
mv "$bundle" "$backup" || { rm -rf "$staged"; exit 1; }
if ! mv "$staged" "$bundle"; then
  mv "$backup" "$bundle"
  rm -rf "$staged"
  exit 1
fi
sync

executable_name=$(defaults read "$bundle/Contents/Info" CFBundleExecutable 2>/dev/null)

# True once the new bundle's program has created the mark.
came_up() {
  rm -f "$mark"
  open -n --env "QUELT_UPDATE_STARTED_MARK=$mark" "$bundle" || return 1
  ticks=0
  while [ "$ticks" -lt $((start_limit * 10)) ]; do
    [ -e "$mark" ] && return 0
    ticks=$((ticks + 1))
    sleep 0.1
  done
  [ -e "$mark" ]
}

if came_up; then
  rm -rf "$backup"
  case "$(basename "$work_dir")" in
    queltlauncher-update-*) rm -rf "$work_dir" ;;
  esac
  exit 0
fi

[ -n "$executable_name" ] && pkill -f "$bundle/Contents/MacOS/$executable_name" >/dev/null 2>&1
rm -rf "$bundle"
mv "$backup" "$bundle"
open -n "$bundle"
exit 1
