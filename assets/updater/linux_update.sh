#!/bin/sh
# Puts a downloaded launcher build in place of the running one, once the launcher has ended.
#   linux_update.sh NEW_BUILD PROGRAM LAUNCHER_PID
# PROGRAM is the file that was run (the AppImage when there is one). The old program stays beside
# it as PROGRAM.old until the new one has started; a new build that does not start is rolled back
# and the old one is started again. QUELT_UPDATE_WAIT_SEC bounds the wait for the launcher to end
# (120 s), QUELT_UPDATE_START_SEC how long the new build must keep running to count as started (3 s).
set -u

new_build=$1
program=$2
launcher_pid=$3
wait_limit=${QUELT_UPDATE_WAIT_SEC:-120}
start_time=${QUELT_UPDATE_START_SEC:-3}

backup="$program.old"
staged="$program.new"

# Ten checks a second until the launcher's process is gone.
ticks=0
while kill -0 "$launcher_pid" 2>/dev/null; do
  ticks=$((ticks + 1))
  [ "$ticks" -ge $((wait_limit * 10)) ] && exit 1
  sleep 0.1
done

[ -f "$new_build" ] || exit 1

# The new build is copied next to the program first, so the switch itself is two renames in one
# folder and the program is never half written.
rm -f "$staged"
cp "$new_build" "$staged" || { rm -f "$staged"; exit 1; }
chmod 755 "$staged" || { rm -f "$staged"; exit 1; }
rm -f "$backup"
mv -f "$program" "$backup" || { rm -f "$staged"; exit 1; }
if ! mv -f "$staged" "$program"; then
  mv -f "$backup" "$program"
  rm -f "$staged"
  exit 1
fi

# The old launcher's AppImage mount is gone; the new one sets these again for itself.
unset APPDIR APPIMAGE ARGV0 OWD

start() {
  nohup "$program" >/dev/null 2>&1 </dev/null &
  started_pid=$!
}

# True when the program started at $started_pid keeps running for the start time, or ends well.
came_up() {
  ticks=0
  while [ "$ticks" -lt $((start_time * 10)) ]; do
    if ! kill -0 "$started_pid" 2>/dev/null; then
      wait "$started_pid"
      return $?
    fi
    ticks=$((ticks + 1))
    sleep 0.1
  done
  return 0
}

start
if came_up; then
  rm -f "$backup" "$new_build"
  exit 0
fi

# The new build did not start: the old program goes back and runs again.
mv -f "$backup" "$program"
start
exit 1
