#!/usr/bin/env bash
# Builds the window and saves pictures of its main states into docs/screenshots/: the shell
# with sample states, the home page on a local mirror (versions, pack cards, an install), the
# profiles page with the device-code dialog, and the modpacks page, its dialogs and the mods
# manager's tabs on the same kind of mirror, a game followed from the window (running, its
# crash, its output) in both languages and two window sizes, a plain version's packs with the
# questions of files brought in from disk, and the launcher settings with their questions (a new
# game folder, unsaved edits), a blank profile name, a long operation running and ending, and a
# new player's first steps with the version pages, and the mods manager's lists, in both languages. One release build serves them all.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELT_BUILD_DIR:-$root/build/release}
shots=(quelt_screenshots quelt_home_screenshots quelt_profiles_screenshots quelt_versions_screenshots)
# These take a language (and some picture both window sizes).
languaged=(quelt_mods_screenshots quelt_game_screenshots quelt_content_screenshots quelt_settings_screenshots
  quelt_first_steps_screenshots quelt_mod_lists_screenshots)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target "${shots[@]}" "${languaged[@]}"
mkdir -p "$root/docs/screenshots"
for shot in "${shots[@]}"; do
  xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/$shot" "$root/docs/screenshots"
done
for shot in "${languaged[@]}"; do
  for language in en_US uk_UA; do
    xvfb-run -a -s "-screen 0 1600x900x24" "$build/tools/shots/$shot" "$root/docs/screenshots" "$language"
  done
done
