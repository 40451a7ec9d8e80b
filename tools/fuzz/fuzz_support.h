#pragma once
// Helpers shared by the fuzz targets: a scratch folder for the process, writing the input to a
// file, quiet logging and the platforms the game-library targets resolve for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "gamelib/platform.h"
#include "base/log/logger.h"

namespace quelt::fuzz {

namespace stdfs = std::filesystem;

// A folder of this process under the temporary folder, made once and removed at a normal exit.
inline const stdfs::path& scratch_dir() {
    static const stdfs::path dir = [] {
        auto path = stdfs::temp_directory_path() / ("quelt-fuzz-" + std::to_string(::getpid()));
        stdfs::remove_all(path);
        stdfs::create_directories(path);
        // Records at warning level (skipped entries and the like) would only slow the run.
        Logger::setup_for_places({path / "log"}, LogLevel::Error, /*console=*/false);
        std::atexit([] {
            std::error_code ignored;
            stdfs::remove_all(scratch_dir(), ignored);
        });
        return path;
    }();
    return dir;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void write_bytes(const stdfs::path& path, std::string_view bytes) {
    stdfs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz harness: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// A harness invariant failed: report it the way libFuzzer reports a crash.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant failed: %s\n", what.c_str());
    std::abort();
}

// True when `path` lies lexically inside `root` (or is `root`).
inline bool lexically_inside(const stdfs::path& root, const stdfs::path& path) {
    auto relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

inline const std::vector<gamelib::Platform>& platforms() {
    static const std::vector<gamelib::Platform> all = {
        {"linux", "6.1.0", "x86_64"},
        {"windows", "10.0.19045", "x86"},
        {"osx", "14.2", "arm64"},
    };
    return all;
}

}  // namespace quelt::fuzz
