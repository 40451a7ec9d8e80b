#pragma once
// A real application run for widget tests: a temporary base folder (QVR_APP_BASE), settings and
// catalogue written there first, the pack server pointed at a loopback server, then the window
// with App on it. Alerts are recorded as the texts of what went up.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_texts.h"
#include "app/main_window.h"
#include "app/startup_rules.h"
#include "engine/services/queltcraft_api.h"
#include "engine/settings/profiles.h"
#include "base/endpoints.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"
#include "ui/shell/alert.h"
#include "ui_test_app.h"

namespace quelt::test {

class AppHarness {
public:
    // `config` is merged over a fresh Java list (so no scan starts unless a test asks for it).
    explicit AppHarness(const json& config = json::object(), const json& versions = json::object()) {
        ui_app();
        setenv("QVR_APP_BASE", base.path().c_str(), 1);
        // The user's token secret goes with the rest of the run, never into the real home.
        if (const char* data = std::getenv("XDG_DATA_HOME")) saved_data_home = data;
        setenv("XDG_DATA_HOME", (base.path() / "data").c_str(), 1);
        json settings = {{"java_versions", json::array({json{{"Java 17", "/usr/bin/java"}}})},
                         {"java_versions_last_scan", seconds_since_epoch()},
                         {"check_updates", "no"}};
        if (config.is_object()) settings.update(config);
        write_text(base.path() / "minecraft" / "config.json", settings.dump(4));
        write_text(base.path() / "minecraft" / "versions.json", versions.is_object() ? versions.dump(4) : "{}");
        saved_endpoints = endpoints();
        Endpoints pointed = saved_endpoints;
        pointed.pack_server = server.base_url() + "/";
        set_endpoints(pointed);
        QueltCraftAPI::reset_caches();
    }
    ~AppHarness() {
        app.reset();
        window.reset();
        set_endpoints(saved_endpoints);
        unsetenv("QVR_APP_BASE");
        if (saved_data_home) {
            setenv("XDG_DATA_HOME", saved_data_home->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    // Starts the server (after the test added its routes), then the window and App.
    App& start() {
        if (!server.running()) server.start();
        Endpoints pointed = endpoints();
        pointed.pack_server = server.base_url() + "/";
        set_endpoints(pointed);
        // The shell shows the store's default profile, as the launcher's own window does.
        window = std::make_unique<MainWindow>(texts, [] {
            auto* core = AppCore::instance();
            return core ? core->profiles().get_default_profile() : std::optional<json>{};
        });
        app = std::make_unique<App>(*window);
        QObject::connect(&window->alert(), &Alert::shown, [this](QWidget* shown) {
            QString joined;
            for (auto* label : shown->findChildren<QLabel*>()) joined += label->text() + "\n";
            alerts.push_back(joined.toStdString());
        });
        window->show();
        pump();
        return *app;
    }

    // An offline profile, made the default: what a start or a pack install needs first.
    void choose_offline_profile(const std::string& name = "Steve") {
        json data = {{"name", name}, {"access_token", "offline"}, {"refresh_token", "offline"}};
        app->core().profiles().create_profile(name, data);
        app->core().profiles().set_default_profile(name);
    }

    // Clicks the footer's centre button (a page's save); false when none shows. A footer built
    // while the window is up shows its button once the event loop has run.
    bool click_footer_centre() {
        QPushButton* shown = nullptr;
        pump_until([&] {
            for (auto* button : window->footer().findChildren<QPushButton*>("footer_center"))
                if (button->isVisible()) shown = button;
            return shown != nullptr;
        });
        if (shown) shown->click();
        return shown != nullptr;
    }

    bool alerted(const std::string& text) const {
        for (const auto& shown : alerts)
            if (shown.find(text) != std::string::npos) return true;
        return false;
    }

    TempDir base;
    FixtureServer server;
    AppTexts texts;
    Endpoints saved_endpoints;
    std::optional<std::string> saved_data_home;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<App> app;
    std::vector<std::string> alerts;
};

}  // namespace quelt::test
