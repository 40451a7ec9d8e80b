#pragma once
// Imports an instance of another launcher (the "instance.cfg" + "mmc-pack.json" format, as a
// folder or a ".zip") as a new version: its loader installed at the exact version the instance
// names, its game folder (worlds included) copied into the version's own folder, its memory and
// Java arguments kept as the version's settings. Blocks; run it on a worker.
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/catalogue/version.h"
#include "engine/transfer/instance_format.h"

namespace quelt {

struct ImportedInstance {
    Version record;
    InstanceComponents components;
    size_t files = 0;  // copied into the game folder
};

// The most an archive may unpack to, and the most members it may hold.
inline constexpr std::uint64_t MAX_INSTANCE_BYTES = 16ull * 1024 * 1024 * 1024;
inline constexpr std::size_t MAX_INSTANCE_MEMBERS = 500000;

// The name the instance gives itself (its folder's or archive's name when it has none), for the
// window to suggest. Reads only the two settings files and throws InstanceImportError as the
// import would for a source that is no instance or whose components cannot be installed.
std::string instance_name(const std::filesystem::path& source);

// Throws InstanceImportError for an instance that cannot be imported (unknown components, unsafe
// archive members, a loader version that is not published, a name or folder already taken) and
// the installer's errors otherwise. Nothing is left behind on failure: no record, no folder. The
// source is only read.
ImportedInstance import_instance(const std::string& name, const std::filesystem::path& source);

}  // namespace quelt
