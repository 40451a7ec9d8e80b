#pragma once
// One demo mirror (game versions, mod loaders, the pack server) for a whole test suite of the
// pages, and the way to point a running harness at it.
#include <memory>

#include "../app_harness.h"
#include "base/endpoints.h"
#include "demo_world.h"
#include "support/temp_dir.h"

namespace quelt::test {

class SharedMirror {
public:
    static mirror::DemoMirror& get() {
        static std::unique_ptr<Holder> holder = [] {
            auto made = std::make_unique<Holder>();
            made->mirror.start();
            return made;
        }();
        return holder->mirror;
    }
    // Every service of the running harness, the pack server included, answered by the mirror.
    static void point(AppHarness&) { set_endpoints(get().world().endpoints); }

private:
    struct Holder {
        TempDir dir;
        mirror::DemoMirror mirror{dir.path() / "world", 0,
                                  {.game_versions = {"1.20.4", "1.20.1"}, .asset_count = 6, .plain_library_count = 4}};
    };
};

}  // namespace quelt::test
