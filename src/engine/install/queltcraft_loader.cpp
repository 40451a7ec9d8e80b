/*
 * Turns a pack's entry on the pack server into an installed version, and reads Java arguments out
 * of such an entry. The install looks the pack up, copies its settings into the record, downloads
 * the pack's files, hands the record to the installer of the loader the pack names, and then saves
 * it under this loader's own name. Steps fill in record fields that later ones read, so their
 * order matters. Missing mandatory data or a failed file ends the install with an exception before
 * that final save.
 */
#include "engine/install/queltcraft_loader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/context/run_context.h"
#include "engine/services/async_downloader.h"
#include "base/fs/confined_path.h"
#include "engine/install/download_failures.h"
#include "engine/install/launcher.h"
#include "engine/install/pack_folder.h"
#include "engine/catalogue/version.h"
#include "base/log/logger.h"
#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// A text member of a server object; anything else counts as missing.
std::string text_of(const json& object, const char* key) {
    // The type is tested before the read, so a number, null or list under the key gives "" instead
    // of a json exception, and callers need to test only for empty.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return "";
    return object[key].get<std::string>();
}

// An empty text becomes no value, so a pack that sends "loader_version": "" is treated like one
// that leaves it out.
std::optional<std::string> text_or_none(const json& object, const char* key) {
    std::string value = text_of(object, key);
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

// Only a real JSON true counts: 1 and "true" both give false.
bool flag_of(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

}  // namespace

QueltCraftLoader::QueltCraftLoader(RunContext* run) : BaseLoader(run), api_(run ? QueltCraftAPI(*run) : QueltCraftAPI()) {}

std::string QueltCraftLoader::trans(const std::string& key, const NamedValues& values) const {
    return run_ ? run_->trans(key, values) : key;
}

std::vector<std::string> QueltCraftLoader::versions() const { return api_.get_versions(); }

// Takes the first candidate that is a list or a text, in the order pushed here, and passes over
// one of another type. With no such candidate the record's options stay untouched, whereas a
// chosen but empty one removes "jvmArguments".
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
        // An element that is not a text is kept in its JSON form, so the number 512 becomes the
        // argument "512".
        for (const auto& element : *chosen) keep(element.is_string() ? element.get<std::string>() : element.dump());
    } else {
        std::string text = chosen->get<std::string>();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        size_t start = 0;
        // When no line break is left, `end` becomes the text's size, so the last piece is still
        // kept and the next start lies past the size. For "-Xmx2G\n\n-Xms1G" (14 characters)
        // `start` goes 0, 7, 8 and then 15, which ends the loop; `keep` drops the blank piece at
        // 7.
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
        // Must be read before the record changes: `version` may name the pack here, but further
        // down it is overwritten with the game's version.
        const std::string pack_id = record.version && !record.version->empty() ? *record.version : record.id;
        PackFolderGuard guard(stdfs::absolute(install_dir() / record.version_id));
        const stdfs::path game_dir = stdfs::absolute(get_game_path(record.version_id));
        Logger::info("Installing QueltCraft modpack: " + pack_id);

        const json pack = api_.get_versions(pack_id);
        if (!pack.is_object() || pack.empty())
            throw std::runtime_error("No version data found for the specified version: " + pack_id);
        if (!pack.contains("client") || !pack["client"].is_object() || pack["client"].empty())
            throw std::runtime_error("'client' field missing in API response for version " + pack_id);
        const json& client = pack["client"];

        // The install dialog offers packs by their title; the record keeps the pack's own id, which
        // Home and the file sync before a start look the pack up by.
        std::string own_id = text_of(client, "ver_id");
        // For a blank id the first erase removes everything and the second starts at npos + 1,
        // which is 0, so the result is empty and pack_id is used instead.
        own_id.erase(0, own_id.find_first_not_of(" \t\r\n"));
        own_id.erase(own_id.find_last_not_of(" \t\r\n") + 1);
        record.id = own_id.empty() ? pack_id : own_id;
        const std::string game_version = text_of(client, "version");
        if (game_version.empty()) throw std::runtime_error("'version' field missing in client data for " + pack_id);
        record.version = game_version;
        record.loader_version = text_or_none(client, "loader_version");
        record.force_update = flag_of(client, "force_update");
        record.image = text_or_none(client, "image");
        // Replaces the record's options outright, so the Java arguments have to be applied after
        // this line or they would be lost.
        record.options = client.contains("options") && client["options"].is_object() ? client["options"] : json::object();
        apply_jvm_arguments(record, client);

        const std::string loader = text_of(client, "loader");
        if (loader.empty()) throw std::runtime_error("'loader' field missing in client data for " + pack_id);
        // A pack installer here would recurse into itself or need a record of another kind.
        if (Launcher::installs_packs(loader))
            throw std::runtime_error("Pack " + pack_id + " names '" + loader + "', which is not a game or mod loader");
        // The pack's files come first: the base installer saves the record, and the catalogue may
        // only list the pack once everything is in place.
        fetch_pack_files(record.id, game_dir);
        Logger::info("Installing base loader " + loader + " for Minecraft " + game_version);
        // The completion passed on is empty, so that `on_done` runs just once, after the final
        // save below.
        Launcher::get_loader(loader)->install(record, {}, std::nullopt, record.loader_version);

        // The base installer has already saved the record, but without these two values; the
        // second save stores them.
        record.path = game_dir.string();
        record.client = get_name();
        record.save();
        guard.keep();
        if (on_done) on_done();
    });
}

void QueltCraftLoader::fetch_pack_files(const std::string& pack_id, const stdfs::path& game_dir) {
    // No value means the list could not be had; an empty list is a valid answer and passes this
    // test.
    const auto files = api_.get_version_files(pack_id);
    if (!files) throw std::runtime_error("Could not retrieve version files from API for " + pack_id);
    const auto callbacks = callbacks_or_none();
    DownloadFilesSummary summary;
    // A failed file is only counted, so the remaining files are still tried and the summary can
    // carry the errors of all of them.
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
        auto& digests = pack_digests(minecraft_dir_);
        for (const auto& file : *files) count(api_.download_file(game_dir, file, &callbacks, &digests));
        // Saved before the summary is checked, because that check may throw and the digests
        // gathered so far would then not be stored.
        digests.save();
    }
    require_all_downloaded(summary);
}

}  // namespace quelt
