#pragma once
// The one way the launcher copies a file over another: the copy is made beside the target under
// a temporary name, takes the source's modification time and is then renamed over the target,
// so the target is either the old file or the whole new one, never half of it.
//
// Usage: `fs::copy_into_place(backup, mods / "sodium.jar");`
#include <filesystem>

namespace quelt::fs {

// Creates missing parent folders of `to`. Throws std::filesystem::filesystem_error on failure;
// the temporary copy is then removed and `to` is as it was.
void copy_into_place(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quelt::fs
