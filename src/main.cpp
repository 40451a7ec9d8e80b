#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "core/util/util_service.h"
#include "models/config.h"
#include "models/logger.h"
#include "models/profiles.h"
#include "models/theme.h"
#include "models/translator.h"
#include "ui/icons.h"

int main(int argc, char** argv) {
    using namespace quelt;
    Logger::setup();
    Logger::info("Logging initialised");
    util::init();
    // A build run from its build folder finds its resources in the source tree.
    if (!UtilService::instance().get_resource_path({"assets", "langs"})) {
        UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    }

    QApplication app(argc, argv);
    load_icon_font();
    app.setStyleSheet(Theme::style_sheet());

    Config config;
    ConfigTextLookup texts(config);
    std::unique_ptr<Profiles> profiles;
    try {
        profiles = std::make_unique<Profiles>(texts);
    } catch (const std::exception& e) {
        Logger::error(std::string("Profiles not available: ") + e.what());
    }
    MainWindow window(texts, [&profiles]() -> std::optional<json> {
        if (!profiles) return std::nullopt;
        return profiles->get_default_profile();
    });
    window.show();
    return app.exec();
}
