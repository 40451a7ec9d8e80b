/*
 * Checks the words of a `mods` command, finds the version they name and passes it to one handler
 * per kind of action. The version record and its folders travel together as a ModsTarget, which
 * exists only for a version that can take mods, so the handlers don't test for that again. Each
 * handler scans the mods folder afresh and keeps no state between commands. Results go to out,
 * errors and side notices to err, and the handlers for adding and changing mods turn engine
 * exceptions into a failure code.
 */
#include "mod_commands.h"

#include <filesystem>
#include <optional>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "cli_commands.h"
#include "engine/catalogue/versions.h"
#include "engine/mods/mod_files.h"
#include "engine/mods/mod_folders.h"
#include "engine/mods/mod_install.h"
#include "engine/mods/mod_listing.h"
#include "engine/mods/mod_updates.h"
#include "engine/services/modrinth_api.h"
#include "engine/session/app_core.h"
#include "engine/settings/util_service.h"

namespace quelt::cli {

namespace {

struct ModsTarget {
    Version record;
    ModFolders folders;
};

int usage(std::ostream& err) {
    err << "error: usage: queltlauncher-cli " << MODS_USAGE << '\n';
    return EXIT_USAGE;
}

// Tries the text as a name, then as an id. An empty result means the reason is already written to
// err, so the caller has only to return a failure code.
std::optional<ModsTarget> find_target(const std::string& name, std::ostream& err) {
    auto& versions = Versions::instance();
    auto record = versions.get_by_name(name);
    if (!record) record = versions.get(name);
    if (!record) {
        err << "error: no version named '" << name << "'\n";
        return std::nullopt;
    }
    const auto folders = mod_folders(*record, util::minecraft_dir());
    // Both tests are needed: the first asks whether the version supports mods, the second whether
    // folders could be worked out for it. Past this point folders can be dereferenced.
    if (!mods_supported(*record) || !folders) {
        err << "error: the version '" << name << "' takes no mods (it has no mod loader)\n";
        return std::nullopt;
    }
    return ModsTarget{*record, *folders};
}

// The mod a command names: by its name on disk as `list` shows it, or by its name without
// ".disabled".
std::optional<ModEntry> find_mod(const std::vector<ModEntry>& mods, const std::string& file) {
    // Two passes, so an exact name on disk wins. With both a.jar and a.jar.disabled present,
    // "a.jar" picks the enabled file and "a.jar.disabled" the other; with only a.jar.disabled
    // there, "a.jar" finds it in the second pass.
    for (const auto& mod : mods)
        if (mod.path.filename().string() == file) return mod;
    for (const auto& mod : mods)
        if (mod.filename == file) return mod;
    return std::nullopt;
}

// Keeps a column from being empty in the tab-separated list, so a line split on runs of whitespace
// doesn't lose a field.
std::string or_dash(const std::string& text) { return text.empty() ? "-" : text; }

int list_mods(const ModsTarget& target, bool as_json, std::ostream& out) {
    const auto mods = scan_mods(target.folders.mods);
    if (as_json) {
        out << mod_listing(mods).dump(2) << '\n';
        return EXIT_OK;
    }
    for (const auto& mod : mods)
        out << mod.path.filename().string() << '\t' << (mod.enabled ? "on" : "off") << '\t' << or_dash(mod.meta.id) << '\t'
            << or_dash(mod.meta.name) << '\t' << or_dash(mod.meta.version) << '\n';
    return EXIT_OK;
}

// Looks the project up, plans the install against the mods already in the folder, then carries the
// plan out. Without a version_id the choice of version is left to plan_mod_install, which gets the
// game version and loader in `wanted`.
int add_mod(const ModsTarget& target, const std::string& project, const std::optional<std::string>& version_id,
            std::ostream& out, std::ostream& err) {
    const ModTarget wanted{target.record.version, modrinth_loader_key(target.record)};
    try {
        // A slug names the project too; the plan works with its id.
        const json found = ModrinthAPI::get_mod(project);
        // The word the user typed is handed over as the fallback for both the id and the title.
        const std::string project_id = text_member(found, "id", project);
        const std::string title = text_member(found, "title", project);
        const auto mods = scan_mods(target.folders.mods);
        const auto plan = plan_mod_install(project_id, title, wanted, mods, target.folders.mods, version_id);
        Logger::info("Installing mod version: " + text_member(plan.mods[0].version, "version_number") + " for MC " +
                     wanted.game_version.value_or("") + " " + wanted.loader.value_or(""));
        // New file names go to out one per line, while mods that were already there go to err, so
        // a script reading out sees just what was added.
        for (const auto& path : install_planned_mods(plan, target.folders.mods)) out << path.filename().string() << '\n';
        for (const auto& present : plan.present) err << "already installed: " << present << '\n';
        return EXIT_OK;
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to install mod: ") + error.what());
        err << "error: " << error.what() << '\n';
        return EXIT_FAILURE_CODE;
    }
}

// Handles remove, enable and disable. Any action other than "remove" and "enable" is treated as a
// disable, so the caller must have checked the word first.
int change_mod(const ModsTarget& target, const std::string& action, const std::string& file, std::ostream& out,
               std::ostream& err) {
    const auto mod = find_mod(scan_mods(target.folders.mods), file);
    if (!mod) {
        err << "error: no mod named '" << file << "' (see the names `list` shows)\n";
        return EXIT_FAILURE_CODE;
    }
    try {
        if (action == "remove") {
            delete_mod(*mod);
            out << mod->path.filename().string() << '\n';
        } else if ((action == "enable") == mod->enabled) {
            out << mod->path.filename().string() << " is already " << (mod->enabled ? "enabled" : "disabled") << '\n';
        } else {
            // Prints the name after the change, which is the one a later command can use.
            out << toggle_disabled_name(mod->path, mod->enabled).filename().string() << '\n';
        }
        return EXIT_OK;
    } catch (const std::exception& error) {
        Logger::error("Failed to " + action + " mod: " + error.what());
        err << "error: " << error.what() << '\n';
        return EXIT_FAILURE_CODE;
    }
}

int update_mods(const ModsTarget& target, const std::optional<std::string>& file, std::ostream& out, std::ostream& err) {
    auto mods = scan_mods(target.folders.mods);
    if (file) {
        const auto mod = find_mod(mods, *file);
        if (!mod) {
            err << "error: no mod named '" << *file << "' (see the names `list` shows)\n";
            return EXIT_FAILURE_CODE;
        }
        // Narrowing the list to one mod also narrows the totals printed at the end to that mod.
        mods = {*mod};
    }
    const auto loader = modrinth_loader_key(target.record);
    // Both optionals are dereferenced for the lookup below, so this test must stay ahead of it.
    if (!target.record.version || !loader) {
        err << "error: the version's game version or loader is unknown, so no update can be looked up\n";
        return EXIT_FAILURE_CODE;
    }
    const auto updates = find_mod_updates(mods, *target.record.version, *loader);
    size_t updated = 0, failed = 0;
    // The qualifier picks the engine's function, which shares its name with this one. The callback
    // runs once per reported result, and the counters it changes are captured by reference.
    quelt::update_mods(target.folders.mods, mods, updates, [&](const ModUpdateResult& result, size_t, size_t) {
        const std::string name = result.entry.path.filename().string();
        if (result.error) {
            ++failed;
            err << "error: " << name << " could not be updated to " << result.to_version << ": " << *result.error << '\n';
            return;
        }
        ++updated;
        out << "updated " << name << ": " << or_dash(result.entry.meta.version) << " -> " << result.to_version;
        // The new file name is added only when the update changed it.
        if (result.now.filename().string() != name) out << " (now " << result.now.filename().string() << ")";
        out << '\n';
    });
    // Mods with no reported result are counted by subtraction: 5 mods with 2 updated and 1 failed
    // leave 2 without an update.
    out << updated << " updated, " << failed << " failed, " << (mods.size() - updated - failed) << " without an update\n";
    // One failed mod makes the whole command fail, even when others were updated.
    return failed == 0 ? EXIT_OK : EXIT_FAILURE_CODE;
}

}  // namespace

// Expects NAME, the action and then up to two more words. The form is checked before the version
// is looked up, so wrong usage gives the usage code even for an unknown name.
int run_mods_command(AppCore&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) return usage(err);
    const std::string& action = args[1];
    const size_t extra = args.size() - 2;
    // Later code relies on this check for its indexes: args[2] and args[3] are read only for forms
    // that have them. The && order also keeps args[2] from being read when there is no third word.
    const bool fits = (action == "list" && (extra == 0 || (extra == 1 && args[2] == "--json"))) ||
                      (action == "add" && (extra == 1 || extra == 2)) ||
                      ((action == "remove" || action == "enable" || action == "disable") && extra == 1) ||
                      (action == "update" && extra <= 1);
    if (!fits) return usage(err);
    const auto target = find_target(trim_whitespace(args[0]), err);
    if (!target) return EXIT_FAILURE_CODE;
    if (action == "list") return list_mods(*target, extra == 1, out);
    // The name, project and version id are trimmed, but file names below are passed as typed
    // because they are compared with names on disk.
    if (action == "add")
        return add_mod(*target, trim_whitespace(args[2]), extra == 2 ? std::optional(trim_whitespace(args[3])) : std::nullopt,
                       out, err);
    if (action == "update") return update_mods(*target, extra == 1 ? std::optional(args[2]) : std::nullopt, out, err);
    // Just remove, enable and disable get here, each with exactly one file name.
    return change_mod(*target, action, args[2], out, err);
}

}  // namespace quelt::cli
