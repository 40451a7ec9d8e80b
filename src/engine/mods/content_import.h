#pragma once
// Bringing a player's own files into a version: a mod jar, a resource pack or a shader pack (a
// zip, or a folder for packs) picked or dropped from anywhere on disk. Each is looked into before
// anything is copied, so a file the game would not load never lands in the version's folder.
// Usage:
//   if (auto why = content_refusal(ContentKind::Mod, file, folder)) refuse(*why);
//   if (content_name_taken(folder, file.filename().string())) ask replace or keep both;
//   const auto placed = add_content(folder, file, ContentClash::KeepBoth);
#include <filesystem>
#include <optional>
#include <string>

#include "engine/mods/mod_folders.h"

namespace quelt {

// Why `source` may not go into `folder` as `kind`, as the translation key of a short reason, or
// no value when it may. A mod is a ".jar" zip with a mod metadata file at its root; a resource
// pack a ".zip" or a folder with "pack.mcmeta" at its top; a shader pack a ".zip" or a folder
// with a "shaders" folder at its top. Never throws.
std::optional<std::string> content_refusal(ContentKind kind, const std::filesystem::path& source,
                                           const std::filesystem::path& folder);

// The name `source` comes in under: its last component, also for "/a/pack/".
std::string content_name(const std::filesystem::path& source);

// Whether `name` is in use in `folder`, enabled or disabled ("x.jar" or "x.jar.disabled", a
// folder pack "x" or its marker "x.disabled").
bool content_name_taken(const std::filesystem::path& folder, const std::string& name);

// The first of "name (2).ext", "name (3).ext" ... not taken in `folder`; a folder's name has no
// extension ("Faithful (2)").
std::string keep_both_name(const std::filesystem::path& folder, const std::string& name, bool is_folder);

enum class ContentClash {
    Replace,   // the new file takes the place of the one present, keeping it enabled or disabled
    KeepBoth,  // the new file comes in under keep_both_name
};

// Copies `source` (checked with content_refusal) into `folder` under its own name, or as
// `on_clash` says when that name is taken, and answers where it now lies. A file goes through
// fs::copy_into_place; a folder is copied whole under a hidden name first and renamed into place.
// Throws std::runtime_error or std::filesystem::filesystem_error; the folder is then as it was.
std::filesystem::path add_content(const std::filesystem::path& folder, const std::filesystem::path& source,
                                  ContentClash on_clash);

}  // namespace quelt
