/*
 * Runs a program with both its output streams on one pipe, drains that pipe in the calling thread
 * until end of file or the deadline, then reaps the child. Reading comes before waitpid because a
 * child blocked on a full pipe would never exit. An empty argv or a failed pipe leaves started
 * false without text; a failed spawn adds a message.
 */
#include "base/process/process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace quelt {

namespace {

// Closes the descriptors it holds on every path out of run_process.
struct Pipe {
    int fds[2] = {-1, -1};
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void close_end(int which) {
        if (fds[which] >= 0) ::close(fds[which]);
        // Marks the end as closed, so the destructor cannot close a number that another thread may
        // have been given since.
        fds[which] = -1;
    }
};

}  // namespace

ProcessOutcome run_process(const std::vector<std::string>& argv, const std::filesystem::path& working_dir,
                           std::optional<std::chrono::milliseconds> timeout) {
    ProcessOutcome outcome;
    if (argv.empty()) return outcome;
    Pipe pipe;
    // Close-on-exec keeps both pipe ends out of the started program. The dup2 copies on
    // descriptors 1 and 2 do not inherit the flag, so they stay open there.
    if (::pipe2(pipe.fds, O_CLOEXEC) != 0) return outcome;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe.fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());

    // A group of its own, so a hung tool is stopped together with whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Zero makes the child's pid its group id as well, which is why the negative pid addresses the
    // whole group on a timeout.
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> args;
    // These pointers borrow the strings in argv, and the list must end with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copy of the write end must go before the loop, or read would never report end
    // of file.
    pipe.close_end(1);
    if (spawned != 0) {
        outcome.output = "could not start " + argv[0];
        return outcome;
    }
    outcome.started = true;

    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    char buffer[4096];
    for (;;) {
        if (timeout) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{pipe.fds[0], POLLIN, 0};
            // Waits at most a second at a time, which also keeps the value within int. A silent
            // program with a 2500 ms timeout is polled for about 1000, 1000 and 500 ms, then
            // stopped. With no time left the result is taken as 0, so the deadline check below
            // decides.
            const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) : 0;
            if (polled < 0 && errno == EINTR) continue;
            if (polled == 0) {
                if (std::chrono::steady_clock::now() < deadline) continue;
                outcome.timed_out = true;
                ::kill(-pid, SIGKILL);
                break;
            }
        }
        ssize_t got = ::read(pipe.fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        outcome.output.append(buffer, static_cast<size_t>(got));
        // Trimming only past twice the tail avoids shifting the string on each read: 16384 bytes
        // are left alone, 16385 are cut to the last 8192. The cut after the loop brings the rest
        // down to the tail.
        if (outcome.output.size() > 2 * OUTPUT_TAIL) outcome.output.erase(0, outcome.output.size() - OUTPUT_TAIL);
    }
    if (outcome.output.size() > OUTPUT_TAIL) outcome.output.erase(0, outcome.output.size() - OUTPUT_TAIL);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A program that could not be executed after the fork reports 127 with nothing printed.
    return outcome;
}

}  // namespace quelt
