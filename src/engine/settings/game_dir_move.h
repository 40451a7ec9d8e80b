#pragma once
// Taking the launcher's own files along when the player chooses another game folder: the settings,
// the profiles, the version list, the shared game tree and each version's own folder. Nothing
// already in the new folder is overwritten (such files stay as they are and are reported), and a
// failure midway leaves the old folder whole: a move renames where one rename does it, else
// copies, and removes the originals only once everything is in place. Paths the settings and the
// version list hold into the old folder are pointed at the new one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelt {

enum class CarryMode { Move, Copy };

struct CarryReport {
    // Top-level names taken along (wholly or in part).
    std::vector<std::string> carried;
    // Paths, relative to the game folder, that the new folder had already: left as they were there,
    // and (in a move) kept in the old folder too.
    std::vector<std::string> kept;
};

// The launcher's own names in a game folder, in the order they are carried (the lists last, so
// they arrive after the folders they name).
const std::vector<std::string>& launcher_game_entries();

// The two folders overlap so that one would be carried into itself, or are the same folder.
class CarryRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CarryProgress = std::function<void(std::size_t done, std::size_t total)>;

// Carries the launcher's entries of `from` into `to` (made when missing). Throws CarryRefused
// before touching anything, and std::exception on a failure midway, after undoing what this call
// did in `to` (the old folder is then as it was).
CarryReport carry_game_dir(const std::filesystem::path& from, const std::filesystem::path& to, CarryMode mode,
                           const CarryProgress& progress = {});

// True when `from` holds any of the launcher's entries, so there is something to take along.
bool has_launcher_files(const std::filesystem::path& from);

}  // namespace quelt
