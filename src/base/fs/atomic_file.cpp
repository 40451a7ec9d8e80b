/*
 * Replaces files so that readers see the old or the new content, never a half-written mix, and
 * reads whole files back. A write goes to a uniquely named sibling, is synced and closed, and is
 * then renamed over the target. Those names carry the writer's process id, which
 * remove_stale_temporaries parses to clear what dead processes left behind. The name format is
 * thus shared by temporary_sibling and temporary_owner, and both must change together.
 */
#include "base/fs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <limits>
#include <string_view>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

namespace quelt::fs {
namespace {

std::filesystem::filesystem_error os_error(const std::string& what, const std::filesystem::path& p, int err) {
    return std::filesystem::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    auto name = target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++) + "-" + std::to_string(rng() % 1000000);
    // Staying in the target's folder keeps the later rename within one directory, as a rename
    // cannot cross file systems.
    return target.parent_path() / name;
}

namespace {

constexpr std::string_view TEMPORARY_MARK = ".tmp-";

// The process id in a name made by temporary_sibling ("<name>.tmp-<pid>-<n>-<r>"), else none.
std::optional<pid_t> temporary_owner(const std::string& name) {
    // Searches from the end, since the target's own name may contain the mark.
    const auto mark = name.rfind(TEMPORARY_MARK);
    if (mark == std::string::npos) return std::nullopt;
    std::string_view rest(name);
    rest.remove_prefix(mark + TEMPORARY_MARK.size());
    long long numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto end = rest.find('-');
        const auto part = rest.substr(0, i < 2 ? end : std::string_view::npos);
        // Digits only, so signs and blanks are refused, and at most 18 of them, which always fit a
        // long long and keep stoll from throwing.
        if (part.empty() || part.size() > 18 || part.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        numbers[i] = std::stoll(std::string(part));
        if (i < 2) {
            if (end == std::string_view::npos) return std::nullopt;
            rest.remove_prefix(end + 1);
        }
    }
    // Zero and negative ids must not reach kill(), where they address groups of processes.
    if (numbers[0] <= 0 || numbers[0] > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(numbers[0]);
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it does
// but belongs to someone else.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

size_t remove_stale_temporaries(const std::filesystem::path& folder) {
    size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto owner = temporary_owner(it->path().filename().string());
        // Skips foreign names, this process's own files, which may be in use by another thread,
        // and those of other running processes.
        if (!owner || *owner == ::getpid() || process_runs(*owner)) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

void write_file_atomic(const std::filesystem::path& path, std::string_view data, bool owner_only) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const auto tmp = temporary_sibling(path);
    const mode_t mode = owner_only ? 0600 : 0666;
    // O_EXCL makes an existing file of that name an error instead of overwriting it.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw os_error("cannot create temporary file", tmp, errno);
    if (owner_only) ::fchmod(fd, 0600);  // the umask must not widen it, nor a narrower one matter
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved at once, because close and unlink may change errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw os_error("cannot write file", tmp, err);
        }
        // write() may take only part of the data: after 4096 of 10000 bytes the loop goes on with
        // the other 5904.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Both run whatever the first answers: a failed fsync must not leak the descriptor.
    const int sync_err = ::fsync(fd) != 0 ? errno : 0;
    const int close_err = ::close(fd) != 0 ? errno : 0;
    if (sync_err || close_err) {
        ::unlink(tmp.c_str());
        throw os_error("cannot write file", tmp, sync_err ? sync_err : close_err);
    }
    std::error_code ec;
    // Comes after the sync, so the new name never points to data whose write had already reported
    // an error.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp);
        throw std::filesystem::filesystem_error("cannot replace file", tmp, path, ec);
    }
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    // A missing file is an empty result, not an error, which lets callers treat it as optional.
    if (!std::filesystem::exists(st)) return std::nullopt;
    // Tested before opening, because on Linux a directory can be opened for reading and fails only
    // later.
    if (std::filesystem::is_directory(st))
        throw os_error("cannot read file", path, EISDIR);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw os_error("cannot open file", path, errno ? errno : EACCES);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw os_error("cannot read file", path, EIO);
    return out;
}

}  // namespace quelt::fs
