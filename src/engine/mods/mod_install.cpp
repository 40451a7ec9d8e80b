/*
 * Plans a Modrinth install as a breadth-first walk over required dependencies, then downloads the
 * whole plan or removes the files it added. plan_mod_install seeds a queue with the chosen
 * version's requirements and settles each project as present or planned; it writes nothing, so a
 * throw leaves the folder alone. install_planned_mods checks each destination and hash before the
 * first download starts. Neither takes the claim from claim_mod_install itself: a caller must hold
 * it from before the folder is judged until the install ends.
 */
#include "engine/mods/mod_install.h"

#include <deque>
#include <set>

#include "base/fs/confined_path.h"
#include "base/log/logger.h"
#include "engine/services/async_downloader.h"
#include "engine/services/modrinth_api.h"
#include "base/text/text.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// Beyond these an answer is broken or hostile, not a real mod: real mods need a handful of
// others, a few levels deep. Each bound keeps a planning to a known number of requests.
constexpr size_t MAX_PLANNED_MODS = 64;
// Requirements of the chosen mod are depth 1, so depth 8 is still accepted and depth 9 throws.
constexpr size_t MAX_DEPENDENCY_DEPTH = 8;
constexpr size_t MAX_LOOKUPS = 150;

// Turns an optional filter into the list the API call takes; an empty string counts as no filter,
// the same as no value.
std::vector<std::string> one_or_none(const std::optional<std::string>& value) {
    if (!value || value->empty()) return {};
    return {*value};
}

std::string target_text(const ModTarget& target) {
    return target.game_version.value_or("any version") + " " + target.loader.value_or("any loader");
}

// The answer is checked again with first_fitting_version rather than trusting the query's filters
// alone; no match is an error, never an empty result.
json newest_fitting(const std::string& project_id, const std::string& title, const ModTarget& target) {
    const json versions = ModrinthAPI::get_mod_versions(project_id, one_or_none(target.game_version), one_or_none(target.loader));
    auto fitting = first_fitting_version(versions, target.game_version, target.loader);
    if (!fitting)
        throw ModInstallError(ModInstallError::Kind::NoCompatibleVersion,
                              "No version of " + title + " fits " + target_text(target));
    return *fitting;
}

// The version the user named: it must belong to the project and suit the game.
json chosen_version(const std::string& project_id, const std::string& title, const ModTarget& target,
                    const std::string& version_id) {
    const json version = ModrinthAPI::get_version_by_id(version_id);
    // An id can name a version of any project, so without this check a mismatched id would install
    // another mod under this title.
    if (text_member(version, "project_id") != project_id)
        throw ModInstallError(ModInstallError::Kind::NoCompatibleVersion,
                              "The version " + version_id + " is not a version of " + title);
    if (!version_fits(version, target.game_version, target.loader))
        throw ModInstallError(ModInstallError::Kind::NoCompatibleVersion,
                              "The version " + version_id + " of " + title + " does not fit " + target_text(target));
    return version;
}

VersionFile file_of(const json& version, const std::string& title) {
    auto file = pick_version_file(version);
    if (!file) throw ModInstallError(ModInstallError::Kind::NoFile, "The chosen version of " + title + " has no file");
    return *file;
}

}  // namespace

std::vector<std::string> ModInstallPlan::added_titles() const {
    std::vector<std::string> titles;
    // Starts at 1 because entry 0 is the chosen mod; an empty plan gives an empty list.
    for (size_t i = 1; i < mods.size(); ++i) titles.push_back(mods[i].title);
    return titles;
}

// Tries metadata id, then name, then file name for each entry, and the disk last. Empty ids and
// names are skipped, so an empty slug or title can never match a mod without metadata.
bool mod_present(const std::vector<ModEntry>& installed, const stdfs::path& mods_dir, const std::string& project_id,
                 const std::string& slug, const std::string& title, const std::string& filename) {
    for (const auto& entry : installed) {
        const std::string id = ascii_lower(entry.meta.id);
        if (!id.empty() && (id == ascii_lower(project_id) || id == ascii_lower(slug))) return true;
        if (!entry.meta.name.empty() && ascii_lower(entry.meta.name) == ascii_lower(title)) return true;
        if (!filename.empty() && entry.filename == filename) return true;
    }
    if (filename.empty()) return false;
    std::error_code ec;
    // Catches files that `installed` does not list, in both enabled and disabled form. An error
    // while looking counts as not there.
    return stdfs::exists(mods_dir / filename, ec) || stdfs::exists(mods_dir / (filename + DISABLED_SUFFIX), ec);
}

ModInstallPlan plan_mod_install(const std::string& project_id, const std::string& title, const ModTarget& target,
                                const std::vector<ModEntry>& installed, const stdfs::path& mods_dir,
                                const std::optional<std::string>& version_id) {
    size_t lookups = 0;
    // Runs before each request, so the 150th look-up still goes out and the 151st throws instead.
    // An unpinned dependency that gets planned costs two: its project and its version list.
    auto counted = [&]() {
        if (++lookups > MAX_LOOKUPS)
            throw ModInstallError(ModInstallError::Kind::Failed, title + " needs more than " + std::to_string(MAX_LOOKUPS) +
                                                                     " look-ups at Modrinth to resolve its required mods");
    };
    auto fitting = [&](const std::string& id, const std::string& name) {
        counted();
        return newest_fitting(id, name, target);
    };

    ModInstallPlan plan;
    // The comma operator counts the look-up before chosen_version makes its request; the other
    // branch counts inside `fitting`.
    const json chosen = version_id ? (counted(), chosen_version(project_id, title, target, *version_id))
                                   : fitting(project_id, title);
    plan.mods.push_back({project_id, title, chosen, file_of(chosen, title)});

    struct Waiting {
        RequiredDependency dependency;
        size_t depth;
    };
    // Projects and pinned versions are each looked at once, so a circle of requirements ends.
    std::set<std::string> seen = {project_id};
    std::set<std::string> seen_versions = {text_member(chosen, "id")};
    // First in, first out: all requirements of one depth are handled before the next, so a project
    // is reached at its smallest depth first.
    std::deque<Waiting> waiting;
    for (const auto& dependency : required_dependencies(chosen)) waiting.push_back({dependency, 1});
    while (!waiting.empty()) {
        const auto [dependency, depth] = waiting.front();
        waiting.pop_front();
        std::optional<json> pinned;
        std::string dependency_project = dependency.project_id.value_or("");
        // Known projects are skipped before any request is spent on them.
        if (!dependency_project.empty() && seen.count(dependency_project)) continue;
        if (dependency.version_id) {
            // insert answers false for a version already looked at, which also stops repeats that
            // name no project.
            if (!seen_versions.insert(*dependency.version_id).second) continue;
            counted();
            pinned = ModrinthAPI::get_version_by_id(*dependency.version_id);
            // A dependency may carry only a version id; its project is then known only after this
            // look-up, hence the second `seen` check below.
            if (dependency_project.empty()) dependency_project = text_member(*pinned, "project_id");
        }
        if (dependency_project.empty() || seen.count(dependency_project)) continue;
        // Marked before the outcome is known, so a project found present or planned is not judged
        // again when another mod requires it too.
        seen.insert(dependency_project);
        if (depth > MAX_DEPENDENCY_DEPTH)
            throw ModInstallError(ModInstallError::Kind::Failed, title + "'s required mods nest deeper than " +
                                                                     std::to_string(MAX_DEPENDENCY_DEPTH) + " levels");
        counted();
        const json project = ModrinthAPI::get_mod(dependency_project);
        const std::string dependency_title = text_member(project, "title", dependency_project);
        // First check, without a file name because no version is picked yet. A present mod ends
        // its branch here: its own requirements are not followed.
        if (mod_present(installed, mods_dir, dependency_project, text_member(project, "slug"), dependency_title)) {
            plan.present.push_back(dependency_title);
            continue;
        }
        // A pinned version is taken when it fits; otherwise the newest one that does.
        const json version = pinned && version_fits(*pinned, target.game_version, target.loader)
                                 ? *pinned
                                 : fitting(dependency_project, dependency_title);
        const VersionFile file = file_of(version, dependency_title);
        // Second check, now that the file name is known: it finds a jar whose metadata matched
        // neither id nor title. The slug was already tried above, so it is left empty.
        if (mod_present(installed, mods_dir, dependency_project, "", dependency_title, file.filename)) {
            plan.present.push_back(dependency_title);
            continue;
        }
        // The chosen mod counts too, so a plan holds at most 64 files, 63 of them dependencies.
        if (plan.mods.size() >= MAX_PLANNED_MODS)
            throw ModInstallError(ModInstallError::Kind::Failed, title + " requires too many other mods");
        plan.mods.push_back({dependency_project, dependency_title, version, file});
        // A later requirement pinned to this same version is then dropped without another request.
        seen_versions.insert(text_member(version, "id"));
        for (const auto& next : required_dependencies(version)) waiting.push_back({next, depth + 1});
    }
    return plan;
}

std::shared_ptr<BusyKeys::Claim> claim_mod_install(const stdfs::path& mods_dir) {
    // Never destroyed: a worker may still let go of its claim while the process ends.
    static BusyKeys* const installs = new BusyKeys;
    // Two spellings of one folder ("mods/", a link to it) are one folder.
    stdfs::path key = stdfs::absolute(mods_dir).lexically_normal();
    // A trailing separator survives normalising and leaves an empty file name: "/game/mods/"
    // becomes "/game/mods" here, the same key as without it.
    if (!key.has_filename()) key = key.parent_path();
    std::error_code ec;
    // Resolves links in the part of the path that exists, so the folder need not be there yet. On
    // an error the normalised spelling stays the key.
    if (auto resolved = stdfs::weakly_canonical(key, ec); !ec) key = resolved;
    auto claim = installs->try_claim(key.string());
    if (!claim)
        throw ModInstallError(ModInstallError::Kind::Busy,
                              "Another mod install into " + mods_dir.string() + " is under way");
    return claim;
}

std::vector<stdfs::path> install_planned_mods(const ModInstallPlan& plan, const stdfs::path& mods_dir) {
    stdfs::create_directories(mods_dir);
    std::vector<DownloadTask> tasks;
    std::vector<stdfs::path> added;
    std::set<stdfs::path> destinations;
    for (const auto& mod : plan.mods) {
        // File names come from the service's answer, so both the composed path and the place it
        // resolves to must lie inside the mods folder.
        const auto destination = fs::confined_path(mods_dir, mod.file.filename);
        if (!destination || !fs::resolves_inside(mods_dir, *destination))
            throw ModInstallError(ModInstallError::Kind::Failed, "Refused the file name " + mod.file.filename);
        if (!mod.file.sha1)
            throw ModInstallError(ModInstallError::Kind::Failed,
                                  "Modrinth gave no SHA-1 for " + mod.file.filename + ", so it cannot be checked");
        // Two planned mods with the same file name share one download, and the first one's address
        // and hash count; two tasks would write to the same path.
        if (!destinations.insert(*destination).second) continue;
        std::error_code ec;
        // Only paths that are free now are noted for removal on failure. A file that was there
        // before is never deleted by the clean-up below.
        if (!stdfs::exists(*destination, ec)) added.push_back(*destination);
        tasks.emplace_back(mod.file.url, *destination, mod.file.size, mod.file.sha1, mod.file.filename);
    }
    const auto summary = AsyncDownloader(4).download_files(tasks, {}, false);
    if (summary.failed > 0) {
        // One failed download undoes the install: new files are removed, including those that
        // arrived complete. Removal errors are ignored so that the download's causes are what gets
        // reported.
        for (const auto& path : added) {
            std::error_code ignored;
            stdfs::remove(path, ignored);
        }
        std::string causes;
        for (const auto& line : summary.errors) causes += (causes.empty() ? "" : "; ") + line;
        throw ModInstallError(ModInstallError::Kind::Failed, "Download failed: " + causes);
    }
    std::vector<stdfs::path> written;
    for (const auto& task : tasks) written.push_back(task.destination);
    return written;
}

}  // namespace quelt
