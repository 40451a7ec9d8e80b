/*
 * Installs Java runtimes below a game directory and looks up the installed ones. The published
 * list gives one entry, the entry a manifest, and the manifest a plan of folders, downloads,
 * executables and links, which prepare_runtime hands on in a RuntimeJob. The plan's items have to
 * be downloaded between prepare_runtime and finish_runtime, which works on the files themselves.
 * Both halves and the lookups share the .version record: the first half removes it, the second
 * writes it last, and runtime_executable finds no java without it.
 */
#include "gamelib/runtime_install.h"

#include <algorithm>

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "base/errors/retry.h"
#include "base/fs/confined_path.h"
#include "base/http/http_client.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"

namespace quelt::gamelib {

namespace {

namespace stdfs = std::filesystem;

json fetch_json(const std::string& url, const std::string& expected_sha1, const std::string& what) {
    try {
        // Only the request is retried; a body with the wrong SHA-1 fails at once.
        auto response = with_retry(METADATA_RETRY, [&] { return http::get(url); });
        // An empty expected_sha1 skips the check, as for the runtime list, which is fetched with
        // no digest to compare.
        if (!expected_sha1.empty() && crypto::to_hex(crypto::sha1(response.body)) != expected_sha1)
            throw GameLibError("The " + what + " from " + url + " does not match its SHA-1");
        return response.json_body();
    } catch (const http::HttpError& error) {
        // The HTTP error's kind is passed on, so callers can still tell failures apart.
        throw GameLibError("Could not fetch the " + what + " from " + url + ": " + error.what(), error.kind());
    }
}

// A link may only point at something inside the runtime's own folder.
bool link_stays_inside(const stdfs::path& home, const stdfs::path& link, const std::string& target) {
    // A backslash separates folders on Windows but is an ordinary character elsewhere, so the
    // check below would not judge it alike on every platform.
    if (target.empty() || target.front() == '/' || target.find('\\') != std::string::npos) return false;
    // A target counts from the link's own folder. For a link bin/a, "../lib/x" becomes lib/x below
    // home and passes, while "../../x" becomes "../x" and is refused. This works on the text
    // alone; finish_runtime checks again on disk.
    auto resolved = (link.parent_path() / target).lexically_normal();
    auto relative = resolved.lexically_relative(home);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

json runtime_list_entry(const json& list, const std::string& name, const Platform& platform) {
    const json& entries = member_or_null(member_or_null(list, platform.runtime_key()), name);
    if (!entries.is_array() || entries.empty() || !entries[0].is_object())
        throw GameLibError("No Java runtime " + name + " is published for " + platform.runtime_key());
    // Returned by value, because prepare_runtime passes a temporary list that is gone after the
    // statement.
    return entries[0];
}

RuntimePlan plan_runtime_files(const std::string& name, const json& manifest, const stdfs::path& home) {
    const json& files = member_or_null(manifest, "files");
    if (!files.is_object()) throw GameLibError("The manifest of Java runtime " + name + " lists no files");
    RuntimePlan plan;
    for (const auto& [relative, file] : files.items()) {
        // The manifest's keys are paths relative to home, and one bad key rejects the whole plan
        // before anything is written.
        auto path = fs::confined_path(home, relative);
        if (!path) throw GameLibError("Java runtime " + name + " names a path outside its folder: " + relative);
        // An entry of a type other than the three below is skipped without an error.
        std::string type = text_member(file, "type");
        if (type == "directory") {
            plan.directories.push_back(*path);
        } else if (type == "file") {
            const json& raw = member_or_null(member_or_null(file, "downloads"), "raw");
            // A manifest entry without a size is passed on with -1.
            RemoteFile remote{relative, text_member(raw, "url"), text_member(raw, "sha1"),
                              integer_member(raw, "size").value_or(-1)};
            plan.items.push_back(download_item(remote, *path));
            // Only noted here, since the file does not have to exist until finish_runtime sets the
            // bit.
            if (flag_member(file, "executable")) plan.executables.push_back(*path);
        } else if (type == "link") {
            std::string target = text_member(file, "target");
            if (!link_stays_inside(home, *path, target))
                throw GameLibError("Java runtime " + name + " has a link leaving its folder: " + relative);
            plan.links.emplace_back(*path, target);
        }
    }
    return plan;
}

RuntimeJob prepare_runtime(const std::string& name, const GameTree& tree, const Platform& platform) {
    // The name becomes part of folder paths, so it is checked before any request or path is made
    // from it.
    if (!is_safe_version_id(name)) throw GameLibError("Invalid Java runtime name: '" + name + "'");
    json entry = runtime_list_entry(fetch_json(endpoints().java_runtime_list, "", "Java runtime list"), name, platform);
    const json& manifest_ref = member_or_null(entry, "manifest");
    json manifest = fetch_json(text_member(manifest_ref, "url"), text_member(manifest_ref, "sha1"),
                               "manifest of Java runtime " + name);
    RuntimeJob job;
    job.name = name;
    job.home = tree.runtime_home(name, platform.runtime_key());
    job.marker = tree.runtime_base(name, platform.runtime_key()) / ".version";
    job.version_name = text_member(member_or_null(entry, "version"), "name");
    // Planning comes before the record is dropped: a failed fetch or a refused manifest leaves an
    // earlier complete install usable.
    job.plan = plan_runtime_files(name, manifest, job.home);
    // Until the files are all in again, this runtime is not a complete one.
    std::error_code no_marker;
    stdfs::remove(job.marker, no_marker);
    // Made from the manifest's own list, so folders that hold no files exist too.
    for (const auto& folder : job.plan.directories) stdfs::create_directories(folder);
    return job;
}

void finish_runtime(const RuntimeJob& job) {
    const auto& plan = job.plan;
    // Adds to the bits already there, so 0644 becomes 0755. This throws for a missing file, which
    // is why the downloads have to be done first.
    for (const auto& path : plan.executables)
        stdfs::permissions(path, stdfs::perms::owner_exec | stdfs::perms::group_exec | stdfs::perms::others_exec,
                           stdfs::perm_options::add);
    for (const auto& [path, target] : plan.links) {
        std::error_code error;
        // Looks at the link itself, so a dangling one from an earlier install is found too. It has
        // to go because create_symlink fails on an existing path; anything other than a link stays
        // and ends in the error below.
        if (stdfs::is_symlink(stdfs::symlink_status(path, error))) stdfs::remove(path, error);
        stdfs::create_directories(path.parent_path());
        stdfs::create_symlink(target, path, error);
        if (error) throw GameLibError("Could not create link " + path.string() + ": " + error.message());
    }
    // Each link's own target stays inside, but a chain of them (a link to ".", then one through
    // it to "..") can still lead out: judge every link where it really ends. The target, not the
    // link: a dangling link would count as a plain name inside.
    for (const auto& [path, target] : plan.links) {
        if (fs::resolves_inside(job.home, path.parent_path() / target)) continue;
        // All links are removed, not just the one that failed, because the way out may run through
        // several of them. The record is not written, so the runtime stays incomplete.
        for (const auto& [created, ignored_target] : plan.links) {
            std::error_code ignored;
            stdfs::remove(created, ignored);
        }
        throw GameLibError("Java runtime " + job.name + " has a link leaving its folder: " + path.string());
    }
    // Written last: a runtime with this record is complete.
    fs::write_file_atomic(job.marker, job.version_name);
}

void install_runtime(const std::string& name, const GameTree& tree, const Platform& platform,
                     const InstallCallbacks& callbacks) {
    // Checked here as well as in prepare_runtime, so that a bad name fails before any status is
    // reported.
    if (!is_safe_version_id(name)) throw GameLibError("Invalid Java runtime name: '" + name + "'");
    callbacks.status("Installing Java runtime " + name);
    const RuntimeJob job = prepare_runtime(name, tree, platform);
    run_file_batch("Download Java runtime " + name, job.plan.items, callbacks);
    finish_runtime(job);
    callbacks.status("Installation complete");
}

std::optional<stdfs::path> runtime_executable(const std::string& name, const GameTree& tree, const Platform& platform) {
    // An invalid name is answered like a runtime that is not installed, without an exception.
    if (!is_safe_version_id(name)) return std::nullopt;
    // A runtime whose install did not complete may lack the libraries its java needs.
    std::error_code no_marker;
    if (!stdfs::is_regular_file(tree.runtime_base(name, platform.runtime_key()) / ".version", no_marker))
        return std::nullopt;
    auto home = tree.runtime_home(name, platform.runtime_key());
    std::string java = "java" + platform.executable_suffix();
    // The second path is the bundle layout used on macOS. The first candidate that is a regular
    // file wins.
    for (const auto& candidate : {home / "bin" / java, home / "jre.bundle" / "Contents" / "Home" / "bin" / java}) {
        std::error_code error;
        if (stdfs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> installed_runtimes(const GameTree& tree, const Platform& platform) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing runtime folder or a failed step ends the loop without throwing, and the names
    // found so far are returned.
    for (stdfs::directory_iterator it(tree.runtime(), error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // A folder counts only if it has a home for this platform; one holding just another
        // platform's build is left out.
        if (stdfs::is_directory(tree.runtime_home(name, platform.runtime_key()))) names.push_back(name);
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<json> runtime_info(const std::string& name, const GameTree& tree, const Platform& platform) {
    // Going through runtime_executable means that both the record and a java file were found
    // before anything is reported.
    auto java = runtime_executable(name, tree, platform);
    if (!java) return std::nullopt;
    json info = json::object();
    info["name"] = name;
    // The record's content is the version name that finish_runtime wrote.
    info["version"] = fs::read_file(tree.runtime_base(name, platform.runtime_key()) / ".version").value_or("");
    info["platform"] = platform.runtime_key();
    info["javaPath"] = java->string();
    return info;
}

}  // namespace quelt::gamelib
