#!/bin/sh
# Puts a downloaded launcher build in place of the running one, once the launcher has ended.
#   linux_update.sh NEW_BUILD PROGRAM LAUNCHER_PID
# PROGRAM is the file that was run (the AppImage when there is one). The script lives in the
# update's private work folder, which it removes once the new build has come up.
#
# Killed at any point, it leaves PROGRAM whole: the new build is written and synced under another
# name first, the old program gets a second name (PROGRAM.old) before the new one takes its place
# by a single rename, and PROGRAM.old goes only after the new build has started and created the
# file named by QUELT_UPDATE_STARTED_MARK. A new build that ends or stays silent for
# QUELT_UPDATE_START_SEC (60 s) is stopped, the old program is put back and started again.
# QUELT_UPDATE_WAIT_SEC bounds the wait for the launcher to end (120 s).
set -u

new_build=$1
program=$2
launcher_pid=$3
wait_limit=${QUELT_UPDATE_WAIT_SEC:-120}
start_limit=${QUELT_UPDATE_START_SEC:-60}

work_dir=$(cd "$(dirname "$0")" && pwd) || exit 1
mark="$work_dir/started"
backup="$program.old"
staged="$program.new"
program_dir=$(dirname "$program")

# Tests name a step here to stop the script right after it, the way a kill or a power cut would.
step_done() {
  if [ "${QUELT_UPDATE_KILL_AFTER:-}" = "$1" ]; then kill -KILL $$; fi
}

# Forces a file's or a folder's data to disk; a sync without names where that is not offered.
sync_path() {
  sync "$1" 2>/dev/null || sync
}

# Ten checks a second until the launcher's process is gone.
ticks=0
while kill -0 "$launcher_pid" 2>/dev/null; do
  ticks=$((ticks + 1))
  [ "$ticks" -ge $((wait_limit * 10)) ] && exit 1
  sleep 0.1
done

[ -f "$new_build" ] || exit 1
step_done waited

# The new build is copied next to the program and reaches the disk before it takes the program's
# name, so a crash can never leave a program file that is named but not written.
rm -f "$staged"
cp "$new_build" "$staged" || { rm -f "$staged"; exit 1; }
chmod 755 "$staged" || { rm -f "$staged"; exit 1; }
sync_path "$staged"
step_done staged

# The backup is a second name of the old program (a copy where links are not possible): the
# program's own name always points at a whole program.
rm -f "$backup"
if ! ln "$program" "$backup" 2>/dev/null; then
  cp -p "$program" "$backup" || { rm -f "$staged" "$backup"; exit 1; }
  sync_path "$backup"
fi
step_done backup

# One rename: the name is the old program or the new one, never neither.
if ! mv -f "$staged" "$program"; then
  rm -f "$staged" "$backup"
  exit 1
fi
sync_path "$program_dir"
step_done swapped

# The old launcher's AppImage mount is gone; the new one sets these again for itself.
unset APPDIR APPIMAGE ARGV0 OWD
rm -f "$mark"

QUELT_UPDATE_STARTED_MARK=$mark nohup "$program" >/dev/null 2>&1 </dev/null &
started_pid=$!

# True once the new build has created the mark; false when it ends or stays silent without.
came_up() {
  ticks=0
  while [ "$ticks" -lt $((start_limit * 10)) ]; do
    [ -e "$mark" ] && return 0
    kill -0 "$started_pid" 2>/dev/null || { [ -e "$mark" ]; return $?; }
    ticks=$((ticks + 1))
    sleep 0.1
  done
  [ -e "$mark" ]
}

if came_up; then
  rm -f "$backup"
  sync_path "$program_dir"
  case "$(basename "$work_dir")" in
    queltlauncher-update-*) rm -rf "$work_dir" ;;
  esac
  exit 0
fi

# The new build did not start: it is stopped if it still runs, and the old program goes back.
if kill -0 "$started_pid" 2>/dev/null; then
  kill "$started_pid" 2>/dev/null
  sleep 1
  kill -KILL "$started_pid" 2>/dev/null
fi
if mv -f "$backup" "$program"; then
  sync_path "$program_dir"
fi
nohup "$program" >/dev/null 2>&1 </dev/null &
exit 1
