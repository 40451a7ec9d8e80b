#pragma once
// The update server of the mirror on loopback, a throw-away folder with a stand-in program file,
// and the updater's setup pointing at both and trusting the world's test key. Tests change
// `world` before start().
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/log/logger.h"
#include "engine/updater/auto_updater.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"
#include "update_world.h"

namespace quelt::test {

class UpdateFixture {
public:
    UpdateFixture() {
        Logger::setup_for_places({dir.path()});
        write_text(program(), "#!/bin/sh\necho old >> \"" + (dir / "started").string() + "\"\n");
        std::filesystem::permissions(program(), std::filesystem::perms(0755));
        std::filesystem::create_directories(dir / "tmp");
        world.builds["linux"] = payload(300000, 1);
        world.builds["linux_appimage"] = payload(200000, 2);
    }
    ~UpdateFixture() { Logger::reset_for_tests(); }

    void start() {
        mirror::add_update_routes(server, world);
        server.start();
    }

    std::filesystem::path program() const { return dir / "app" / "queltlauncher"; }

    UpdaterSetup setup() const {
        UpdaterSetup s;
        s.current_version = "3.1.5";
        s.platform = "linux";
        s.executable = program();
        s.packaged = true;
        s.process_id = static_cast<long>(::getpid());
        s.temp_root = dir / "tmp";
        s.script_root = std::filesystem::path(QUELT_ASSETS_DIR) / "updater";
        s.check_url = server.base_url() + world.path;
        s.update_key = world.key.public_key;
        s.package_db = dir / "no-package-db";
        return s;
    }

    std::string log() const { return read_text(dir / "app.log"); }

    TempDir dir;
    FixtureServer server;
    mirror::UpdateWorld world;
};

// How many files lie anywhere below `folder` (none when it is missing).
inline size_t files_in(const std::filesystem::path& folder) {
    size_t count = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) ++count;
    return count;
}

}  // namespace quelt::test
