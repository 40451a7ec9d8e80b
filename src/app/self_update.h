#pragma once
// The window's side of the self-update: the start-up check off the GUI thread, the question
// whether to update, the download on a worker with its percentage in the progress overlay, the
// question whether to restart now, and the hand-over, which closes the window.
//
// main installs check_for_updates_at_start as App's update check; tests call
// check_for_updates_async with a setup of their own.
#include "engine/updater/updater_setup.h"

namespace quelt {

class App;

// The running launcher's update check (what App runs 2 s after start when the settings allow).
void check_for_updates_at_start(App& app);

// Checks on a worker; a newer version is offered in a confirmation, and nothing at all is shown
// when there is none or the server cannot be reached. A launcher whose program file this user
// cannot replace (a system package) does not check. Work folders of earlier updates go first.
void check_for_updates_async(App& app, UpdaterSetup setup);

}  // namespace quelt
