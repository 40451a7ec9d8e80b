/*
 * Turns the words of a command line into a checked Command and runs it, writing answers to `out`
 * and error lines to `err`. parse_command only looks the name up and counts the arguments; what
 * they mean is checked later by the handler that run_command picks. The handlers that install a
 * version share one path: trim the arguments, refuse a bad or taken name, build a Version record,
 * and give it to run_install, which turns exceptions into messages and exit codes. A new command
 * needs an entry in syntax(), a branch in run_command and its text in print_usage, since none of
 * these is derived from another.
 */
#include "base/text/text.h"
#include "cli_commands.h"

#include "account_commands.h"
#include "launch_command.h"
#include "mod_commands.h"
#include "pack_commands.h"

#include <filesystem>
#include <map>

#include "engine/services/modrinth_api.h"
#include "engine/session/app_core.h"
#include "engine/install/curseforge_loader.h"
#include "engine/install/launcher.h"
#include "engine/catalogue/version.h"
#include "engine/catalogue/versions.h"
#include "base/log/logger.h"
#include "engine/settings/profiles.h"
#include "engine/launch/version_actions.h"
#include "engine/views/pack_import_rules.h"

namespace quelt::cli {

namespace {

// Both bounds are inclusive and count the words after the command itself, flags included: `launch
// NAME --wait` has two arguments.
struct Syntax {
    size_t min_arguments;
    size_t max_arguments;
    const char* usage;
};

// Built on the first call and shared from then on. "help" has no entry because parse_command
// answers it before looking here. The widest form sets each maximum: `mods NAME add PROJECT
// VERSION_ID` is why "mods" allows four.
const std::map<std::string, Syntax>& syntax() {
    static const std::map<std::string, Syntax> table{
        {"versions", {0, 0, "versions"}},
        {"install", {3, 4, "install NAME INSTALLER VERSION [LOADER_VERSION]"}},
        {"install-modrinth", {2, 3, "install-modrinth NAME PROJECT_ID [VERSION_ID]"}},
        {"import-curseforge", {2, 2, "import-curseforge NAME FILE"}},
        {"install-queltcraft", {1, 1, "install-queltcraft PACK"}},
        {"launch", {1, 2, "launch NAME [--wait]"}},
        {"profiles", {0, 0, "profiles"}},
        {"add-offline", {1, 1, "add-offline NAME"}},
        {"set-default", {1, 1, "set-default NAME"}},
        {"login", {0, 0, "login"}},
        {"remove-profile", {1, 1, "remove-profile NAME"}},
        {"mods", {2, 4, MODS_USAGE}},
        {"export-mrpack", {2, 3, "export-mrpack NAME OUT.mrpack [--with-saves]"}},
        {"install-mrpack", {2, 2, "install-mrpack NAME FILE.mrpack"}},
        {"import-instance", {2, 2, "import-instance NAME PATH"}},
    };
    return table;
}

// The separator goes in front of an item once `out` holds text, so "a" and "b" give "a, b" with
// nothing trailing, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// Absent values are printed as empty fields, so each row keeps its five tab-separated columns and
// a script can pick one by position.
int list_versions(std::ostream& out) {
    for (const auto& record : Versions::instance().all()) {
        out << record.version_id << '\t' << record.name << '\t' << record.client.value_or("") << '\t'
            << record.version.value_or("") << '\t' << record.loader.value_or("") << '\n';
    }
    return EXIT_OK;
}

// Runs the installer the record names; the installer fills the record and saves it.
int run_install(AppCore& app, Version& record, const std::string& what, std::ostream& out, std::ostream& err) {
    // Handlers are tried in order, so the narrower VersionKeyTaken comes before std::exception;
    // its message can then name both the key and the version that holds it. In both cases the
    // exception's own text goes to the log with `what`, while the user gets a translated line.
    try {
        install_version(record);
    } catch (const VersionKeyTaken& e) {
        Logger::error("Refused to install " + what + ": " + e.what());
        err << "error: "
            << app.trans("version_key_taken", {{"name", record.name}, {"key", e.key()}, {"existing", e.existing_name()}})
            << '\n';
        return EXIT_FAILURE_CODE;
    } catch (const std::exception& e) {
        Logger::error("Failed to install " + what + ": " + e.what());
        err << "error: "
            << app.trans("version_install_error",
                         {{"client", record.client.value_or("")}, {"version", record.version.value_or("")}, {"error", e.what()}})
            << '\n';
        return EXIT_FAILURE_CODE;
    }
    out << app.trans("version_install_success", {{"version", record.name}}) << '\n';
    return EXIT_OK;
}

int install_modrinth(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(args[0]);
    const std::string project = trim_whitespace(args[1]);
    // Empty stands for "not given", so an argument of only blanks also selects the default version
    // below.
    std::string version_id = args.size() > 2 ? trim_whitespace(args[2]) : "";
    json versions;
    std::string icon_url;
    // Both look-ups share one try block: if either throws, the command ends before a record
    // exists.
    try {
        versions = ModrinthAPI::get_versions(project);
        icon_url = text_member(ModrinthAPI::get_modpack(project), "icon_url");
    } catch (const std::exception& e) {
        Logger::error("Modrinth look-up for " + project + " failed: " + e.what());
        err << "error: " << e.what() << '\n';
        return EXIT_FAILURE_CODE;
    }
    const auto options = pack_version_options(versions);
    if (options.empty()) {
        err << "error: the Modrinth project " << project << " has no versions\n";
        return EXIT_FAILURE_CODE;
    }
    // Relies on the options being ordered newest first, and on the empty case having returned
    // above, since front() needs at least one element. It must run before the refusal check, which
    // takes the final version id.
    if (version_id.empty()) version_id = options.front().key;  // the newest
    // The modpack dialog's own checks and record: keyed by the user's name, the project in `id`.
    if (const auto refusal = modrinth_install_refusal(name, Versions::instance().all(), versions, version_id)) {
        err << "error: " << app.trans(*refusal, {{"name", name}}) << '\n';
        return EXIT_FAILURE_CODE;
    }
    // Finds the full JSON entry behind the chosen id, because the options carry only a key for it.
    // The loop runs to the end, so if two entries had the same id the later one would be used.
    json chosen;
    for (const auto& version : versions)
        if (text_member(version, "id") == version_id) chosen = version;
    Version record = modrinth_pack_record(name, chosen, icon_url);
    return run_install(app, record, "Modrinth pack " + project + " / " + version_id, out, err);
}

int import_curseforge(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(args[0]);
    // Made absolute because the path is stored in the record below; a relative one would change
    // meaning with the working directory.
    const std::filesystem::path file = std::filesystem::absolute(trim_whitespace(args[1]));
    // Checked before the manifest is read, so a taken name costs no file work.
    if (!name_is_free(app, name, err)) return EXIT_FAILURE_CODE;
    packs::LoadedManifest loaded;
    try {
        loaded = CurseForgeLoader::load_manifest(file);
    } catch (const std::exception& e) {
        Logger::error("CurseForge import of " + file.string() + " refused: " + e.what());
        err << "error: " << e.what() << '\n';
        return EXIT_FAILURE_CODE;
    }
    // This stands outside the try block above: a value that is not a string throws here and is
    // reported by the handler in main, which also answers exit code 1.
    const std::string game_version = loaded.manifest["minecraft"]["version"].get<std::string>();
    // "client" names the installer, and "options" carries what that installer needs to find the
    // pack again: the absolute path and the kind of source load_manifest detected.
    Version record(name, {{"name", name},
                          {"version", trim_whitespace(game_version)},
                          {"client", "curseforge"},
                          {"options", {{"curseforge_source_path", file.string()}, {"curseforge_source_type", loaded.source_kind}}}});
    return run_install(app, record, "CurseForge pack " + file.string(), out, err);
}

// The single PACK argument serves as id, name and version alike, so the user cannot choose a
// separate name for the installed pack.
int install_queltcraft(AppCore& app, const std::string& raw_pack, std::ostream& out, std::ostream& err) {
    const std::string pack = trim_whitespace(raw_pack);
    if (!name_is_free(app, pack, err)) return EXIT_FAILURE_CODE;
    Version record(pack, {{"id", pack}, {"name", pack}, {"version", pack}, {"client", "queltcraft"}});
    // name_is_free searched by name; this searches by the record's key, which can be in use even
    // when no version has that name.
    if (Versions::instance().get(record.version_id)) {
        err << "error: " << app.trans("version_exists", {{"name", pack}}) << '\n';
        return EXIT_FAILURE_CODE;
    }
    return run_install(app, record, "QueltCraft pack " + pack, out, err);
}

int install(AppCore& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string name = trim_whitespace(args[0]);
    const std::string kind = trim_whitespace(args[1]);
    const std::string version = trim_whitespace(args[2]);
    const std::string loader_version = args.size() > 3 ? trim_whitespace(args[3]) : std::string();
    // parse_command guarantees three words but not their content: an argument of "  " passes the
    // count and becomes empty only after trimming.
    if (name.empty() || kind.empty() || version.empty()) {
        err << "error: NAME, INSTALLER and VERSION must not be empty\n";
        return EXIT_USAGE;
    }
    // Called only for its exception, so the result is dropped. An unknown installer is turned away
    // before any record is built, and the message lists the ids that would work.
    try {
        Launcher::get_loader(kind);
    } catch (const std::invalid_argument& e) {
        err << "error: " << e.what() << " Installers: " << joined(Launcher::available_loader_ids()) << "\n";
        return EXIT_FAILURE_CODE;
    }
    if (Versions::instance().get_by_name(name)) {
        err << "error: " << app.trans("version_exists", {{"name", name}}) << '\n';
        return EXIT_FAILURE_CODE;
    }
    // The same record the install dialog builds: the installer fills in the rest and saves it.
    Version record(name, {{"name", name}, {"version", version}, {"client", kind}});
    // Without this argument the record's loader_version is left untouched. With it, the installer
    // is asked first, so a version it would not use is reported as wrong usage.
    if (!loader_version.empty()) {
        if (!Launcher::get_loader(kind)->takes_loader_version()) {
            err << "error: " << kind << " takes no loader version\n";
            return EXIT_USAGE;
        }
        record.loader_version = loader_version;
    }
    // The third argument is only the description for log lines: kind "x", version "1.20" and
    // loader version "0.15" give "x 1.20 0.15", and without a loader version there is no trailing
    // blank.
    return run_install(app, record, kind + " " + version + (loader_version.empty() ? "" : " " + loader_version), out, err);
}

// The store's own text is printed for both outcomes; the status decides the stream, the "error: "
// prefix and the exit code together. The name is passed on untrimmed.
int add_offline(AppCore& app, const std::string& raw_name, std::ostream& out, std::ostream& err) {
    // The store refuses a name the game would refuse, and one any profile has already (a
    // signed-in account would lose its tokens), as the window does.
    Result result = app.profiles().add_offline_profile(raw_name);
    (result.status ? out : err) << (result.status ? "" : "error: ") << result.text << '\n';
    return result.status ? EXIT_OK : EXIT_FAILURE_CODE;
}

int set_default(AppCore& app, const std::string& name, std::ostream& out, std::ostream& err) {
    // The store would clear every default for an unknown name; a typo must not do that.
    if (!app.profiles().get_all_profiles().contains(name)) {
        err << "error: no profile named '" << name << "'\n";
        return EXIT_FAILURE_CODE;
    }
    // The name is known to exist by now, so a false answer is reported as a failed write. The
    // check above has to stay first for that message to be right.
    if (!app.profiles().set_default_profile(name)) {
        err << "error: the profiles file could not be written\n";
        return EXIT_FAILURE_CODE;
    }
    out << name << '\n';
    return EXIT_OK;
}

}  // namespace

// The installer ids are read from Launcher on each call, so that part follows the registered
// loaders. The rest is fixed text, separate from the usage strings in syntax() that parse_command
// prints for a wrong argument count.
void print_usage(std::ostream& out) {
    out << "Usage: queltlauncher-cli COMMAND [ARGUMENTS]\n\n"
           "Commands:\n"
           "  versions                          list installed versions: key, name, client, game version, launch id\n"
           "  install NAME INSTALLER VERSION [LOADER_VERSION]\n"
           "                                    install a game version (INSTALLER: "
        << joined(Launcher::available_loader_ids())
        << ");\n"
           "                                    a mod loader's version exactly (default: the newest stable)\n"
           "  install-modrinth NAME PROJECT_ID [VERSION_ID]\n"
           "                                    install a Modrinth modpack version (default: the newest)\n"
           "  import-curseforge NAME FILE       import a CurseForge export (.zip) or a loose manifest.json\n"
           "  install-queltcraft PACK           install a pack of the QueltCraft pack server\n"
           "  launch NAME [--wait]              start a version with the default profile and print the path of\n"
           "                                    its output file; with --wait print the game's output as it\n"
           "                                    comes and exit with the game's exit code\n"
           "  profiles                          list profiles: name, id, type, default, token (fresh, stale, - offline)\n"
           "  add-offline NAME                  add an offline profile\n"
           "  set-default NAME                  make a profile the default\n"
           "  login                             sign a Microsoft account in with a code shown here\n"
           "  remove-profile NAME               delete a profile\n"
           "  mods NAME list [--json]           list a version's mods: file, on/off, id, name, version\n"
           "  mods NAME add PROJECT [VERSION_ID]\n"
           "                                    add a Modrinth mod with the mods it requires\n"
           "  mods NAME remove|enable|disable FILE\n"
           "  mods NAME update [FILE]           update every mod with a newer version, or one\n"
           "  export-mrpack NAME OUT.mrpack [--with-saves]\n"
           "                                    write a version as a Modrinth pack (worlds only when asked)\n"
           "  install-mrpack NAME FILE.mrpack   install a Modrinth pack file from disk\n"
           "  import-instance NAME PATH         import another launcher's instance (folder or .zip)\n"
           "  --help                            show this text\n\n"
           "Exit codes: 0 done, 1 failed, 2 wrong usage.\n";
}

std::optional<Command> parse_command(const std::vector<std::string>& words, std::ostream& err) {
    if (words.empty()) {
        err << "error: no command given\n";
        return std::nullopt;
    }
    const std::string& name = words.front();
    // Handled before the table, so words after it are ignored: `help install` shows the general
    // text and is never a usage error.
    if (name == "--help" || name == "-h" || name == "help") return Command{"help", {}};
    auto found = syntax().find(name);
    if (found == syntax().end()) {
        err << "error: unknown command '" << name << "'\n";
        return std::nullopt;
    }
    // Skipping the first word is valid because the empty list has already returned.
    std::vector<std::string> args(words.begin() + 1, words.end());
    // For example, `install demo x` leaves two arguments against a minimum of three, so the usage
    // line of that command is printed and no Command is returned.
    if (args.size() < found->second.min_arguments || args.size() > found->second.max_arguments) {
        err << "error: usage: queltlauncher-cli " << found->second.usage << '\n';
        return std::nullopt;
    }
    return Command{name, args};
}

// Expects a Command that passed parse_command: several branches read args[0] unchecked, relying on
// the minimum of one argument in syntax().
int run_command(AppCore& app, const Command& command, std::ostream& out, std::ostream& err) {
    const auto& name = command.name;
    if (name == "help") {
        print_usage(out);
        return EXIT_OK;
    }
    if (name == "versions") return list_versions(out);
    if (name == "install") return install(app, command.args, out, err);
    if (name == "install-modrinth") return install_modrinth(app, command.args, out, err);
    if (name == "import-curseforge") return import_curseforge(app, command.args, out, err);
    if (name == "install-queltcraft") return install_queltcraft(app, command.args[0], out, err);
    if (name == "launch") return launch(app, command.args, out, err);
    if (name == "profiles") return list_profiles(app, out);
    if (name == "add-offline") return add_offline(app, command.args[0], out, err);
    if (name == "set-default") return set_default(app, command.args[0], out, err);
    if (name == "login") return login(app, out, err);
    if (name == "remove-profile") return remove_profile(app, command.args[0], out, err);
    if (name == "mods") return run_mods_command(app, command.args, out, err);
    if (name == "export-mrpack") return export_mrpack_command(app, command.args, out, err);
    if (name == "install-mrpack") return install_mrpack_command(app, command.args, out, err);
    if (name == "import-instance") return import_instance_command(app, command.args, out, err);
    // Reached when a Command was not made by parse_command, or when a name was added to syntax()
    // without a branch above.
    err << "error: unknown command '" << name << "'\n";
    return EXIT_USAGE;
}

// Compares the name exactly as given, so callers trim it first, as import_curseforge does. It
// reserves nothing: the install that follows can still be refused with VersionKeyTaken.
bool name_is_free(AppCore& app, const std::string& name, std::ostream& err) {
    if (name.empty()) {
        err << "error: NAME must not be empty\n";
        return false;
    }
    if (Versions::instance().get_by_name(name)) {
        err << "error: " << app.trans("version_exists", {{"name", name}}) << '\n';
        return false;
    }
    return true;
}

}  // namespace quelt::cli
