// Installs the mirror's game version over loopback and prints files per second, beside the
// time curl's own parallel mode takes for the same asset files from the same server.
// Usage: gamelib_install_bench [asset count, default 3000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "game_world.h"
#include "gamelib/gamelib.h"
#include "loopback_server.h"

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    size_t assets = argc > 1 ? std::stoul(argv[1]) : 3000;
    char pattern[] = "/tmp/quelt-bench-XXXXXX";
    stdfs::path root = mkdtemp(pattern);
    auto world_dir = root / "world";
    stdfs::create_directories(world_dir);

    quelt::mirror::LoopbackServer server;
    server.serve_directory("/", world_dir);
    server.start();
    quelt::mirror::GameWorldOptions options;
    options.asset_count = assets;
    auto world = quelt::mirror::build_game_world(world_dir, server.base_url(), options);
    quelt::Endpoints pointed = quelt::endpoints();
    pointed.apply(world.endpoint_overrides);
    quelt::set_endpoints(pointed);

    // curl gets the asset objects, the bulk of an install, with 16 transfers at once.
    std::ofstream list(root / "curl-list.txt");
    size_t curl_files = 0;
    for (auto& entry : stdfs::recursive_directory_iterator(world_dir / "resources")) {
        if (!entry.is_regular_file()) continue;
        auto relative = stdfs::relative(entry.path(), world_dir).generic_string();
        list << "url = \"" << server.base_url() << "/" << relative << "\"\n"
             << "output = \"" << (root / "curl" / entry.path().filename()).string() << "\"\n";
        ++curl_files;
    }
    list.close();
    stdfs::create_directories(root / "curl");
    auto curl_start = Clock::now();
    std::string curl = "curl -s --parallel --parallel-max 16 -K " + (root / "curl-list.txt").string();
    int curl_status = std::system((curl + " 2>/dev/null").c_str());
    double curl_seconds = std::chrono::duration<double>(Clock::now() - curl_start).count();

    auto mc = (root / "minecraft").string();
    server.reset_counts();
    auto start = Clock::now();
    quelt::gamelib::install_minecraft_version(world.version_id, mc);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    size_t files = server.total_requests();

    std::printf("install: %zu files in %.3f s = %.0f files/s (SHA-1 and size checked)\n", files, seconds,
                files / seconds);
    std::printf("curl --parallel --parallel-max 16: %zu asset files in %.3f s = %.0f files/s (exit %d)\n",
                curl_files, curl_seconds, curl_files / curl_seconds, curl_status);
    std::printf("install time / curl time: %.2f (per file: %.2f)\n", seconds / curl_seconds,
                (seconds / files) / (curl_seconds / curl_files));
    stdfs::remove_all(root);
    return 0;
}
