#include "engine/install/queltcraft_loader.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/context/run_context.h"
#include "engine/services/async_downloader.h"
#include "base/fs/confined_path.h"
#include "engine/install/download_failures.h"
#include "engine/install/launcher.h"
#include "engine/catalogue/version.h"
#include "base/log/logger.h"
#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// A text member of a server object; anything else counts as missing.
std::string text_of(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return "";
    return object[key].get<std::string>();
}

std::optional<std::string> text_or_none(const json& object, const char* key) {
    std::string value = text_of(object, key);
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

bool flag_of(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// Where a file record lands below the version's folder, as a relative "/" path.
std::string record_relative_path(const json& record, const std::string& name) {
    std::string path = text_of(record, "path");
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    std::string folder = path;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const auto cut = folder.rfind('/');
    const std::string last = cut == std::string::npos ? folder : folder.substr(cut + 1);
    if (last == name) return folder;
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

QueltCraftLoader::QueltCraftLoader(RunContext* run) : BaseLoader(run), api_(run ? QueltCraftAPI(*run) : QueltCraftAPI()) {}

std::string QueltCraftLoader::trans(const std::string& key, const NamedValues& values) const {
    return run_ ? run_->trans(key, values) : key;
}

std::vector<std::string> QueltCraftLoader::versions() const { return api_.get_versions(); }

void QueltCraftLoader::apply_jvm_arguments(Version& record, const json& pack_client) {
    std::vector<const json*> candidates;
    if (pack_client.contains("jvm_arguments") && !pack_client["jvm_arguments"].is_null())
        candidates.push_back(&pack_client["jvm_arguments"]);
    if (pack_client.contains("options") && pack_client["options"].is_object()) {
        for (const char* key : {"jvm_arguments", "jvmArguments"})
            if (pack_client["options"].contains(key)) candidates.push_back(&pack_client["options"][key]);
    }
    const json* chosen = nullptr;
    for (const json* candidate : candidates)
        if (candidate->is_array() || candidate->is_string()) {
            chosen = candidate;
            break;
        }
    if (!chosen) return;

    std::vector<std::string> arguments;
    auto keep = [&](const std::string& text) {
        std::string argument = trim_whitespace(text);
        if (!argument.empty()) arguments.push_back(argument);
    };
    if (chosen->is_array()) {
        for (const auto& element : *chosen) keep(element.is_string() ? element.get<std::string>() : element.dump());
    } else {
        std::string text = chosen->get<std::string>();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        size_t start = 0;
        for (size_t end; start <= text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            keep(text.substr(start, end - start));
        }
    }
    json options = record.options.is_object() ? record.options : json::object();
    if (arguments.empty()) options.erase("jvmArguments");
    else options["jvmArguments"] = arguments;
    record.options = options;
}

void QueltCraftLoader::install(Version& record, const Completion& on_done, const std::optional<std::string>&,
                               const std::optional<std::string>&) {
    within_install_session([&] {
        const std::string pack_id = record.version && !record.version->empty() ? *record.version : record.id;
        const stdfs::path game_dir = stdfs::absolute(get_game_path(record.version_id));
        Logger::info("Installing QueltCraft modpack: " + pack_id);

        const json pack = api_.get_versions(pack_id);
        if (!pack.is_object() || pack.empty())
            throw std::runtime_error("No version data found for the specified version: " + pack_id);
        if (!pack.contains("client") || !pack["client"].is_object() || pack["client"].empty())
            throw std::runtime_error("'client' field missing in API response for version " + pack_id);
        const json& client = pack["client"];

        record.id = pack_id;
        const std::string game_version = text_of(client, "version");
        if (game_version.empty()) throw std::runtime_error("'version' field missing in client data for " + pack_id);
        record.version = game_version;
        record.loader_version = text_or_none(client, "loader_version");
        record.force_update = flag_of(client, "force_update");
        record.image = text_or_none(client, "image");
        record.options = client.contains("options") && client["options"].is_object() ? client["options"] : json::object();
        apply_jvm_arguments(record, client);

        const std::string loader = text_of(client, "loader");
        if (loader.empty()) throw std::runtime_error("'loader' field missing in client data for " + pack_id);
        // A pack installer here would recurse into itself or need a record of another kind.
        if (Launcher::installs_packs(loader))
            throw std::runtime_error("Pack " + pack_id + " names '" + loader + "', which is not a game or mod loader");
        // The pack's files come first: the base installer saves the record, and the catalogue may
        // only list the pack once everything is in place.
        fetch_pack_files(pack_id, game_dir);
        Logger::info("Installing base loader " + loader + " for Minecraft " + game_version);
        Launcher::get_loader(loader)->install(record, {}, std::nullopt, record.loader_version);

        record.path = game_dir.string();
        record.client = get_name();
        record.save();
        if (on_done) on_done();
    });
}

void QueltCraftLoader::fetch_pack_files(const std::string& pack_id, const stdfs::path& game_dir) {
    const auto files = api_.get_version_files(pack_id);
    if (!files) throw std::runtime_error("Could not retrieve version files from API for " + pack_id);
    const auto callbacks = callbacks_or_none();
    DownloadFilesSummary summary;
    auto count = [&](const QueltCraftAPI::FileFetch& fetch) {
        if (fetch) {
            ++summary.success;
        } else {
            ++summary.failed;
            summary.errors.push_back(fetch.error);
        }
    };
    const auto archive = std::find_if(files->begin(), files->end(),
                                      [](const json& file) { return text_of(file, "name") == "data.zip"; });
    if (archive != files->end()) {
        count(api_.download_and_extract_zip(game_dir, *archive, &callbacks));
    } else {
        for (const auto& file : *files) count(api_.download_file(game_dir, file, &callbacks));
    }
    require_all_downloaded(summary);
}

void QueltCraftLoader::sync_update(Version& record) {
    const std::string pack_id = record.id;
    within_install_session([&] {
        try {
            if (run_) run_->alert().show_alert(trans("syncing_files_check"));
            const json pack = api_.get_versions(pack_id);
            if (!pack.is_object() || !pack.contains("client") || !pack["client"].is_object()) {
                Logger::error("Could not retrieve version info for " + pack_id);
                return;
            }
            const json& client = pack["client"];
            const std::string game_version = text_of(client, "version");
            const std::string loader = text_of(client, "loader");
            const std::string loader_version = text_of(client, "loader_version");

            const bool changed = record.version.value_or("") != game_version ||
                                 record.loader_version.value_or("") != loader_version || record.loader.value_or("") != loader;
            if (changed) {
                std::string launch_version = game_version;
                std::optional<std::string> installed_version;
                try {
                    if (loader == "minecraft") {
                        // A plain-game pack has no mod loader to install; its launch version is the game.
                        _install_minecraft_if_needed(game_version);
                    } else {
                        auto [launch, actual] = _install_mod_loader(
                            game_version, loader, loader_version.empty() ? std::nullopt : std::optional<std::string>(loader_version));
                        launch_version = launch;
                        installed_version = actual;
                    }
                } catch (const std::exception& e) {
                    Logger::error(std::string("Failed to install mod loader: ") + e.what());
                    return;
                }
                record.client = get_name();
                record.loader = launch_version;
                record.loader_version = installed_version;
                record.version = game_version;
            } else {
                if (!loader.empty()) record.loader = loader;
                if (!loader_version.empty()) record.loader_version = loader_version;
                if (!game_version.empty()) record.version = game_version;
            }
            record.image = text_or_none(client, "image");
            record.force_update = flag_of(client, "force_update");

            json options = record.options.is_object() ? record.options : json::object();
            if (client.contains("options") && client["options"].is_object()) {
                for (const auto& [key, value] : client["options"].items()) {
                    if (key == "server") {
                        // A server the user chose for this version is never replaced.
                        const bool given = !value.is_null() && !(value.is_object() && value.empty()) &&
                                           !(value.is_string() && value.get<std::string>().empty());
                        if (given && !options.contains("server")) options["server"] = value;
                        continue;
                    }
                    options[key] = value;
                }
            }
            record.options = options;
            apply_jvm_arguments(record, client);
            const auto java = get_version_java_path(game_version);
            record.options["executablePath"] = java ? json(*java) : json(nullptr);
            record.save();

            sync_mods(record, pack_id);
        } catch (const std::exception& e) {
            // A launch goes on with the version as it is; the next launch tries again.
            Logger::error("Synchronisation of " + pack_id + " failed: " + e.what());
        }
    });
}

void QueltCraftLoader::sync_mods(Version& record, const std::string& pack_id) {
    stdfs::path version_dir = record.path && !record.path->empty() ? stdfs::path(*record.path) : get_game_path(record.version_id);
    if (version_dir.is_relative()) version_dir = minecraft_dir_ / version_dir;
    const stdfs::path mods = version_dir / "mods";
    // The sync deletes files it does not know: through a link to another folder (a shared mods
    // folder, a home directory) it would delete the user's own files.
    if (!fs::resolves_inside(version_dir, mods)) {
        Logger::warning("Not synchronising mods of " + pack_id + ": " + mods.string() +
                        " leads outside the version's folder");
        return;
    }
    stdfs::create_directories(mods);

    const auto files = api_.get_version_files(pack_id);
    if (!files) {
        Logger::error("API mods for version " + pack_id + " could not be retrieved");
        return;
    }
    std::vector<json> kept;
    std::set<std::string> names;
    for (const auto& file : *files) {
        if (!text_of(file, "path").starts_with("/mods/")) continue;
        kept.push_back(file);
        if (!text_of(file, "name").empty()) names.insert(text_of(file, "name"));
    }

    for (const auto& entry : stdfs::directory_iterator(mods)) {
        std::error_code ec;
        if (stdfs::is_directory(entry.symlink_status(ec))) continue;
        const std::string mod_name = entry.path().filename().string();
        if (names.count(mod_name)) continue;
        stdfs::remove(entry.path(), ec);
        if (ec) Logger::error("Could not remove mod " + mod_name + ": " + ec.message());
        else Logger::info("Removed outdated mod: " + mod_name);
    }

    std::stable_sort(kept.begin(), kept.end(),
                     [](const json& a, const json& b) { return text_of(a, "name") < text_of(b, "name"); });
    const AsyncDownloader downloader(SYNC_WORKERS);
    std::vector<DownloadTask> tasks;
    std::set<stdfs::path> destinations;
    size_t eligible = 0;
    for (const auto& file : kept) {
        const std::string name = text_of(file, "name");
        if (name.empty()) continue;
        const std::string url = text_of(file, "download_url");
        if (url.empty()) {
            Logger::warning("No download_url for mod: " + name);
            continue;
        }
        ++eligible;
        const std::string relative = record_relative_path(file, name);
        const auto destination = fs::confined_path(version_dir, relative);
        if (!destination || !fs::resolves_inside(version_dir, *destination)) {
            Logger::warning("Skipping mod outside the version directory: " + relative);
            continue;
        }
        DownloadTask task(url, *destination, file_record_size(file), file_record_sha1(file), name, file, true);
        if (downloader._should_skip(task) || !destinations.insert(*destination).second) continue;
        tasks.push_back(std::move(task));
    }

    auto complete = [&] {
        const std::string done = trans("syncing_files_complete", {{"version", record.name}});
        if (run_) {
            run_->alert().show_alert(done);
            run_->progressbar().installation_complete(done);
        }
    };
    if (tasks.empty()) {
        if (eligible == 0) Logger::warning("No download tasks created!");
        else Logger::info("All mods already present for version " + pack_id);
        complete();
        return;
    }
    if (run_) run_->alert().show_alert(trans("syncing_files"));
    Logger::info("Preparing to download " + std::to_string(tasks.size()) + " mods");
    Logger::info("Starting parallel download of " + std::to_string(tasks.size()) + " mods");
    const auto summary = downloader.download_files(
        tasks,
        [&](size_t done, size_t total, const std::string& message) {
            update_progress(message, static_cast<double>(done), static_cast<double>(total));
        },
        false);
    Logger::info("Download results: " + std::to_string(summary.success) + " success, " + std::to_string(summary.failed) +
                 " failed, " + std::to_string(summary.skipped) + " skipped");
    for (size_t i = 0; i < summary.errors.size() && i < 5; ++i) Logger::error("Download error: " + summary.errors[i]);
    complete();
    Logger::info("Mods synchronization complete for version: " + pack_id);
}

}  // namespace quelt
