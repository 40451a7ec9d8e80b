/*
 * Starts a program and returns while it runs, leaving one detached thread per child to wait for
 * it. The options are turned into spawn attributes and file actions, and the child gets the
 * launcher's environment. A failed start is thrown as std::system_error, which spawn_detached()
 * turns into false.
 */
#include "base/process/process_spawn.h"

#include <fcntl.h>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char** environ;

namespace quelt {
namespace {

// posix_spawn's file actions and attributes, released however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

int spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options) {
    if (argv.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "empty command");
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // posix_spawn starts the child without copying the launcher's memory map (unlike fork), which
    // keeps a launch fast even while downloads and servers run in other threads.
    SpawnSetup setup;
    if (options.new_session) posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID);
    if (options.quiet_input) posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.output_fd >= 0) posix_spawn_file_actions_adddup2(&setup.actions, options.output_fd, STDOUT_FILENO);
    if (options.error_fd >= 0) posix_spawn_file_actions_adddup2(&setup.actions, options.error_fd, STDERR_FILENO);
    // File actions run in the order they were added, so this must follow the dup2 steps. With
    // output_fd 7, descriptor 7 is first copied to 1 and then closed; the other order would close
    // it before the copy.
    if (options.close_other_files) posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    const std::string dir = options.working_dir.string();
    // The folder changes before the program is executed, so a relative argv[0] with a slash, such
    // as "./run", is looked up in dir.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, dir.c_str());

    pid_t pid = 0;
    const bool search = argv.front().find('/') == std::string::npos;
    int error = search ? ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ)
                       : ::posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
    // The spawn calls return the error number instead of setting errno.
    if (error != 0)
        throw std::system_error(error, std::generic_category(),
                                "cannot start " + argv.front() + (dir.empty() ? "" : " in " + dir));
    // The thread copies pid and the callback, since options may be gone by the time the child
    // ends.
    std::thread([pid, on_exit = options.on_exit] {
        int status = 0;
        int waited = 0;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // The callback is skipped when waiting failed, because status would then hold no real
        // result.
        if (waited == pid && on_exit) on_exit(status);
    }).detach();
    return static_cast<int>(pid);
}

// Default options leave the program in the launcher's session and folder, sharing its standard
// streams. An empty argv also gives false.
bool spawn_detached(const std::vector<std::string>& argv) {
    try {
        spawn_process(argv);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace quelt
