/*
 * Runs the three commands that carry a version into or out of a file or another launcher's folder,
 * leaving the real work to the engine. Each one settles names and paths first, then calls the
 * engine inside a try block that turns exceptions into a log record, a line on err and a failure
 * code. The two commands that create a version ask whether its name is free before they open the
 * source. Each reads args[0] and args[1] unchecked, so the dispatcher must pass at least two
 * words.
 */
#include "pack_commands.h"

#include <filesystem>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "cli_commands.h"
#include "engine/catalogue/versions.h"
#include "engine/launch/version_actions.h"
#include "engine/mods/mod_folders.h"
#include "engine/packs/mrpack_index.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"
#include "engine/transfer/instance_import.h"
#include "engine/transfer/mrpack_export.h"
#include "engine/views/pack_import_rules.h"

namespace quelt::cli {

namespace stdfs = std::filesystem;

namespace {

// Shared ending for a caught exception: the log gets the context in `what`, the user just the
// error text. It returns the exit code, so a handler can return the call directly.
int failed(const std::string& what, const std::exception& error, std::ostream& err) {
    Logger::error(what + " failed: " + error.what());
    err << "error: " << error.what() << '\n';
    return EXIT_FAILURE_CODE;
}

}  // namespace

int export_mrpack_command(AppCore&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Any third word other than --with-saves is a usage error, so a mistyped flag stops the export
    // and doesn't silently leave the saves out.
    const bool with_saves = args.size() == 3 && args[2] == "--with-saves";
    if (args.size() == 3 && !with_saves) {
        err << "error: usage: queltlauncher-cli export-mrpack NAME OUT.mrpack [--with-saves]\n";
        return EXIT_USAGE;
    }
    const std::string name = trim_whitespace(args[0]);
    auto record = Versions::instance().get_by_name(name);
    if (!record) record = Versions::instance().get(name);
    // Folders are worked out only for a record that was found; a version without folders gets the
    // same message as an unknown name.
    const auto folders = record ? mod_folders(*record, util::minecraft_dir()) : std::nullopt;
    if (!record || !folders) {
        err << "error: no installed version named '" << name << "'\n";
        return EXIT_FAILURE_CODE;
    }
    // Made absolute so that the path printed at the end is complete, whatever folder the command
    // was run from.
    const stdfs::path target = stdfs::absolute(args[1]);
    try {
        const auto result = export_mrpack(*record, folders->game_dir, target, {.with_saves = with_saves});
        // A failed lookup is a notice, not an error: the pack has been written and the command
        // still returns EXIT_OK.
        if (!result.lookup_error.empty())
            err << "notice: Modrinth could not be asked which files it publishes, so all of them are inside the pack: "
                << result.lookup_error << '\n';
        out << target.string() << ": " << result.download_entries << " files to download, " << result.override_files
            << " files inside\n";
        return EXIT_OK;
    } catch (const std::exception& error) {
        return failed("Export of " + name, error, err);
    }
}

int install_mrpack_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(args[0]);
    const stdfs::path file = stdfs::absolute(trim_whitespace(args[1]));
    if (!name_is_free(app, name, err)) return EXIT_FAILURE_CODE;
    packs::MrpackIndex index;
    try {
        // Read first, so a file that is no pack is refused before anything is made.
        index = packs::read_mrpack_index(file);
    } catch (const std::exception& error) {
        return failed("Modrinth pack " + file.string(), error, err);
    }
    // The record takes the user's name, the version id from the index and the absolute path of the
    // pack, which install_version then works from.
    Version record = local_mrpack_record(name, index.version_id, file.string());
    try {
        // This has its own handler because the user gets a translated message, while the log keeps
        // the plain one. A pack whose index has no name is shown by its file name.
        install_version(record);
    } catch (const std::exception& error) {
        Logger::error("Failed to install Modrinth pack " + file.string() + ": " + error.what());
        err << "error: "
            << app.trans("version_install_error",
                         {{"client", "Modrinth"}, {"version", index.name.empty() ? file.filename().string() : index.name}, {"error", error.what()}})
            << '\n';
        return EXIT_FAILURE_CODE;
    }
    out << app.trans("version_install_success", {{"version", record.name}}) << '\n';
    return EXIT_OK;
}

int import_instance_command(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(args[0]);
    const stdfs::path source = stdfs::absolute(trim_whitespace(args[1]));
    if (!name_is_free(app, name, err)) return EXIT_FAILURE_CODE;
    try {
        // The name comes from the command line, the game version and loader from what the import
        // found in the source.
        const auto imported = import_instance(name, source);
        const auto& components = imported.components;
        out << imported.record.name << ": Minecraft " << components.game_version;
        // The loader part is left out for an instance without one, giving for example "Old:
        // Minecraft 1.20.1, 35 files".
        if (components.loader) out << ", " << *components.loader << ' ' << components.loader_version;
        out << ", " << imported.files << " files\n";
        return EXIT_OK;
    } catch (const std::exception& error) {
        return failed("Import of " + source.string(), error, err);
    }
}

}  // namespace quelt::cli
