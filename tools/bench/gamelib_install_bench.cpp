// Installs a game version with the Fabric loader and its Java runtime from a loopback mirror the
// way the launcher's mod-loader installer does, then has curl fetch exactly the URLs that install
// asked for (the same server, the same files, metadata included) with its parallel mode, and
// prints both and their ratio. Rounds alternate between the two; the figures are medians.
// Our time is measured inside this process; curl's includes its own process start, printed apart.
// Usage: gamelib_install_bench [asset count, default 3000] [rounds, default 5] [curl parallel, default 16]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "base/endpoints.h"
#include "base/log/logger.h"
#include "bench_stats.h"
#include "engine/install/mod_loader_installer.h"
#include "engine/settings/util_service.h"
#include "game_world.h"
#include "loader_world.h"
#include "loopback_server.h"

namespace stdfs = std::filesystem;
using quelt::bench::Clock;
using quelt::bench::median;
using quelt::bench::ms_between;

namespace {

// Every path the server was asked for, in order, while recording is on.
class RequestLog {
public:
    void attach(quelt::mirror::LoopbackServer& server) {
        server.server().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            const std::lock_guard lock(mutex_);
            if (recording_) paths_.push_back(request.path);
        });
    }
    void record(bool on) {
        const std::lock_guard lock(mutex_);
        recording_ = on;
    }
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        return std::move(paths_);
    }

private:
    std::mutex mutex_;
    bool recording_ = false;
    std::vector<std::string> paths_;
};

// One install into a fresh base folder: what the engine's mod-loader installer does for a record
// with no Java path of its own (the loader, the game version and the runtime it needs).
double install_once(const stdfs::path& base, const std::string& game_version) {
    ::setenv("QVR_APP_BASE", base.c_str(), 1);
    quelt::util::init();
    quelt::ModLoaderInstaller installer("fabric", nullptr);
    const auto start = Clock::now();
    installer._install_mod_loader(game_version, "fabric", std::nullopt, std::nullopt);
    auto java = installer.get_version_java_path(game_version);
    const double ms = ms_between(start, Clock::now());
    if (!java) std::fprintf(stderr, "the install left no Java runtime\n");
    return ms;
}

double run_command(const std::string& command, int& status) {
    const auto start = Clock::now();
    status = std::system(command.c_str());
    return ms_between(start, Clock::now());
}

size_t files_below(const stdfs::path& folder) {
    size_t count = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t assets = argc > 1 ? std::stoul(argv[1]) : 3000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int parallel = argc > 3 ? std::max(1, std::atoi(argv[3])) : 16;
    char pattern[] = "/tmp/quelt-bench-XXXXXX";
    const stdfs::path root = mkdtemp(pattern);
    const auto world_dir = root / "world";
    stdfs::create_directories(world_dir);
    // The installer's records go to a file in the run's folder, not between the figures.
    quelt::Logger::setup_for_places({root});

    quelt::mirror::LoopbackServer server;
    RequestLog requests;
    requests.attach(server);
    server.serve_directory("/", world_dir);
    quelt::mirror::serve_loader_meta(server, world_dir);
    server.start();
    quelt::mirror::GameWorldOptions options;
    options.asset_count = assets;
    auto world = quelt::mirror::build_game_world(world_dir, server.base_url(), options);
    auto loaders = quelt::mirror::build_loader_world(world_dir, server.base_url());
    quelt::Endpoints pointed = quelt::endpoints();
    pointed.apply(world.endpoint_overrides);
    pointed.apply(loaders.endpoint_overrides);
    quelt::set_endpoints(pointed);

    // The first install names the URLs; curl gets exactly those, one output file per request.
    requests.record(true);
    std::vector<double> ours{install_once(root / "ours-0", world.version_id)};
    requests.record(false);
    const std::vector<std::string> fetched = requests.take();
    const auto list = root / "curl-list.txt";
    {
        std::ofstream out(list);
        for (size_t i = 0; i < fetched.size(); ++i)
            out << "url = \"" << server.base_url() << fetched[i] << "\"\noutput = \"" << (root / "curl" / std::to_string(i)).string()
                << "\"\n";
    }
    const std::string curl = "curl -s --fail --parallel --parallel-max " + std::to_string(parallel) + " -K " + list.string();

    std::vector<double> theirs;
    int status = 0;
    for (int round = 0; round < rounds; ++round) {
        stdfs::remove_all(root / "curl");
        stdfs::create_directories(root / "curl");
        theirs.push_back(run_command(curl + " 2>/dev/null", status));
        if (status != 0 || files_below(root / "curl") != fetched.size())
            std::fprintf(stderr, "curl failed (status %d, %zu of %zu files)\n", status, files_below(root / "curl"), fetched.size());
        if (round > 0) ours.push_back(install_once(root / ("ours-" + std::to_string(round)), world.version_id));
        stdfs::remove_all(root / ("ours-" + std::to_string(round)));
    }
    std::vector<double> starts;
    for (int round = 0; round < rounds; ++round) starts.push_back(run_command("curl --version >/dev/null", status));

    const double our_ms = median(ours), curl_ms = median(theirs);
    std::printf("files: %zu requests (%zu assets), %d rounds, medians\n", fetched.size(), assets, rounds);
    std::printf("install (Fabric + game + runtime, SHA-1 and size checked): %.0f ms = %.0f files/s\n", our_ms,
                fetched.size() / (our_ms / 1000));
    std::printf("curl --parallel --parallel-max %d, same URLs: %.0f ms = %.0f files/s (of which curl's start: %.0f ms)\n",
                parallel, curl_ms, fetched.size() / (curl_ms / 1000), median(starts));
    std::printf("install / curl: %.2fx\n", our_ms / curl_ms);
    stdfs::remove_all(root);
    return 0;
}
