#pragma once
// Installs a pack of the maker's pack server as a version and, before each launch of a pack with
// `force_update`, brings it in step with the server: loader, options and exactly the server's mod
// files. Get it from the Launcher as "queltcraft"; the record names the pack in `version` or `id`.
// An install is whole or fails: any file that cannot be fetched and checked stops it unsaved.
#include <memory>

#include "engine/services/queltcraft_api.h"
#include "engine/install/base_loader.h"

namespace quelt {

class QueltCraftLoader : public BaseLoader {
public:
    static constexpr int SYNC_WORKERS = 4;

    explicit QueltCraftLoader(RunContext* run = nullptr);

    std::string get_id() const override { return "queltcraft"; }
    std::string get_name() const override { return "QueltCraft"; }
    // The Java path and loader version arguments are not used: the pack names its own.
    void install(Version& record, const Completion& on_done = {},
                 const std::optional<std::string>& java_path = std::nullopt,
                 const std::optional<std::string>& loader_version = std::nullopt) override;
    // The names of the server's packs.
    std::vector<std::string> versions() const override;
    // Never throws for server trouble: it logs and leaves the version as it was. Throws
    // PackSyncError when a listed mod cannot be had; the version then stays as it was too.
    void sync_update(Version& record) override;

    // Sets the record's "jvmArguments" option from the pack's `jvm_arguments` (a list or a text
    // of one argument per line), else from its options' "jvm_arguments" or "jvmArguments".
    static void apply_jvm_arguments(Version& record, const json& pack_client);

private:
    // Every file of the pack into `game_dir` (only the archive when the list holds "data.zip");
    // throws when the list cannot be had or any file fails.
    void fetch_pack_files(const std::string& pack_id, const std::filesystem::path& game_dir);
    // True once the mods folder holds exactly the listed mods; false when it was left alone
    // (no list, a linked folder). Throws PackSyncError when a listed mod cannot be had.
    bool sync_mods(const Version& record, const std::string& pack_id);
    std::string trans(const std::string& key, const NamedValues& values = {}) const;

    // The API keeps its caches class-wide; one client per loader is enough.
    mutable QueltCraftAPI api_;
};

}  // namespace quelt
