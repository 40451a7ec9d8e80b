#include "engine/views/version_copy.h"

#include <filesystem>

#include "base/text/text.h"
#include "engine/catalogue/versions.h"
#include "engine/settings/util_service.h"
#include "engine/views/version_dialog_rules.h"

namespace quelt {

namespace stdfs = std::filesystem;

CopyNameRefused::CopyNameRefused(NameProblem problem, const std::string& name)
    : std::runtime_error("The name '" + name + "' cannot be used for a copy (" + problem.key + ")"),
      problem_(std::move(problem)) {}

CopyTargetExists::CopyTargetExists(std::filesystem::path folder)
    : std::runtime_error("The folder " + folder.string() + " already exists; the copy would replace it"),
      folder_(std::move(folder)) {}

stdfs::path copy_folder_of(const std::string& key) { return stdfs::path("games") / key; }

Version copy_version(const Version& source, const std::string& typed_name, const std::string& type) {
    Versions& catalogue = Versions::instance();
    const std::string name = trim_whitespace(typed_name);
    if (auto problem = new_name_problem(name, catalogue.all())) throw CopyNameRefused(*problem, name);

    const std::string key = UtilService::normalize_string(name);
    const stdfs::path relative_target = copy_folder_of(key);
    Version copy(key, copy_record_data(source, name, type, relative_target.generic_string()));
    const stdfs::path game_dir = catalogue.game_dir();
    const stdfs::path target = game_dir / relative_target;

    stdfs::path from = source.path && !source.path->empty() ? stdfs::path(*source.path) : stdfs::path(source.version_id);
    if (from.is_relative()) from = game_dir / from;
    // A record stored with an absolute path may still use the target folder: its worlds stay.
    for (const auto& record : catalogue.all()) {
        if (!record.path || record.path->empty()) continue;
        stdfs::path used(*record.path);
        if (used.is_relative()) used = game_dir / used;
        const auto below = stdfs::weakly_canonical(used).lexically_relative(stdfs::weakly_canonical(target));
        if (!below.empty() && *below.begin() != "..") {
            throw CopyNameRefused(NameProblem{"version_key_taken", record.name, key}, name);
        }
    }
    std::error_code missing;
    const bool has_tree = stdfs::is_directory(from, missing);
    if (has_tree) {
        // A tree copied into itself would grow without end: refuse a target inside the source.
        const auto inside = stdfs::weakly_canonical(target).lexically_relative(stdfs::weakly_canonical(from));
        if (!inside.empty() && *inside.begin() != "..") {
            throw std::runtime_error("The copy's folder would lie inside the version's own folder");
        }
    }
    if (stdfs::exists(stdfs::symlink_status(target))) throw CopyTargetExists(target);
    stdfs::create_directories(target.parent_path());
    // Making the folder is the claim: when another copy or the player made it first, it is theirs.
    if (!stdfs::create_directory(target)) throw CopyTargetExists(target);
    try {
        if (has_tree) stdfs::copy(from, target, stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
        copy.save();
    } catch (...) {
        std::error_code ignored;
        stdfs::remove_all(target, ignored);  // made by this call: a half copy helps no one
        throw;
    }
    return copy;
}

}  // namespace quelt
