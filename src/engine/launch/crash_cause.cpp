/*
 * Finds a one-line reason for a crash, either in a crash report or in the game's output. The names
 * in the report folder are taken before the run and compared afterwards, so that an older report
 * is not blamed. Both text searches split their input into lines and pass what they find through
 * the same shortening.
 */
#include "engine/launch/crash_cause.h"

#include <regex>
#include <sstream>
#include <vector>

#include "base/text/text.h"

namespace quelt {

namespace {

// Accepts both line endings: "a\r\nb\n" gives "a" and "b", with no empty line for the final break.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// "java.lang.IllegalStateException: text", "net.x.Y$BadError", "Caused by: ..." at the start of
// a line; stack frames ("at ...") are not.
bool is_exception_line(const std::string& line) {
    // The whole line must match, so a sentence that merely mentions an exception fails at its
    // first space. The length test comes first because std::regex can recurse deeply on long
    // input.
    static const std::regex exception(R"(^(Caused by: )?[A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*(Exception|Error|Throwable)\b(:.*)?$)");
    return line.size() < 4096 && std::regex_match(line, exception);
}

bool is_error_line(const std::string& line) {
    // Looser than is_exception_line: a mark may stand anywhere in the line, and case counts.
    static const char* MARKS[] = {"/ERROR]", "/FATAL]", "[ERROR]", "[FATAL]", " ERROR ", "FATAL ERROR", "Exception", "Error:",
                                  "Caused by:"};
    for (const char* mark : MARKS)
        if (line.find(mark) != std::string::npos) return true;
    return false;
}

}  // namespace

std::set<std::string> crash_report_names(const std::filesystem::path& game_dir) {
    std::set<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and gives the end iterator, so the result is an
    // empty set rather than an exception.
    for (auto it = std::filesystem::directory_iterator(game_dir / "crash-reports", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

std::optional<std::filesystem::path> new_crash_report(const std::filesystem::path& game_dir,
                                                      const std::set<std::string>& before) {
    std::optional<std::filesystem::path> newest;
    std::filesystem::file_time_type newest_time{};
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(game_dir / "crash-reports", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, which ends the loop: one file that cannot be read is skipped and
        // the search goes on.
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec) || before.count(it->path().filename().string())) continue;
        const auto written = it->last_write_time(file_ec);
        if (file_ec) continue;
        if (!newest || written > newest_time) {
            newest = it->path();
            newest_time = written;
        }
    }
    return newest;
}

// The first description line decides. Blank lines after it are skipped, and only the next line
// with text is tested as an exception; whatever it is, the search stops there.
std::string crash_report_cause(const std::string& report) {
    const auto lines = lines_of(report);
    static const std::string DESCRIPTION = "Description:";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trim_whitespace(lines[i]);
        if (!line.starts_with(DESCRIPTION)) continue;
        std::string cause = trim_whitespace(line.substr(DESCRIPTION.size()));
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const std::string next = trim_whitespace(lines[j]);
            if (next.empty()) continue;
            if (is_exception_line(next)) cause += (cause.empty() ? "" : ": ") + next;
            break;
        }
        return short_cause(cause);
    }
    return {};
}

std::string last_error_line(const std::string& output) {
    const auto lines = lines_of(output);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (is_error_line(*it)) return short_cause(trim_whitespace(*it));
    }
    return {};
}

std::string short_cause(std::string text) {
    if (text.size() <= CAUSE_MAX_CHARS) return text;
    // `text[cut]` is the first byte to be dropped. If a three-byte character fills bytes 299 to
    // 301, byte 300 is a continuation byte, so the cut moves back to 299 and the whole character
    // goes. The ellipsis is added on top of what is kept.
    std::size_t cut = CAUSE_MAX_CHARS;
    // Back to the first byte of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + "…";
}

}  // namespace quelt
