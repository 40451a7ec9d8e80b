#pragma once
// The common base of every installer: install session, progress, the Java runtime a game version
// needs, the plain game version and mod loaders through the game library, and the check-and-repair
// step run before each launch. Installers derive from it; callers get them from the Launcher.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors/error_kind.h"
#include "engine/install/integrity_checker.h"
#include "gamelib/install_callbacks.h"
#include "gamelib/mod_loader.h"

namespace quelt {

class RunContext;
class Version;

// A version that could not be brought in step with its source and must not start as it is (a
// listed file could not be fetched); the message names what is missing. Its folder and record
// are left as they were before the attempt.
class PackSyncError : public KindedError {
public:
    using KindedError::KindedError;
};

class BaseLoader {
public:
    using Completion = std::function<void()>;

    // Takes the run it works for (none is fine: then only the log hears from the installer) and
    // the game folder as it is now.
    explicit BaseLoader(RunContext* run = nullptr);
    virtual ~BaseLoader() = default;
    BaseLoader(const BaseLoader&) = delete;
    BaseLoader& operator=(const BaseLoader&) = delete;

    virtual std::string get_id() const = 0;
    virtual std::string get_name() const = 0;
    // Installs what the record describes, fills it and saves it. Opens the install session first
    // and closes it in every case; throws on failure, and the record is then not saved.
    virtual void install(Version& record, const Completion& on_done = {},
                         const std::optional<std::string>& java_path = std::nullopt,
                         const std::optional<std::string>& loader_version = std::nullopt) = 0;
    // What the install dialog offers for this installer.
    virtual std::vector<std::string> versions() const = 0;
    // Whether `install` installs the loader version it is given (mod loaders only).
    virtual bool takes_loader_version() const { return false; }
    // Brings an installed record in step with its source; only pack installers do anything.
    // Throws PackSyncError when the version must not start.
    virtual void sync_update(Version& record) {}
    // Whether the launch version is usable, repairing it first when needed. Never throws.
    virtual bool verify_and_repair_version(const std::string& version_id,
                                           const std::optional<std::string>& mc_version = std::nullopt);

    // "java.exe", then "java", then "MinecraftJava.exe" anywhere below `dir` (regular files).
    static std::optional<std::string> find_java_executable(const std::filesystem::path& dir);
    // The Java of the managed runtime the game version needs, installing the runtime first when
    // missing; no value when no runtime can be resolved.
    std::optional<std::string> get_version_java_path(const std::string& version);
    std::filesystem::path loaders_path(const std::optional<std::string>& version_id = std::nullopt) const;
    bool loader_exists(const std::optional<std::string>& version_id) const;
    // Progress callbacks on the run's overlay; no value (and a warning) without a run.
    std::optional<gamelib::InstallCallbacks> install_callback() const;
    void start_install_session() const;
    // Also drops the installed-versions cache, so lookups after an install see what it added.
    void close_install_session() const;
    // The record's own game folder under "games", created when missing.
    std::filesystem::path get_game_path(const std::string& version_id) const;
    void update_progress(const std::string& status = "", double progress = 0, double max_progress = 100) const;

    void _install_minecraft_if_needed(const std::string& mc_version);
    // The game library's mod loader for the id. Logs, warns the user and rethrows when the
    // library does not know it.
    virtual std::shared_ptr<const gamelib::ModLoader> _get_mod_loader_instance(const std::string& loader_id) const;
    // Installs the requested loader version (the newest when none is asked for) unless its launch
    // version is already there; a requested version the library does not publish for the game
    // version is an error that names it. Without `java_path`, the game's Java runtime is
    // installed in the same download (get_version_java_path finds it afterwards). Returns the
    // launch version name and the loader version actually installed.
    std::pair<std::string, std::string> _install_mod_loader(const std::string& mc_version, const std::string& loader_id,
                                                            const std::optional<std::string>& loader_version = std::nullopt,
                                                            const std::optional<std::string>& java_path = std::nullopt);

    RunContext* run() const { return run_; }
    const std::filesystem::path& minecraft_dir() const { return minecraft_dir_; }
    const std::filesystem::path& install_dir() const { return install_dir_; }
    const IntegrityChecker& integrity_checker() const { return integrity_checker_; }

protected:
    // Runs `work` inside the install session: opened first, closed however `work` ends.
    void within_install_session(const std::function<void()>& work) const;
    gamelib::InstallCallbacks callbacks_or_none() const;

    RunContext* run_;
    std::filesystem::path minecraft_dir_;
    std::filesystem::path install_dir_;
    IntegrityChecker integrity_checker_;
};

}  // namespace quelt
