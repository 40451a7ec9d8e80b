/*
 * Turns a downloaded build into a command that can replace the running program. Each platform
 * function copies its script into the work folder and returns the argument list, a text for the
 * log and the script's path; nothing is started here. The Unix variants pass the script's
 * arguments directly, while Windows writes a small batch file that calls the script, so its paths
 * need batch quoting. Exceptions from copying, quoting or writing are caught in the platform
 * functions, logged and answered with no value.
 */
#include "engine/updater/update_handover.h"

#include <stdexcept>

#include "base/fs/atomic_file.h"
#include "base/log/logger.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// The script receives `arguments` by position, so their order is a contract with it. Each is an
// argv entry of its own, and a path with spaces needs no quoting.
HandOver shell_hand_over(const stdfs::path& script, const std::vector<std::string>& arguments) {
    HandOver handover;
    // Through the shell program rather than the script's own execute bit: a temporary folder
    // mounted noexec must not stop the update.
    handover.argv = {"/bin/sh", script.string()};
    handover.argv.insert(handover.argv.end(), arguments.begin(), arguments.end());
    handover.command_text = _format_nohup_command(script.string(), arguments);
    handover.script = script;
    Logger::info("Update ready. Script: " + script.string());
    return handover;
}

bool is_ascii(const std::string& text) {
    // Read as unsigned, because a plain char may be signed; bytes from 0x80 up would then be
    // negative and pass the comparison.
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Gives "D:\50%\q.exe" as "D:\50%%\q.exe" inside quotes. Quotes in the path need no handling,
// since Windows file names cannot contain them. Other than ASCII is refused because cmd reads a
// batch file in a code page, where the same bytes could spell another path.
std::string batch_quoted(const stdfs::path& path) {
    const std::string text = path.string();
    if (!is_ascii(text)) throw std::runtime_error("the path " + text + " cannot be written in ASCII");
    std::string quoted = "\"";
    for (char c : text) quoted += c == '%' ? std::string("%%") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::optional<stdfs::path> _copy_updater_asset(const stdfs::path& script_root, const stdfs::path& work_dir,
                                               const std::string& source_name, const std::string& target_name,
                                               bool make_executable) {
    const stdfs::path source = script_root / source_name;
    std::error_code missing;
    // The error-code form turns a missing file into the logged answer below; a folder of that name
    // is rejected too.
    if (!stdfs::is_regular_file(source, missing)) {
        Logger::error("Update script not found: " + source.string());
        return std::nullopt;
    }
    const stdfs::path target = work_dir / (target_name.empty() ? source_name : target_name);
    stdfs::copy_file(source, target, stdfs::copy_options::overwrite_existing);
    // Set explicitly so that an overwritten target does not keep its earlier mode. The time
    // follows after the copy, which would otherwise leave the moment of copying.
    stdfs::permissions(target, stdfs::status(source).permissions(), stdfs::perm_options::replace);
    stdfs::last_write_time(target, stdfs::last_write_time(source));
    if (make_executable) {
        using stdfs::perms;
        // Has to come after the copied permissions, which would otherwise replace 0755 again.
        stdfs::permissions(target, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                       perms::others_exec, stdfs::perm_options::replace);
    }
    return target;
}

// Quotes inside an argument are not escaped, so this text can differ from what argv passes; it
// serves reading only.
std::string _format_nohup_command(const std::string& script_path, const std::vector<std::string>& arguments) {
    std::string command = "nohup \"" + script_path + "\"";
    for (const auto& argument : arguments) command += " \"" + argument + "\"";
    return command + " > /dev/null 2>&1 &";
}

std::optional<HandOver> apply_update_linux(const UpdaterSetup& setup, const stdfs::path& work_dir,
                                           const stdfs::path& new_binary_path) {
    try {
        const auto script = _copy_updater_asset(setup.script_root, work_dir, "linux_update.sh", "qvr_update.sh", true);
        if (!script) return std::nullopt;
        // Passes the new build, the program to replace and the process to wait for. The second is
        // the path that replace_blocker() examined.
        return shell_hand_over(*script, {new_binary_path.string(), setup.program_to_replace().string(),
                                         std::to_string(setup.process_id)});
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to prepare Linux update: ") + error.what());
        return std::nullopt;
    }
}

// Climbs from the file itself: for "/Applications/Q.app/Contents/MacOS/q" it tests "q", "MacOS",
// "Contents" and stops at "Q.app". In nested bundles the innermost wins.
std::optional<stdfs::path> enclosing_app_bundle(const stdfs::path& executable) {
    for (stdfs::path at = executable; !at.empty(); at = at.parent_path()) {
        if (at.filename().string().ends_with(".app")) return at;
        // The root is its own parent, so without this the loop would never end. A relative path
        // ends by becoming empty.
        if (at == at.parent_path()) break;
    }
    return std::nullopt;
}

std::optional<HandOver> apply_update_macos(const UpdaterSetup& setup, const stdfs::path& work_dir,
                                           const stdfs::path& new_binary_path) {
    try {
        // Unlike replace_blocker(), which falls back to the program path, a missing bundle ends
        // the preparation here.
        const auto bundle = enclosing_app_bundle(setup.executable);
        if (!bundle) {
            Logger::error("Could not find .app bundle");
            return std::nullopt;
        }
        const auto script = _copy_updater_asset(setup.script_root, work_dir, "macos_update.sh", "qvr_update.sh", true);
        if (!script) return std::nullopt;
        return shell_hand_over(*script, {new_binary_path.string(), bundle->string(), std::to_string(setup.process_id)});
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to prepare macOS update: ") + error.what());
        return std::nullopt;
    }
}

std::string windows_start_line(const stdfs::path& script, const stdfs::path& new_binary,
                               const stdfs::path& executable, long process_id) {
    return "call " + batch_quoted(script) + " " + batch_quoted(new_binary) + " " + batch_quoted(executable) + " " +
           std::to_string(process_id);
}

std::optional<HandOver> apply_update_windows(const UpdaterSetup& setup, const stdfs::path& work_dir,
                                             const stdfs::path& new_binary_path) {
    try {
        // No execute bit is asked for, as cmd is named as the program that runs the batch file.
        const auto script = _copy_updater_asset(setup.script_root, work_dir, "windows_update.bat", "qvr_update.bat");
        if (!script) return std::nullopt;
        const stdfs::path start = work_dir / "qvr_start_update.bat";
        // Built before anything is written, so a path that cannot be quoted leaves no start file
        // behind.
        const std::string line = windows_start_line(*script, new_binary_path, setup.executable, setup.process_id);
        fs::write_file_atomic(start, "@echo off\r\n" + line + "\r\n");
        Logger::info("Update ready. Script: " + script->string());
        HandOver handover;
        // cmd gets only the start file's path; the other paths stay inside that file, where the
        // quoting rules above apply.
        handover.argv = {"cmd.exe", "/c", start.string()};
        handover.command_text = start.string();
        // Names the copied script, not the start file. Both lie in the work folder, which
        // execute_update takes from here as the working directory.
        handover.script = *script;
        return handover;
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to prepare Windows update: ") + error.what());
        return std::nullopt;
    }
}

}  // namespace quelt
