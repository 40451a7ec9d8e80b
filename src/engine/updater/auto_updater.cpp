/*
 * Runs a self-update in separate stages: fetch the server's answer and its signature, verify the
 * raw bytes before parsing them, download a build, prepare the script that will swap it in, then
 * start that script and close the window. The build and the script go into one work folder, made
 * on first need and remembered, so the stages agree on its path. Failed fetches, refused answers
 * and failed starts are logged and come back as an empty value, false or a result without a file.
 * Two helpers serve later runs: the new build reports that it started, and leftover folders are
 * found by their name prefix.
 */
#include "engine/updater/auto_updater.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/errors/retry.h"
#include "base/fs/atomic_file.h"
#include "base/http/http_client.h"
#include "base/log/logger.h"
#include "base/process/process_spawn.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// The body of a GET, refused once it grows past `cap` bytes. Throws what http throws.
std::string fetch_capped(const std::string& url, size_t cap) {
    // The body and the flag are declared inside the retried function, so each attempt starts empty
    // and never appends to what a broken attempt left.
    return with_retry(METADATA_RETRY, [&] {
        std::string body;
        bool too_long = false;
        try {
            http::stream(url,
                         [&](std::string_view piece) {
                             // The size is tested before appending, so the body never passes the
                             // cap. With a cap of 1024 and 1000 bytes held, a piece of 24 bytes is
                             // kept and one of 25 ends the transfer.
                             if (body.size() + piece.size() > cap) {
                                 too_long = true;
                                 return false;
                             }
                             body.append(piece);
                             return true;
                         },
                         {.connect_timeout = UPDATE_CHECK_TIMEOUT_SEC, .idle_timeout = UPDATE_CHECK_TIMEOUT_SEC});
        } catch (const http::HttpError&) {
            // The flag tells our own stop apart from a network failure. Only the first gets the
            // message about the cap; the rest is rethrown as it came.
            if (too_long) throw std::runtime_error(url + " answered more than " + std::to_string(cap) + " bytes");
            throw;
        }
        return body;
    });
}

// Compares whole path components, so "/usr/bin/x" lies under "/usr" but "/usrlocal/x" does not, as
// a plain text prefix test would claim. A path also lies under itself. Links are not resolved
// here; the caller has to pass the resolved path as well.
bool lies_under(const stdfs::path& inner, const stdfs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// The package whose file list in `package_db` names `program`, or "".
std::string owning_package(const stdfs::path& package_db, const std::vector<stdfs::path>& names) {
    // With the error-code forms, a package database that is missing or cannot be opened ends the
    // loop and gives "", meaning no owner was found, instead of an exception.
    std::error_code error;
    for (stdfs::directory_iterator it(package_db, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        // The name filter keeps the scan from reading the file list of every installed package.
        if (!file.starts_with("queltlauncher") || !file.ends_with(".list")) continue;
        std::optional<std::string> text;
        try {
            text = fs::read_file(it->path());
        } catch (const std::exception&) {
            // One unreadable list must not hide a match in another, so the scan goes on.
            continue;
        }
        if (!text) continue;
        std::istringstream lines(*text);
        // A line has to equal one of the names in full. The 5 characters cut from the file name
        // are ".list", so "queltlauncher-beta.list" answers "queltlauncher-beta".
        for (std::string line; std::getline(lines, line);)
            for (const auto& name : names)
                if (!line.empty() && line == name.string()) return file.substr(0, file.size() - 5);
    }
    return {};
}

}  // namespace

bool write_update_started_mark() {
    const char* value = std::getenv(UPDATE_STARTED_MARK_ENV);
    if (value == nullptr || *value == '\0') return false;
    // Copied before the variable is dropped, because the pointer from getenv refers to the
    // environment itself and may not outlive unsetenv.
    const stdfs::path mark(value);
    ::unsetenv(UPDATE_STARTED_MARK_ENV);
    // Checks the last two components only: "/tmp/queltlauncher-update-ab12CD/started" passes,
    // while another file name or another parent folder is refused and nothing is created.
    if (mark.filename() != "started" || !mark.parent_path().filename().string().starts_with("queltlauncher-update-")) {
        Logger::warning("Ignoring the update's started mark " + mark.string() + ": not in an update work folder");
        return false;
    }
    // O_EXCL makes an existing entry of that name a failure, so false also comes back when the
    // mark is already there. The file stays empty: its existence is the whole message.
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Logger::warning("Could not write the update's started mark " + mark.string());
        return false;
    }
    ::close(fd);
    Logger::info("This build took over from the update: " + mark.string());
    return true;
}

// The window is borrowed, not owned, so it must outlive the updater or at least its last
// execute_update.
AutoUpdater::AutoUpdater(UpdaterSetup setup, WindowControl* window) : setup_(std::move(setup)), window_(window) {}

// Being up to date and failing to check both give no value; only the log tells them apart. The
// order is fixed: address, answer, signature, then parsing.
std::optional<UpdateInfo> AutoUpdater::check_for_updates() const {
    Logger::info("Checking for updates (current version: " + setup_.current_version + ")");
    if (!is_trusted_update_address(setup_.check_url)) {
        Logger::warning("Failed to check for updates: " + setup_.check_url + " is not an https address");
        return std::nullopt;
    }
    std::string body;
    try {
        body = fetch_capped(setup_.check_url, UPDATE_ANSWER_MAX_BYTES);
    } catch (const std::exception& error) {
        Logger::warning(std::string("Failed to check for updates: ") + error.what());
        return std::nullopt;
    }
    // The signature vouches for the exact bytes, so it is checked before anything is read from them.
    const std::string signature_url = setup_.check_url + ".sig";
    std::string signature;
    try {
        signature = fetch_capped(signature_url, UPDATE_SIGNATURE_MAX_BYTES);
    } catch (const std::exception& error) {
        Logger::warning("Update refused: the answer of " + setup_.check_url + " is not signed (" + signature_url +
                        ": " + error.what() + ")");
        return std::nullopt;
    }
    if (auto problem = signature_problem(setup_.update_key, body, signature)) {
        Logger::warning("Update refused: the answer of " + setup_.check_url + " is not signed by the release key: " +
                        *problem);
        return std::nullopt;
    }
    // Parses the same string that was verified. Fetching the answer again here would break the tie
    // between the signature and what is read.
    const auto document = parse_json(body);
    if (!document) {
        Logger::warning("Failed to check for updates: the answer of " + setup_.check_url + " is not JSON");
        return std::nullopt;
    }
    // The platform and the presence of an AppImage path select the candidates here and the file
    // suffix in download_update, so both have to come from the same setup. An answer that is valid
    // JSON but makes the reader throw ends as no update.
    try {
        return read_update_answer(*document, setup_.current_version,
                                  _download_platform_candidates(setup_.platform, setup_.appimage_path.has_value()));
    } catch (const std::exception& error) {
        Logger::error(std::string("Unexpected error checking updates: ") + error.what());
        return std::nullopt;
    }
}

// Later calls return the remembered path. When creation throws, nothing is remembered and the next
// call tries again. No lock guards the member, so first calls must not overlap.
const std::filesystem::path& AutoUpdater::work_dir() {
    if (work_dir_) return *work_dir_;
    // A folder only this user can enter, under a fresh name: a fixed name in the shared temporary
    // folder would let another local user plant or swap the script the launcher is about to run.
    std::string pattern = (setup_.temp_root / "queltlauncher-update-XXXXXX").string();
    // mkdtemp replaces the six X in place, which is why it gets the string's own writable buffer
    // and why the path is read from `pattern` afterwards. It creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a folder for the update", setup_.temp_root,
                                                std::error_code(errno, std::generic_category()));
    }
    work_dir_ = std::filesystem::path(pattern);
    return *work_dir_;
}

// A folder that cannot be made is reported through `last_error` with `file` unset, so callers
// handle it like any failed download.
UpdateDownload AutoUpdater::download_update(const UpdateInfo& info, const UpdateProgress& progress) {
    std::filesystem::path folder;
    try {
        folder = work_dir();
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to download update: ") + error.what());
        return {.last_error = error.what()};
    }
    const std::string suffix = _download_suffix(setup_.platform, setup_.appimage_path.has_value());
    // The qualifier is needed: inside the class the bare name finds this member and hides the free
    // function.
    return quelt::download_update(info.download_urls, folder, suffix, progress);
}

// The tests run from the firmest reason to the weakest: location under /usr, ownership by a
// package, then plain write permission. The first that applies supplies the message.
std::optional<std::string> AutoUpdater::replace_blocker() const {
    if (setup_.platform != "linux" && setup_.platform != "macosx") return std::nullopt;
    stdfs::path program = setup_.program_to_replace();
    // On macOS the whole bundle is swapped, so "/Applications/Q.app/Contents/MacOS/q" is judged as
    // "/Applications/Q.app", and the folder that must be writable is "/Applications". Without a
    // bundle the plain program path is kept.
    if (setup_.platform == "macosx") {
        if (auto bundle = enclosing_app_bundle(setup_.executable)) program = *bundle;
    }
    std::error_code error;
    // Both spellings are tested, since a link in a home folder may point into /usr and a package
    // list may name either one. If resolving fails, only the given path is tested.
    const stdfs::path resolved = stdfs::weakly_canonical(program, error);
    const std::vector<stdfs::path> names = error ? std::vector{program} : std::vector{program, resolved};
    // Root can write /usr, but a program there belongs to the package manager all the same.
    for (const auto& name : names)
        if (lies_under(name, "/usr"))
            return program.string() + " lies under /usr: the system's package manager updates it";
    if (auto package = owning_package(setup_.package_db, names); !package.empty())
        return program.string() + " belongs to the package " + package + ": the system's package manager updates it";
    // The script renames the old program aside and the new one into its place: both need the folder.
    const auto folder = program.parent_path();
    // A bare program name has an empty parent and counts as not replaceable. access() judges by
    // the real user id, not the effective one.
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return program.string() + " cannot be replaced by this user (installed by the system's package manager?)";
    return std::nullopt;
}

// An error while listing ends the scan, and the count so far is still returned.
size_t AutoUpdater::remove_earlier_work_dirs() const {
    size_t removed = 0;
    const auto now = stdfs::file_time_type::clock::now();
    std::error_code error;
    for (stdfs::directory_iterator it(setup_.temp_root, error), end; !error && it != end; it.increment(error)) {
        const stdfs::path folder = it->path();
        // This prefix must match the pattern in work_dir() and the test in
        // write_update_started_mark(); change all three together.
        if (!folder.filename().string().starts_with("queltlauncher-update-")) continue;
        // The folder in use is kept whatever its age, as it may hold a finished download waiting
        // for the user's answer.
        if (work_dir_ && folder == *work_dir_) continue;
        struct stat info {};
        // Only real folders of this user: never a link, never another user's.
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        std::error_code time_error;
        // A folder's time moves when entries are added, removed or renamed in it, not when a file
        // inside grows. At 3599 seconds it stays, at 3600 it goes; a time in the future gives a
        // negative age and stays too.
        const auto changed = stdfs::last_write_time(folder, time_error);
        if (time_error || now - changed < std::chrono::seconds(UPDATE_WORK_DIR_STALE_SEC)) continue;
        std::error_code remove_error;
        stdfs::remove_all(folder, remove_error);
        if (remove_error) {
            Logger::warning("Could not remove the earlier update folder " + folder.string() + ": " +
                            remove_error.message());
            continue;
        }
        Logger::info("Removed the earlier update folder " + folder.string());
        ++removed;
    }
    return removed;
}

// The refusals come before work_dir(), so a refused update creates no folder here. After a
// download, the same folder is reused and the script lands beside the build.
std::optional<HandOver> AutoUpdater::prepare_update(const std::filesystem::path& new_binary_path) {
    if (!setup_.packaged) {
        Logger::warning("Cannot apply update: running in development mode");
        return std::nullopt;
    }
    const std::string& platform = setup_.platform;
    if (platform != "windows" && platform != "linux" && platform != "macosx") {
        Logger::warning("Unsupported platform '" + platform + "'; cannot prepare update");
        return std::nullopt;
    }
    if (auto blocker = replace_blocker()) {
        Logger::warning("Cannot apply update: " + *blocker);
        return std::nullopt;
    }
    std::filesystem::path folder;
    try {
        folder = work_dir();
    } catch (const std::exception& error) {
        Logger::error(std::string("Failed to prepare update: ") + error.what());
        return std::nullopt;
    }
    if (platform == "windows") return apply_update_windows(setup_, folder, new_binary_path);
    if (platform == "linux") return apply_update_linux(setup_, folder, new_binary_path);
    // Only macOS is left, because the platform test above let just three names through.
    return apply_update_macos(setup_, folder, new_binary_path);
}

bool AutoUpdater::execute_update(const HandOver& handover) {
    Logger::info("Starting the update: " + handover.command_text);
    // When this fails, `quiet` is -1, hence the guards before each close.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    try {
        // A new session cuts the script off from the launcher's terminal and process group, so it
        // can go on after the launcher ends.
        spawn_process(handover.argv, {.working_dir = handover.script.parent_path(),
                                      .new_session = true,
                                      .quiet_input = true,
                                      .close_other_files = true,
                                      .output_fd = quiet,
                                      .error_fd = quiet});
    } catch (const std::exception& error) {
        if (quiet >= 0) ::close(quiet);
        Logger::error(std::string("Failed to start the update: ") + error.what());
        return false;
    }
    // The launcher closes its own descriptor on both paths.
    if (quiet >= 0) ::close(quiet);
    // Stopping comes last: the script waits for this process to end, and closing before a
    // successful start could leave the user with neither launcher nor update.
    if (window_ != nullptr) window_->stop();
    return true;
}

}  // namespace quelt
