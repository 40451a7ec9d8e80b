// Times the check of a pack's mods folder before a launch: every present mod compared with the
// size and SHA-1 its record gives, as the pack server's synchronisation does it. The first launch
// reads every jar; the second finds them unchanged in the digest cache the first one saved.
// Usage: pack_check_bench [mods, default 300] [rounds, default 5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/fs/digest_cache.h"
#include "engine/services/async_downloader.h"

#include "bench_stats.h"

namespace stdfs = std::filesystem;
using quelt::bench::Clock;
using quelt::bench::median;
using quelt::bench::ms_between;

namespace {

// One launch's check in a fresh cache object, as a new process would have it. Answers the time
// and how many jars it had to read.
double check(const std::vector<quelt::DownloadTask>& tasks, const stdfs::path& store, size_t& read) {
    const auto start = Clock::now();
    quelt::fs::DigestCache digests(store);
    quelt::AsyncDownloader downloader(4);
    downloader.digests = &digests;
    size_t accepted = 0;
    for (const auto& task : tasks) accepted += downloader._should_skip(task, true) ? 1 : 0;
    digests.save();
    const auto end = Clock::now();
    if (accepted != tasks.size()) std::fprintf(stderr, "only %zu of %zu mods accepted\n", accepted, tasks.size());
    read = digests.files_hashed();
    return ms_between(start, end);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const stdfs::path root = stdfs::temp_directory_path() / ("pack_check_bench-" + std::to_string(::getpid()));
    const stdfs::path mods = root / "games" / "pack" / "mods";
    stdfs::create_directories(mods);

    // Sizes as real packs have them: mostly small jars, a few large ones (about 100 MB in all).
    std::mt19937 random(7);
    std::lognormal_distribution<double> size_of(11.9, 1.0);
    std::vector<quelt::DownloadTask> tasks;
    std::uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto size = static_cast<size_t>(std::clamp(size_of(random), 4096.0, 8.0 * 1024 * 1024));
        std::string bytes(size, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        const stdfs::path jar = mods / ("mod-" + std::to_string(i) + ".jar");
        quelt::fs::write_file_atomic(jar, bytes);
        // Written by an earlier synchronisation, not a moment ago.
        stdfs::last_write_time(jar, stdfs::file_time_type::clock::now() - std::chrono::hours(24));
        tasks.emplace_back("http://127.0.0.1/unused", jar, size, quelt::crypto::sha1_file_hex(jar.string()));
        total += size;
    }
    std::printf("pack: %zu mods, %.1f MB\n", count, static_cast<double>(total) / (1024 * 1024));

    std::vector<double> first, second;
    size_t first_read = 0, second_read = 0;
    for (int round = 0; round < rounds; ++round) {
        const stdfs::path store = root / ("digests-" + std::to_string(round) + ".json");
        first.push_back(check(tasks, store, first_read));
        second.push_back(check(tasks, store, second_read));
    }
    std::printf("first launch  (no cache):   median %8.2f ms  (%zu jars read)\n", median(first), first_read);
    std::printf("second launch (cache):      median %8.2f ms  (%zu jars read)\n", median(second), second_read);
    std::printf("store: %ju bytes\n", static_cast<std::uintmax_t>(stdfs::file_size(root / "digests-0.json")));
    if (!std::getenv("QUELT_BENCH_KEEP")) stdfs::remove_all(root);
    return 0;
}
