/*
 * Gives a test a complete AppCore whose base folder, data folder and log all lie in a temporary
 * directory. TestHub redirects the environment first and builds the app last; its destructor takes
 * the app down before it restores the environment. Because environment, logger and singletons are
 * process-wide, two hubs must not overlap.
 */
#pragma once
// A real AppCore over a throw-away base folder, with ports that record what the user would have
// seen. Build one per test; it restores the base-folder variable and the paths when it goes.
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/app_core.h"
#include "base/ports.h"
#include "engine/settings/util_service.h"
#include "engine/catalogue/versions.h"
#include "base/log/logger.h"
#include "support/temp_dir.h"

namespace quelt::test {

// Each recording method takes the mutex, so a test that reads the lists while work may still be
// running has to hold it too.
struct RecordingProgress : ProgressSink {
    struct Shown {
        std::string status;
        double progress, max_progress;
    };
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<double> percents;
    int completions = 0;
    void show(const std::string& status, double progress, double max_progress) override {
        std::lock_guard lock(mutex);
        shown.push_back({status, progress, max_progress});
    }
    void update_progress(double progress, double max_progress) override {
        std::lock_guard lock(mutex);
        // Stored as a percentage: 3 of 4 becomes 75.
        percents.push_back(progress / max_progress * 100);
    }
    void installation_complete(const std::optional<std::string>&, bool) override {
        std::lock_guard lock(mutex);
        ++completions;
    }
    void hide() override {}
    void reset_closed_manually() override {}
};

struct RecordingNotifier : Notifier {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> alerts;
    void show_alert(const std::string& message, bool is_warning) override {
        std::lock_guard lock(mutex);
        alerts.emplace_back(message, is_warning);
    }
    // Answers no at once, within the call, so nothing waits for a user.
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)> callback) override {
        if (callback) callback(false);
    }
};

class TestHub {
public:
    explicit TestHub(WindowControl* window = nullptr) {
        if (const char* old = std::getenv("QVR_APP_BASE")) saved_ = old;
        ::setenv("QVR_APP_BASE", base_.path().c_str(), 1);
        // The user's token secret stays in the run's folder, never in the real home.
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_data_home_ = old;
        ::setenv("XDG_DATA_HOME", (base_.path() / "data").c_str(), 1);
        Logger::setup_for_places({base_.path()});
        UtilService::instance().set_resource_dir(std::filesystem::path(QUELT_ASSETS_DIR).parent_path());
        // Held in an optional so that it can be built after the environment, logger and resource
        // folder are set. The ports are passed by pointer and stay owned by the hub or the caller.
        app_.emplace(AppPorts{&progress, &alert, nullptr, window});
    }
    // The app goes first, while its folders and ports still exist. util::init runs after the
    // variables are back, so that the paths follow the restored values.
    ~TestHub() {
        app_.reset();
        Versions::reset_instance();
        if (saved_) ::setenv("QVR_APP_BASE", saved_->c_str(), 1);
        else ::unsetenv("QVR_APP_BASE");
        if (saved_data_home_) ::setenv("XDG_DATA_HOME", saved_data_home_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        util::init();
        Logger::reset_for_tests();
    }
    AppCore& app() { return *app_; }
    std::filesystem::path minecraft_dir() const { return base_.path() / "minecraft"; }
    std::string log_text() const { return read_text(base_.path() / "app.log"); }

    RecordingProgress progress;
    RecordingNotifier alert;

private:
    TempDir base_;
    std::optional<std::string> saved_;
    std::optional<std::string> saved_data_home_;
    std::optional<AppCore> app_;
};

}  // namespace quelt::test
