#include "engine/settings/game_dir_move.h"

#include <algorithm>

#include "base/fs/atomic_file.h"
#include "base/log/logger.h"
#include "base/text/json_text.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// The files whose paths into the game folder are pointed at the new one once carried.
const char* const FILES_WITH_PATHS[] = {"config.json", "versions.json"};

bool exists_here(const stdfs::path& path) {
    std::error_code ec;
    return stdfs::exists(stdfs::symlink_status(path, ec));
}

// Whether `inner` is `outer` or lies below it (both absolute and normal).
bool within(const stdfs::path& inner, const stdfs::path& outer) {
    auto [stop, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator of `outer` leaves an empty last element.
    return stop == outer.end() || (std::next(stop) == outer.end() && stop->empty());
}

std::size_t count_files(const stdfs::path& root) {
    std::error_code ec;
    if (!stdfs::is_directory(stdfs::symlink_status(root, ec))) return 1;
    std::size_t count = 0;
    for (stdfs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) ++count;
    return count;
}

// What this call did, to undo it when a later step fails, and to finish a move.
struct Journal {
    std::vector<std::pair<stdfs::path, stdfs::path>> renamed;  // from, to
    std::vector<stdfs::path> made;                             // in `to`, in the order made
    std::vector<stdfs::path> copied_sources;                   // originals a move removes at the end

    void undo() noexcept {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            std::error_code ec;
            stdfs::remove(*it, ec);  // a folder goes only when empty: nothing of others is touched
        }
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
            std::error_code ec;
            stdfs::rename(it->second, it->first, ec);
            if (ec) Logger::error("Could not put back " + it->first.string() + ": " + ec.message());
        }
    }
};

class Carrier {
public:
    Carrier(const stdfs::path& from, const CarryProgress& progress, std::size_t total)
        : from_(from), progress_(progress), total_(total) {}

    // Copies `source` to `target`, merging into folders that are there and leaving files that are.
    void copy(const stdfs::path& source, const stdfs::path& target, Journal& journal, CarryReport& report) {
        const auto status = stdfs::symlink_status(source);
        if (stdfs::is_directory(status)) {
            if (!exists_here(target)) {
                stdfs::create_directory(target);
                journal.made.push_back(target);
            } else if (!stdfs::is_directory(stdfs::symlink_status(target))) {
                report.kept.push_back(stdfs::relative(source, from_).generic_string());
                step(count_files(source));
                return;
            }
            // Listed first: the loop must not see what it adds.
            std::vector<stdfs::path> children;
            for (const auto& entry : stdfs::directory_iterator(source)) children.push_back(entry.path());
            std::sort(children.begin(), children.end());
            for (const auto& child : children) copy(child, target / child.filename(), journal, report);
            return;
        }
        if (exists_here(target)) {
            report.kept.push_back(stdfs::relative(source, from_).generic_string());
        } else {
            if (stdfs::is_symlink(status)) stdfs::copy_symlink(source, target);
            else stdfs::copy_file(source, target, stdfs::copy_options::none);
            journal.made.push_back(target);
            journal.copied_sources.push_back(source);
        }
        step(1);
    }

    void step(std::size_t files) {
        done_ += files;
        if (progress_) progress_(std::min(done_, total_), total_);
    }

private:
    stdfs::path from_;
    const CarryProgress& progress_;
    std::size_t total_;
    std::size_t done_ = 0;
};

// Every text in `value` that names a place inside `from` names the same place inside `to`.
bool rebase_paths(json& value, const stdfs::path& from, const stdfs::path& to, int depth = 0) {
    if (depth > 32) return false;
    bool changed = false;
    if (value.is_string()) {
        const stdfs::path path(value.get<std::string>());
        if (path.is_absolute()) {
            const stdfs::path normal = path.lexically_normal();
            if (within(normal, from)) {
                value = (to / normal.lexically_relative(from)).lexically_normal().string();
                return true;
            }
        }
        return false;
    }
    if (value.is_object() || value.is_array()) {
        for (auto& member : value) changed = rebase_paths(member, from, to, depth + 1) || changed;
    }
    return changed;
}

void finish_move(Journal& journal, const stdfs::path& from) {
    for (const auto& source : journal.copied_sources) {
        std::error_code ec;
        stdfs::remove(source, ec);
        if (ec) Logger::warning("Could not remove the carried " + source.string() + ": " + ec.message());
    }
    // Folders emptied by the move go too, deepest first; a folder still holding anything stays.
    for (const auto& name : launcher_game_entries()) {
        std::error_code ec;
        const stdfs::path root = from / name;
        if (!stdfs::is_directory(stdfs::symlink_status(root, ec))) continue;
        std::vector<stdfs::path> folders;
        for (stdfs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
        std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.string() > b.string(); });
        folders.push_back(root);
        for (const auto& folder : folders) {
            std::error_code remove_error;
            if (stdfs::is_empty(folder, remove_error)) stdfs::remove(folder, remove_error);
        }
    }
}

}  // namespace

const std::vector<std::string>& launcher_game_entries() {
    static const std::vector<std::string> names = {"versions", "libraries", "assets",        "runtime",
                                                   "games",    "config.json", "profiles.json", "versions.json"};
    return names;
}

bool has_launcher_files(const stdfs::path& from) {
    return std::any_of(launcher_game_entries().begin(), launcher_game_entries().end(),
                       [&from](const std::string& name) { return exists_here(from / name); });
}

CarryReport carry_game_dir(const stdfs::path& from_given, const stdfs::path& to_given, CarryMode mode,
                           const CarryProgress& progress) {
    const stdfs::path from = stdfs::weakly_canonical(stdfs::absolute(from_given));
    const stdfs::path to = stdfs::weakly_canonical(stdfs::absolute(to_given));
    if (from == to) throw CarryRefused("the new game folder is the current one");
    for (const auto& name : launcher_game_entries()) {
        if (within(to, from / name) || within(from / name, to / name) || within(from, to / name))
            throw CarryRefused("the new game folder overlaps the current one's " + name);
    }
    stdfs::create_directories(to);

    std::size_t total = 0;
    for (const auto& name : launcher_game_entries())
        if (exists_here(from / name)) total += count_files(from / name);
    Carrier carrier(from, progress, total);
    CarryReport report;
    Journal journal;
    try {
        for (const auto& name : launcher_game_entries()) {
            const stdfs::path source = from / name;
            const stdfs::path target = to / name;
            if (!exists_here(source)) continue;
            report.carried.push_back(name);
            // The lists are copied even in a move: their paths are rewritten in the new folder,
            // and the originals must stay as they were until everything is across.
            const bool folder = stdfs::is_directory(stdfs::symlink_status(source));
            if (mode == CarryMode::Move && folder && !exists_here(target)) {
                const std::size_t files = count_files(source);
                std::error_code ec;
                stdfs::rename(source, target, ec);
                if (!ec) {
                    journal.renamed.emplace_back(source, target);
                    carrier.step(files);
                    continue;
                }
                // Another file system: copied, and removed once everything is across.
            }
            carrier.copy(source, target, journal, report);
        }
        for (const char* name : FILES_WITH_PATHS) {
            const stdfs::path file = to / name;
            const bool arrived = std::find(report.kept.begin(), report.kept.end(), name) == report.kept.end();
            if (!arrived || !exists_here(file)) continue;
            auto text = fs::read_file(file);
            auto parsed = text ? parse_json_object(*text) : std::nullopt;
            if (!parsed) continue;  // a damaged list is carried as it is; its owner keeps it aside
            if (rebase_paths(*parsed, from, to)) fs::write_file_atomic(file, dump_json_file(*parsed, NonAscii::Keep));
        }
    } catch (...) {
        journal.undo();
        throw;
    }
    if (mode == CarryMode::Move) finish_move(journal, from);
    return report;
}

}  // namespace quelt
