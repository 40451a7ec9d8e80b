#pragma once
// Why a game ended badly, in one line for a person: the crash report the game wrote during the
// run (its "Description:" and the first exception after it), or else the last error line of its
// output. Reads only; the reports belong to the game.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace quelt {

// Causes longer than this are cut (with an ellipsis): they go into one notice line.
constexpr std::size_t CAUSE_MAX_CHARS = 300;

// The names of the files in <game dir>/crash-reports now.
std::set<std::string> crash_report_names(const std::filesystem::path& game_dir);
// The newest file of <game dir>/crash-reports whose name is not in `before`.
std::optional<std::filesystem::path> new_crash_report(const std::filesystem::path& game_dir,
                                                      const std::set<std::string>& before);

// "Initializing game: java.lang.RuntimeException: boom" from a crash report's text; the
// description alone when no exception line follows it; empty without a description.
std::string crash_report_cause(const std::string& report);
// The last line of `output` that reads as an error (a log line at ERROR or FATAL level, an
// exception, "Caused by:"), trimmed; empty when there is none.
std::string last_error_line(const std::string& output);

// At most CAUSE_MAX_CHARS bytes, cut at a character boundary, with "…" when cut.
std::string short_cause(std::string text);

}  // namespace quelt
