/*
 * Creates an output file for each run of a version, removes older ones, and reads them back with
 * secrets hidden. File names carry a time stamp and sometimes a number; run_outputs_of parses both
 * to sort the runs, and create_run_output relies on that order to pick the oldest for removal. The
 * readers work on raw bytes and mask them last, so the offsets they report count bytes in the
 * file, not characters of the masked text. OutputFollower keeps such an offset between calls,
 * which lets it continue where its last read stopped.
 */
#include "engine/launch/run_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <regex>
#include <system_error>

#include "base/log/logger.h"
#include "engine/auth/redact.h"

namespace quelt {

namespace {

// A short value could turn up inside ordinary words and blot them out, so add_secret drops one of
// 7 characters and keeps one of 8.
constexpr std::size_t MIN_SECRET_LENGTH = 8;
// Redaction reads at most this much of its input and drops the rest; a long line goes in pieces.
constexpr std::size_t REDACT_PIECE = auth::REDACT_INPUT_CAP;

// Local time with the fields zero-padded and running from year to second, so sorting stamps as
// text sorts them by clock time.
std::string stamp_of(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

// The stamp and the number that tells two runs of the same second apart, when `name` is a run
// file of `key` the launcher made.
std::optional<std::pair<std::string, int>> run_order(const std::string& name, const std::string& key) {
    static const std::regex pattern(R"(^(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)(?:-(\d{1,4}))?\.log$)");
    // For key "1.20", a file of version "1.20-fabric" passes this prefix test but leaves a rest
    // starting with "fabric", which the pattern below refuses, so its runs are not counted as runs
    // of "1.20".
    if (name.size() <= key.size() + 1 || name.compare(0, key.size(), key) != 0 || name[key.size()] != '-') return std::nullopt;
    std::smatch match;
    const std::string rest = name.substr(key.size() + 1);
    if (!std::regex_match(rest, match, pattern)) return std::nullopt;
    // A name without a number counts as 0. Comparing as int puts run 2 before run 10, which text
    // order would not.
    return std::pair{match[1].str(), match[2].matched ? std::stoi(match[2].str()) : 0};
}

bool mentions_secret_name(const std::string& line) {
    // "oken" covers both "token" and "Token". A line with none of these hints is returned
    // unchanged and skips auth::redact.
    for (const char* hint : {"oken", "code", "Ticket", "Bearer ", "XBL3.0"})
        if (line.find(hint) != std::string::npos) return true;
    return false;
}

std::string redact_line(const std::string& line) {
    if (!mentions_secret_name(line)) return line;
    // Redaction makes every control character a space; the line's own end must stay a line end.
    std::size_t body_end = line.size();
    while (body_end > 0 && (line[body_end - 1] == '\n' || line[body_end - 1] == '\r')) --body_end;
    std::string out;
    for (std::size_t at = 0; at < body_end; at += REDACT_PIECE)
        out += auth::redact(line.substr(at, std::min(REDACT_PIECE, body_end - at)));
    out += line.substr(body_end);
    return out;
}

// The value after "--accessToken" (a launcher or the game quoting its command line).
void hide_token_arguments(std::string& text) {
    static const std::string FLAG = "--accessToken";
    // The flag stays in the text, so the search resumes one character past its start. In
    // "--accessToken, abc]" the comma and space are skipped and the value ends before the bracket,
    // leaving "--accessToken, <redacted>]".
    for (std::size_t at = text.find(FLAG); at != std::string::npos; at = text.find(FLAG, at + 1)) {
        std::size_t value = at + FLAG.size();
        while (value < text.size() && (text[value] == ' ' || text[value] == '=' || text[value] == ',')) ++value;
        std::size_t stop = value;
        while (stop < text.size() && !std::isspace(static_cast<unsigned char>(text[stop])) && text[stop] != ',' &&
               text[stop] != ']')
            ++stop;
        if (stop > value) text.replace(value, stop - value, OutputMask::HIDDEN);
    }
}

std::string read_range(const std::filesystem::path& file, std::uint64_t begin, std::uint64_t end) {
    std::ifstream in(file, std::ios::binary);
    if (!in || end <= begin) return {};
    in.seekg(static_cast<std::streamoff>(begin));
    std::string bytes(static_cast<std::size_t>(end - begin), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::uint64_t size_of(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A file whose size cannot be read counts as empty, so the readers give an empty result for it
    // instead of an error.
    return ec ? 0 : size;
}

}  // namespace

std::filesystem::path run_output_folder(const std::filesystem::path& game_folder) {
    return game_folder / "logs" / "launcher";
}

std::vector<std::filesystem::path> run_outputs_of(const std::filesystem::path& folder, const std::string& version_key) {
    std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> found;
    std::error_code ec;
    // Errors land in ec and end the loop, so a folder that does not exist gives an empty list.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (auto order = run_order(it->path().filename().string(), version_key)) found.emplace_back(*order, it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> files;
    for (auto& [order, path] : found) files.push_back(std::move(path));
    return files;
}

RunOutputFile create_run_output(const std::filesystem::path& folder, const std::string& version_key,
                                std::chrono::system_clock::time_point when) {
    std::filesystem::create_directories(folder);
    auto earlier = run_outputs_of(folder, version_key);
    // Leaves room for the new file: with KEPT_RUNS at 10 and 12 earlier runs, indexes 0, 1 and 2
    // go and 9 remain. A failed removal is only logged and does not stop the new run.
    for (std::size_t i = 0; i + KEPT_RUNS - 1 < earlier.size(); ++i) {
        std::error_code ec;
        std::filesystem::remove(earlier[i], ec);
        if (ec) Logger::warning("Could not remove the old game output " + earlier[i].string() + ": " + ec.message());
    }
    const std::string stamp = stamp_of(when);
    for (int n = 0; n < 100; ++n) {
        RunOutputFile made{folder / (version_key + "-" + stamp + (n ? "-" + std::to_string(n) : "") + ".log")};
        // The game may print its token: the file is its owner's alone, like the profiles.
        made.fd = ::open(made.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (made.fd >= 0) return made;
        if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot create " + made.path.string());
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists), "no free name for the game output in " + folder.string());
}

OutputMask::OutputMask(const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) add_secret(secret);
}

void OutputMask::add_secret(const std::string& secret) {
    if (secret.size() < MIN_SECRET_LENGTH || secret == "offline") return;
    if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) secrets_.push_back(secret);
}

std::string OutputMask::mask(std::string text) const {
    for (const auto& secret : secrets_) {
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1))
            text.replace(at, secret.size(), HIDDEN);
    }
    hide_token_arguments(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        const std::size_t line_end = stop == std::string::npos ? text.size() : stop + 1;
        out += redact_line(text.substr(start, line_end - start));
        start = line_end;
    }
    return out;
}

namespace {

// Whole lines of the file that end at `end` (no value: the file's end), unmasked.
OutputSlice raw_output_before(const std::filesystem::path& file, std::size_t max_bytes, std::optional<std::uint64_t> end) {
    const std::uint64_t size = size_of(file);
    // An end past the file's size is pulled back to it. For a 5000-byte file, no end and a limit
    // of 2000, reading starts at byte 3000.
    const std::uint64_t stop = std::min(end.value_or(size), size);
    const std::uint64_t begin = stop > max_bytes ? stop - max_bytes : 0;
    std::string bytes = read_range(file, begin, stop);
    OutputSlice slice{{}, begin, begin + bytes.size()};
    // Whole lines only: a line cut at the front would show half a token, one cut at the back
    // is read again by whoever follows the file from `end`.
    if (begin > 0) {
        const auto first = bytes.find('\n');
        if (first != std::string::npos) {
            bytes.erase(0, first + 1);
            slice.begin += first + 1;
        }
    }
    const auto last = bytes.rfind('\n');
    if (last != std::string::npos && last + 1 < bytes.size()) {
        // For "ab\ncd" the two bytes after the newline are cut and end moves back by 2, so a
        // follower starting at end reads "cd" again.
        slice.end -= bytes.size() - (last + 1);
        bytes.resize(last + 1);
    }
    slice.text = std::move(bytes);
    return slice;
}

}  // namespace

OutputSlice read_output_before(const std::filesystem::path& file, const OutputMask& mask, std::size_t max_bytes,
                               std::optional<std::uint64_t> end) {
    OutputSlice slice = raw_output_before(file, max_bytes, end);
    slice.text = mask.mask(std::move(slice.text));
    return slice;
}

std::vector<OutputSlice> read_output_pieces(const std::filesystem::path& file, const OutputMask& mask,
                                            std::size_t max_bytes, std::size_t piece_bytes,
                                            std::optional<std::uint64_t> end) {
    const OutputSlice whole = raw_output_before(file, max_bytes, end);
    std::vector<OutputSlice> pieces;
    std::size_t start = 0;
    while (start < whole.text.size()) {
        // At least one byte per piece, or a piece_bytes of 0 would not advance. In "ab\ncd\n" a
        // size of 3 ends the first piece at 3, since byte 2 is the newline; a size of 4 reaches
        // into "cd" and takes that line whole, ending at 6.
        std::size_t stop = std::min(whole.text.size(), start + std::max<std::size_t>(piece_bytes, 1));
        if (stop < whole.text.size()) {
            // To the end of the line the piece's last byte is in; a long line stays whole.
            const auto line_end = whole.text.find('\n', stop - 1);
            stop = line_end == std::string::npos ? whole.text.size() : line_end + 1;
        }
        pieces.push_back({mask.mask(whole.text.substr(start, stop - start)), whole.begin + start, whole.begin + stop});
        start = stop;
    }
    return pieces;
}

OutputFollower::OutputFollower(std::filesystem::path file, OutputMask mask, std::uint64_t offset)
    : file_(std::move(file)), mask_(std::move(mask)), offset_(offset) {}

std::string OutputFollower::read_new(bool to_end, std::size_t max_bytes) {
    const std::uint64_t size = size_of(file_);
    if (size <= offset_) return {};
    std::string bytes = read_range(file_, offset_, std::min<std::uint64_t>(size, offset_ + max_bytes));
    // Unless to_end is set, a read shorter than max_bytes stops after its last newline: "ab\ncd"
    // yields "ab\n", the offset moves by 3, and "cd" waits for the next call.
    const auto last = bytes.rfind('\n');
    // A line longer than a whole read is passed on in pieces rather than never.
    if (!to_end && bytes.size() < max_bytes) bytes.resize(last == std::string::npos ? 0 : last + 1);
    offset_ += bytes.size();
    return mask_.mask(std::move(bytes));
}

}  // namespace quelt
