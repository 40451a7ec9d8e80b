#pragma once
// Runs the real queltlauncher-cli as a script would: a child process over a fresh base folder,
// its endpoints taken from a file. Tests build a mirror, write `endpoints_file`, then call cli().
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/endpoints.h"
#include "core/json_text.h"
#include "support/temp_dir.h"

namespace quelt::test {

struct CliRun {
    int code = -1;
    std::string out, err;
};

class CliRunner {
public:
    // `endpoints_path` empty: the runner's own endpoints_file.
    CliRun cli(const std::vector<std::string>& args, const std::filesystem::path& endpoints_path = {}) {
        const auto out_file = dir / "out.txt", err_file = dir / "err.txt";
        const std::string endpoints_text = (endpoints_path.empty() ? endpoints_file : endpoints_path).string();
        pid_t child = ::fork();
        if (child == 0) {
            int out_fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            ::setenv("QVR_APP_BASE", base().c_str(), 1);
            ::setenv(ENDPOINTS_FILE_ENV, endpoints_text.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(QUELT_CLI_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out_file), read_text(err_file)};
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

// The fake game's record once it is written in full (it ends with a newline), or null after 10 s.
inline json wait_for_record(const std::filesystem::path& file) {
    for (int i = 0; i < 200; ++i) {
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
