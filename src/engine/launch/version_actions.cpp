#include "engine/launch/version_actions.h"

#include "engine/catalogue/versions.h"
#include "engine/install/launcher.h"
#include "engine/launch/game.h"

namespace quelt {

void install_version(Version& record) {
    Versions::instance().check_key_free(record);
    Launcher::get_loader(record.client.value_or(""))
        ->install(record, {}, record.executable_path(), record.loader_version);
}

void sync_version(Version& record) { Launcher::get_loader(record.client.value_or(""))->sync_update(record); }

Result start_version(Version& record, RunContext& run) { return Game(&run).start(record); }

BusyKeys& version_jobs() {
    // Never destroyed: a worker may let go of its claim while the process ends.
    static BusyKeys* const jobs = new BusyKeys;
    return *jobs;
}

}  // namespace quelt
