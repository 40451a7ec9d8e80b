/*
 * Copies a pack's override files into the game folder, either from a layer inside a zip or from an
 * unpacked folder. Entries that would land outside the game folder are logged and skipped instead
 * of failing the install.
 */
#include "engine/install/pack_overrides.h"

#include "base/fs/confined_path.h"
#include "base/fs/copy_into_place.h"
#include "base/fs/zip_extract.h"
#include "engine/packs/archive_member.h"
#include "base/log/logger.h"

namespace quelt {

namespace stdfs = std::filesystem;

size_t copy_archive_overrides(const stdfs::path& archive, const std::string& prefix, const stdfs::path& game_dir) {
    size_t members = 0;
    // The bare prefix entry is not counted: "overrides/" with "overrides/mods/a.jar" gives 1. A
    // layer with no members returns before any extraction.
    for (const auto& name : packs::archive_member_names(archive))
        if (name.starts_with(prefix) && name != prefix) ++members;
    if (members == 0) return 0;
    Logger::info("Extracting " + std::to_string(members) + " override files");

    fs::ExtractOptions options;
    options.member_prefix = prefix;
    const auto report = fs::extract_zip(archive, game_dir, options);
    for (const auto& skipped : report.skipped) {
        // Links, planted or in the archive, are the ways out that a clean name still allows.
        const bool through_link = skipped.reason.find("link") != std::string::npos;
        Logger::warning((through_link ? "Skipping override outside target directory: " : "Skipping unsafe override path: ") +
                        skipped.name);
    }
    // This is the number of members found, so skipped ones are included, unlike the count of the
    // folder variant.
    return members;
}

size_t copy_folder_overrides(const stdfs::path& source_root, const stdfs::path& game_dir) {
    size_t copied = 0;
    std::error_code ec;
    stdfs::recursive_directory_iterator it(source_root, stdfs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so a link to a file passes it and needs the second test
        // to be left out.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string relative = stdfs::relative(it->path(), source_root).generic_string();
        const auto target = fs::confined_path(game_dir, relative);
        if (!target || !fs::resolves_inside(game_dir, *target)) {
            Logger::warning("Skipping override outside target directory: " + it->path().string());
            continue;
        }
        fs::copy_into_place(it->path(), *target);
        ++copied;
    }
    // A failed open or step ends the loop quietly through `ec`, so it is raised here. Files copied
    // before that stay in place.
    if (ec) throw stdfs::filesystem_error("Cannot read overrides folder", source_root, ec);
    return copied;
}

}  // namespace quelt
