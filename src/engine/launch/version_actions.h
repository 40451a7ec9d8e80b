#pragma once
// What a catalogue record asks of the installers and the launch: install it, bring it in step
// with its source, start it. The catalogue itself knows nothing of either, so these live here.
#include "base/result.h"
#include "base/sync/busy_keys.h"
#include "engine/catalogue/version.h"

namespace quelt {

class RunContext;

// Installs the record with the installer its `client` names (which fills and saves it). Throws
// VersionKeyTaken when another record holds its key, what the installer throws, or the
// registry's error for an unknown `client`.
void install_version(Version& record);
// Brings the record in step with its source (only pack installers do anything).
void sync_version(Version& record);
// Starts the game for the record in `run`; the result's text is for the user.
Result start_version(Version& record, RunContext& run);

// Versions (by `version_id`) that a start, a delete or a copy is under way for: one such job per
// version at a time, whichever page started it. Lives as long as the process.
BusyKeys& version_jobs();

}  // namespace quelt
