#pragma once
// Runs the real queltlauncher-cli as a script would: a child process over a fresh base folder,
// its endpoints taken from a file. Tests build a mirror, write `endpoints_file`, then call cli(),
// or start() several commands at once and finish() each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/endpoints.h"
#include "base/text/json_text.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quelt::test {

struct CliRun {
    int code = -1;
    std::string out, err;
};

class CliRunner {
public:
    struct Started {
        pid_t pid = -1;
        std::filesystem::path out_file, err_file;
    };

    // `endpoints_path` empty: the runner's own endpoints_file.
    CliRun cli(const std::vector<std::string>& args, const std::filesystem::path& endpoints_path = {}) {
        return finish(start(args, endpoints_path));
    }

    // Starts the command without waiting; `tag` keeps the output files of commands run at once apart.
    Started start(const std::vector<std::string>& args, const std::filesystem::path& endpoints_path = {},
                  const std::string& tag = "") {
        Started started{-1, dir / ("out" + tag + ".txt"), dir / ("err" + tag + ".txt")};
        const std::string endpoints_text = (endpoints_path.empty() ? endpoints_file : endpoints_path).string();
        // Built before the spawn: nothing runs in the child between the fork and the program.
        std::vector<std::string> env_text;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            if (text.starts_with("QVR_APP_BASE=") || text.starts_with("XDG_DATA_HOME=") ||
                text.starts_with(std::string(ENDPOINTS_FILE_ENV) + "="))
                continue;
            env_text.push_back(text);
        }
        env_text.push_back("QVR_APP_BASE=" + base().string());
        // The user's token secret stays with the run, never in the real home.
        env_text.push_back("XDG_DATA_HOME=" + (base() / "data").string());
        env_text.push_back(std::string(ENDPOINTS_FILE_ENV) + "=" + endpoints_text);
        std::vector<char*> envp;
        for (auto& text : env_text) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv_text{QUELT_CLI_PATH};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, started.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, started.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) started.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }

    CliRun finish(const Started& started) {
        if (started.pid <= 0) return {-1, "", "the command could not be started"};
        int status = 0;
        ::waitpid(started.pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(started.out_file), read_text(started.err_file)};
    }

    std::filesystem::path base() const { return dir / "base"; }
    std::filesystem::path mc() const { return base() / "minecraft"; }
    // Everything a failed command must leave as it was.
    std::string state() const { return read_text(mc() / "versions.json") + "|" + read_text(mc() / "profiles.json"); }

    TempDir dir;
    std::filesystem::path endpoints_file = dir / "endpoints.json";
};

inline std::string value_after(const std::vector<std::string>& args, const std::string& flag) {
    auto found = std::find(args.begin(), args.end(), flag);
    return found != args.end() && found + 1 != args.end() ? *(found + 1) : "";
}

inline bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The fake game's record once it is written in full (it ends with a newline), or null after 30 s:
// a Java start on a loaded two-core machine running the sanitizer suite can take well over 10 s.
inline json wait_for_record(const std::filesystem::path& file) {
    for (int i = 0; i < 600; ++i) {
        std::string text = read_text(file);
        if (!text.empty() && text.back() == '\n') {
            try {
                return json::parse(text);
            } catch (const std::exception&) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

}  // namespace quelt::test
