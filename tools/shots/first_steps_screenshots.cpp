// A new player's first steps and the version pages, on a local mirror:
//   quelt_first_steps_screenshots OUTPUT_FOLDER [LANGUAGE]
// For a window of 1280x720 and one of 1024x600, in LANGUAGE (en_US unless named):
// home_first_start (no profile yet), home_no_version (a profile, no version), versions_one (a
// single version) and version_settings (its settings, with a long Java path), each saved as
// <name>_<language>_<width>x<height>.png.
#include <QApplication>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "base/endpoints.h"
#include "demo_world.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "shot_support.h"

namespace {

using namespace quelt;

const std::pair<int, int> SIZES[] = {{1280, 720}, {1024, 600}};

}  // namespace

int main(int argc, char** argv) {
    shots::ShotRun run(argc, argv, "quelt_first_steps_screenshots");
    if (!run.ok()) return 2;
    const std::string language = argc > 2 ? argv[2] : "en_US";
    mirror::DemoWorldOptions options;
    options.game_versions = {"1.20.1"};
    options.asset_count = 4;
    options.plain_library_count = 2;
    mirror::DemoMirror demo(run.work() / "world", 0, options);
    demo.start();
    set_endpoints(demo.world().endpoints);
    const std::string runtime_java =
        "/home/player/.local/share/QueltLauncher/minecraft/runtime/java-runtime-delta/linux/java-runtime-delta/bin/java";
    run.use_player_settings({{"lang", language},
                             {"java_versions", json::array({json{{"Java 17 (system)", "/usr/lib/jvm/java-17/bin/java"}},
                                                            json{{"Java 21 (runtime)", runtime_java}}})}});
    run.write_catalogue({});

    QApplication application(argc, argv);
    shots::prepare(application);
    bool ok = true;
    {
        AppTexts texts;
        // The side bar shows the store's profile, so the first start shows none.
        MainWindow window(texts, [] {
            auto* core = AppCore::instance();
            return core ? core->profiles().get_default_profile() : std::optional<json>{};
        });
        App app(window);
        window.move(0, 0);
        window.show();
        const auto take = [&](const char* name, const PageRequest& request) {
            for (const auto& [width, height] : SIZES) {
                window.setFixedSize(width, height);
                app.open_page(request);
                shots::settle(400);
                const std::string file = std::string(name) + "_" + language.substr(0, 2) + "_" + std::to_string(width) +
                                         "x" + std::to_string(height) + ".png";
                ok = shots::save(window, run.out(file.c_str())) && ok;
            }
        };
        take("home_first_start", {PageId::Home});
        shots::choose_sample_player(app.core());
        take("home_no_version", {PageId::Home});

        Version("fabric_tech", json{{"name", "Fabric Tech"},
                                    {"client", "Fabric"},
                                    {"version", "1.20.1"},
                                    {"loader", "fabric-loader-0.15.11-1.20.1"},
                                    {"options",
                                     {{"executablePath", runtime_java},
                                      {"jvmArguments", {"-Xmx4G", "-Xms2G", "-XX:+UseG1GC"}},
                                      {"server", {{"host", "play.example.org"}, {"port", 25565}}}}}})
            .save();
        take("versions_one", {PageId::Versions});
        take("version_settings", {PageId::VersionSettings, "fabric_tech"});
    }
    demo.stop();
    return ok ? 0 : 1;
}
