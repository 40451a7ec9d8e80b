/*
 * Judges a file or folder picked by a player and copies it into a version's content folder.
 * content_refusal asks in turn whether the source exists, whether it already lies in the folder,
 * and whether its form and contents fit the kind. add_content does not repeat that judgement, so
 * callers must ask first; it settles the final name and makes the copy. Clashes are looked up
 * through content_name_taken, which covers enabled and disabled names alike.
 */
#include "engine/mods/content_import.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "base/fs/copy_into_place.h"
#include "engine/mods/mod_list.h"
#include "engine/mods/mod_metadata.h"
#include "engine/packs/archive_member.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// "/a/pack/" names the folder "pack", as the file browser does.
stdfs::path cleaned(const stdfs::path& source) {
    stdfs::path path = source.lexically_normal();
    if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
    return path;
}

// Asks about the entry itself, not what a link points to, so a broken link still occupies its
// name. An entry whose status cannot be read counts as absent.
bool present(const stdfs::path& path) {
    std::error_code ec;
    return stdfs::exists(stdfs::symlink_status(path, ec));
}

std::optional<std::string> folder_refusal(ContentKind kind, const stdfs::path& source) {
    std::error_code ec;
    switch (kind) {
        case ContentKind::Mod: return "content_refused_not_jar";
        case ContentKind::ResourcePack:
            if (stdfs::is_regular_file(source / "pack.mcmeta", ec)) return std::nullopt;
            return "content_refused_no_pack_mcmeta";
        case ContentKind::ShaderPack:
            if (stdfs::is_directory(source / "shaders", ec)) return std::nullopt;
            return "content_refused_no_shaders";
    }
    return "content_refused_not_archive";
}

std::optional<std::string> archive_refusal(ContentKind kind, const stdfs::path& source) {
    const std::string name = source.filename().string();
    if (kind == ContentKind::Mod && !has_file_suffix(name, ".jar")) return "content_refused_not_jar";
    if (kind != ContentKind::Mod && !has_file_suffix(name, ".zip")) return "content_refused_not_zip";
    std::vector<std::string> members;
    try {
        // Listing the members doubles as the test that the file opens as an archive; for a mod
        // that is the list's only use.
        members = packs::archive_member_names(source);
    } catch (const std::exception&) {
        return "content_refused_not_archive";
    }
    switch (kind) {
        case ContentKind::Mod:
            // The reader notes every metadata file it finds, even one it cannot parse: the game
            // then names the fault itself, which says more than a refusal here could.
            if (!read_mod_metadata(source).loaders.empty()) return std::nullopt;
            return "content_refused_no_mod_metadata";
        case ContentKind::ResourcePack:
            // The name must match in full, so a pack zipped inside an outer folder, as
            // "Pack/pack.mcmeta", is refused.
            if (std::find(members.begin(), members.end(), "pack.mcmeta") != members.end()) return std::nullopt;
            return "content_refused_no_pack_mcmeta";
        case ContentKind::ShaderPack:
            // One member below the folder is enough, as a zip need not hold an entry for
            // "shaders/" itself.
            for (const auto& member : members)
                if (member.starts_with("shaders/")) return std::nullopt;
            return "content_refused_no_shaders";
    }
    return "content_refused_not_archive";
}

// The pack's copy is made under a hidden name (the pack list passes over names with a leading
// dot), so a listing during the copy never shows half a pack.
stdfs::path hidden_sibling(const stdfs::path& target) {
    return fs::temporary_sibling(target.parent_path() / ("." + target.filename().string()));
}

// Fills a hidden staging folder, then swaps it in by rename, so a copy that fails halfway leaves
// the pack at `to` untouched. On an error staging is removed and the error is passed on.
void copy_folder_whole(const stdfs::path& from, const stdfs::path& to) {
    const auto staging = hidden_sibling(to);
    try {
        stdfs::create_directory(staging);
        for (auto it = stdfs::recursive_directory_iterator(from); it != stdfs::recursive_directory_iterator(); ++it) {
            // Links stay behind: one to a big folder elsewhere would carry that folder in.
            const auto status = it->symlink_status();
            // Keeps the layout: a/b below from becomes a/b below staging. The iterator gives a
            // folder before its contents, so parents are made first.
            const auto inside = staging / it->path().lexically_relative(from);
            if (stdfs::is_directory(status)) {
                stdfs::create_directories(inside);
            } else if (stdfs::is_regular_file(status)) {
                fs::copy_into_place(it->path(), inside);
            }
        }
        if (!present(to)) {
            stdfs::rename(staging, to);
            return;
        }
        // A rename cannot replace a folder that has something in it, so the present one steps
        // aside first and is moved back if the second rename fails.
        const auto old = hidden_sibling(to);
        stdfs::rename(to, old);
        try {
            stdfs::rename(staging, to);
        } catch (...) {
            std::error_code ignored;
            stdfs::rename(old, to, ignored);
            throw;
        }
        std::error_code ignored;
        stdfs::remove_all(old, ignored);
    } catch (...) {
        std::error_code ignored;
        stdfs::remove_all(staging, ignored);
        throw;
    }
}

}  // namespace

std::optional<std::string> content_refusal(ContentKind kind, const stdfs::path& source_path, const stdfs::path& folder) {
    const stdfs::path source = cleaned(source_path);
    std::error_code ec;
    const auto status = stdfs::status(source, ec);
    if (ec || !stdfs::exists(status)) return "content_refused_missing";
    if (stdfs::equivalent(source.parent_path(), folder, ec) && !ec) return "content_refused_in_folder";
    if (stdfs::is_directory(status)) return folder_refusal(kind, source);
    if (!stdfs::is_regular_file(status)) return "content_refused_not_archive";
    return archive_refusal(kind, source);
}

std::string content_name(const stdfs::path& source) { return cleaned(source).filename().string(); }

bool content_name_taken(const stdfs::path& folder, const std::string& name) {
    return present(folder / name) || present(folder / (name + DISABLED_SUFFIX));
}

std::string keep_both_name(const stdfs::path& folder, const std::string& name, bool is_folder) {
    const auto dot = name.rfind('.');
    // Only the last dot starts an extension, and not one at the front: "a.b.zip" gives "a.b
    // (2).zip" and ".pack" gives ".pack (2)". A folder "Pack 1.2" gives "Pack 1.2 (2)".
    const bool has_extension = !is_folder && dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    for (int number = 2; number < 10000; ++number) {
        std::string candidate = stem + " (" + std::to_string(number) + ")" + extension;
        if (!content_name_taken(folder, candidate)) return candidate;
    }
    throw std::runtime_error("No free name for another copy of " + name);
}

stdfs::path add_content(const stdfs::path& folder, const stdfs::path& source_path, ContentClash on_clash) {
    const stdfs::path source = cleaned(source_path);
    const std::string name = source.filename().string();
    // Checked before the folder is created, so a refused name leaves the disk as it was.
    if (auto unsafe = fs::unsafe_reason(name); unsafe || name == "." || name == "..")
        throw std::runtime_error(name + " cannot be used as a file name here");
    stdfs::create_directories(folder);
    const bool is_folder = stdfs::is_directory(source);
    stdfs::path target = folder / name;
    // With Replace, the enabled name is the target when present. If only "x.jar.disabled" exists,
    // a new "x.jar" goes there; a folder pack keeps its plain name, since its disabled state is a
    // separate marker.
    if (content_name_taken(folder, name)) {
        if (on_clash == ContentClash::KeepBoth) {
            target = folder / keep_both_name(folder, name, is_folder);
        } else if (!is_folder && !present(target)) {
            target = folder / (name + DISABLED_SUFFIX);  // the present mod or pack is disabled: it stays so
        }
    }
    std::error_code ec;
    // The kinds have to match before anything is replaced. This looks at the entry itself, so a
    // link to a folder counts as no folder, and importing a folder over it is refused.
    const auto in_place = stdfs::symlink_status(target, ec);
    if (stdfs::exists(in_place) && stdfs::is_directory(in_place) != is_folder)
        throw std::runtime_error("A " + std::string(is_folder ? "file" : "folder") + " named " +
                                 target.filename().string() + " is in the way");
    if (is_folder) {
        copy_folder_whole(source, target);
    } else {
        fs::copy_into_place(source, target);
    }
    return target;
}

}  // namespace quelt
