#pragma once
// The one way the launcher writes and reads whole files. Writes go to a temporary file beside
// the target and are renamed over it, so a crash never leaves half a file behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::fs {

// Replaces `path` with `data`. Creates missing parent folders. With `owner_only`, the file is
// created readable and writable by its owner alone (before any byte is written).
// Throws std::filesystem::filesystem_error on failure; the old file is then untouched.
void write_file_atomic(const std::filesystem::path& path, std::string_view data, bool owner_only = false);

// The whole file as bytes, or no value when it does not exist. Other errors throw
// std::filesystem::filesystem_error.
std::optional<std::string> read_file(const std::filesystem::path& path);

// A fresh, unused name beside `target` for a file that will later be renamed onto it.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// Removes the files in `folder` that temporary_sibling named for a process that no longer runs
// (left by a crash or a killed install). Files of running processes stay. Never throws; answers
// how many were removed.
size_t remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace quelt::fs
