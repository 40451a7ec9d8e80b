#pragma once
// Copies a modpack's override files into a version's game folder, from a folder inside the pack
// archive or from a folder on disk beside a loose manifest. Nothing lands outside the game folder:
// unsafe names are skipped with a warning in the log. Usage:
// `copy_archive_overrides(zip, "overrides/", game_dir)` or `copy_folder_overrides(dir, game_dir)`.
#include <cstddef>
#include <filesystem>
#include <string>

namespace quelt {

// Unpacks the members under `prefix` ("overrides/") with the prefix removed. Logs
// "Extracting N override files" when there are any and answers how many members lay under the
// prefix (0: nothing was done). Throws fs::ZipError for an archive that cannot be read.
size_t copy_archive_overrides(const std::filesystem::path& archive, const std::string& prefix,
                              const std::filesystem::path& game_dir);

// Copies every regular file below `source_root` to the same relative place in `game_dir`, each
// written whole (temporary file, then rename), keeping times and permissions. Links are not
// followed. Answers the number of files copied.
size_t copy_folder_overrides(const std::filesystem::path& source_root, const std::filesystem::path& game_dir);

}  // namespace quelt
