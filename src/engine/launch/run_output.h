#pragma once
// The files a started game writes its output into, one per run:
// <game folder>/logs/launcher/<version key>-<YYYY-MM-DD_HH-MM-SS>.log, the last KEPT_RUNS of a
// version kept. The game writes them itself (no pipe through the launcher), so it keeps running
// and writing when the launcher closes. Whatever reads them back for a person goes through
// OutputMask: the game may print its access token.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

constexpr int KEPT_RUNS = 10;

// <game folder>/logs/launcher
std::filesystem::path run_output_folder(const std::filesystem::path& game_folder);

struct RunOutputFile {
    std::filesystem::path path;
    int fd = -1;  // open for appending, owned by the caller (close it once the game has it)
};

// Creates the file of a new run of `version_key` (readable by its owner only) after removing the
// oldest runs of that version so that KEPT_RUNS remain with it. Throws std::system_error.
RunOutputFile create_run_output(const std::filesystem::path& folder, const std::string& version_key,
                                std::chrono::system_clock::time_point when);

// The run files of a version, oldest first. Only names the launcher gives count.
std::vector<std::filesystem::path> run_outputs_of(const std::filesystem::path& folder, const std::string& version_key);

// Hides secrets in text read from a run: the given tokens, the value after --accessToken, and
// everything auth::redact catches. Works on whole lines (a token is never split across calls).
class OutputMask {
public:
    static constexpr const char* HIDDEN = "<redacted>";
    OutputMask() = default;
    explicit OutputMask(const std::vector<std::string>& secrets);
    // Too short or placeholder values ("offline") are not secrets and are ignored.
    void add_secret(const std::string& secret);
    std::string mask(std::string text) const;

private:
    std::vector<std::string> secrets_;
};

// A part of a run file, masked; `begin` and `end` are byte offsets in the file.
struct OutputSlice {
    std::string text;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// At most `max_bytes` that end at `end` (no value: the file's end), starting at a line start
// (or at the file's start). A missing file gives an empty slice.
OutputSlice read_output_before(const std::filesystem::path& file, const OutputMask& mask, std::size_t max_bytes,
                               std::optional<std::uint64_t> end = std::nullopt);

// The same part of the file cut at line ends into pieces of about `piece_bytes` (a longer line is
// one piece), each masked, in the file's order: for a reader that shows a large part in steps
// and must know where in the file each step starts.
std::vector<OutputSlice> read_output_pieces(const std::filesystem::path& file, const OutputMask& mask,
                                            std::size_t max_bytes, std::size_t piece_bytes,
                                            std::optional<std::uint64_t> end = std::nullopt);

// Reads a growing run file in whole lines from where it stopped last.
class OutputFollower {
public:
    OutputFollower(std::filesystem::path file, OutputMask mask, std::uint64_t offset = 0);
    // The complete lines written since the last call (at most about `max_bytes`), masked. With
    // `to_end` (the game has ended) a last line without its newline comes too.
    std::string read_new(bool to_end = false, std::size_t max_bytes = 1 << 20);
    std::uint64_t offset() const { return offset_; }

private:
    std::filesystem::path file_;
    OutputMask mask_;
    std::uint64_t offset_;
};

}  // namespace quelt
