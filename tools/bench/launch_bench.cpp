// Times the launch of an installed version up to the game process running, in the phases of the
// "Launch timing" log line, and prints the medians. The mirror's Java runtime is pointed at a
// program that exits at once, so the figures are the launcher's own time, not the JVM's start.
// Usage: launch_bench [iterations, default 200] [plain libraries, default 50 (60 in the version)]
// QUELT_BENCH_KEEP=1 keeps the temporary folder with its app.log.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/session/app_core.h"
#include "base/endpoints.h"
#include "engine/launch/game.h"
#include "engine/launch/launch_options.h"
#include "engine/settings/util_service.h"
#include "engine/catalogue/version.h"
#include "game_world.h"
#include "loopback_server.h"
#include "engine/settings/config.h"
#include "base/log/logger.h"
#include "engine/settings/profiles.h"
#include "engine/launch/version_actions.h"

#include "bench_stats.h"

namespace stdfs = std::filesystem;
using quelt::bench::Clock;
using quelt::bench::median;
using quelt::bench::ms_between;

namespace {

// The detached "game" processes are not ours to wait for, but reaping them keeps the table small.
void reap_children() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

#ifdef QUELT_CLI_PATH
// One `queltlauncher-cli launch NAME` as a shell would run it, in milliseconds; negative on failure.
double time_cli_launch(const stdfs::path& base, const stdfs::path& endpoints_file, const std::string& name) {
    std::fflush(stdout);  // or the child's freopen would print our buffered lines a second time
    const auto start = Clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::setenv("QVR_APP_BASE", base.c_str(), 1);
        ::setenv(quelt::ENDPOINTS_FILE_ENV, endpoints_file.c_str(), 1);
        ::execl(QUELT_CLI_PATH, QUELT_CLI_PATH, "launch", name.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double elapsed = ms_between(start, Clock::now());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace quelt;
    const size_t iterations = argc > 1 ? std::stoul(argv[1]) : 200;
    const size_t plain_libraries = argc > 2 ? std::stoul(argv[2]) : 50;

    char pattern[] = "/tmp/quelt-launch-bench-XXXXXX";
    const stdfs::path root = ::mkdtemp(pattern);
    const auto world_dir = root / "world", base = root / "base";
    stdfs::create_directories(world_dir);

    mirror::LoopbackServer server;
    server.serve_directory("/", world_dir);
    server.start();
    mirror::GameWorldOptions options;
    options.asset_count = 300;
    options.plain_library_count = plain_libraries;
    options.java_executable = "/bin/true";
    const auto world = mirror::build_game_world(world_dir, server.base_url(), options);
    Endpoints pointed = endpoints();
    pointed.apply(world.endpoint_overrides);
    set_endpoints(pointed);
    const auto endpoints_file = root / "endpoints.json";
    {
        FILE* file = std::fopen(endpoints_file.c_str(), "w");
        std::fputs(world.endpoint_overrides.dump().c_str(), file);
        std::fclose(file);
    }

    ::setenv("QVR_APP_BASE", base.c_str(), 1);
    UtilService::instance().set_resource_dir(QUELT_SOURCE_DIR);
    Logger::setup_for_places(Logger::candidate_places(), LogLevel::Info, /*console=*/false);
    AppCore app;
    json profile_data = {{"name", "Bench"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
    app.profiles().create_profile("Bench", profile_data);
    app.profiles().set_default_profile("Bench");
    Version record("Bench", {{"name", "Bench"}, {"version", world.version_id}, {"client", "minecraft"}});
    install_version(record);
    // The launcher's own time is what is measured: a started JVM would compete for the two cores
    // with the next launches, so the "game" is a program that exits at once.
    record.options["executablePath"] = "/bin/true";
    const stdfs::path mc_dir = util::minecraft_dir();

    // Each phase as the launch runs it, so a slow one shows by name.
    std::vector<double> auth, verify, sync, opts, launch, total, whole_start;
    for (size_t i = 0; i < iterations + 3; ++i) {
        Game game(&app);
        const auto t0 = Clock::now();
        auto profile = app.get_default_profile_data();
        const auto t1 = Clock::now();
        const bool verified = game.verify(record);
        const auto t2 = Clock::now();
        if (record.force_update) sync_version(record);
        const auto t3 = Clock::now();
        const json launch_options = build_launch_options(record, *profile, mc_dir, MemoryDefaults::from(app.config()));
        const auto t4 = Clock::now();
        const bool started = game.start_process(record.loader.value_or(""), record.version.value_or(""), launch_options);
        const auto t5 = Clock::now();
        if (!profile || !verified || !started) {
            std::fprintf(stderr, "launch failed (profile %d, verified %d, started %d); see %s\n", profile.has_value(),
                         verified, started, (base / "app.log").c_str());
            return 1;
        }
        reap_children();
        if (i < 3) continue;  // warm-up: first reads fill the page cache
        auth.push_back(ms_between(t0, t1));
        verify.push_back(ms_between(t1, t2));
        sync.push_back(ms_between(t2, t3));
        opts.push_back(ms_between(t3, t4));
        launch.push_back(ms_between(t4, t5));
        total.push_back(ms_between(t0, t5));
    }
    // The launch as the window and the command line call it, log line and all.
    for (size_t i = 0; i < iterations; ++i) {
        const auto start = Clock::now();
        const bool ok = start_version(record, app).status;
        whole_start.push_back(ms_between(start, Clock::now()));
        reap_children();
        if (!ok) {
            std::fprintf(stderr, "start_version failed; see %s\n", (base / "app.log").c_str());
            return 1;
        }
    }

    std::printf("version %s: %zu libraries, %zu assets; %zu launches, medians in ms\n", world.version_id.c_str(),
                world.library_count, world.asset_count, iterations);
    std::printf("auth=%.3f verify=%.3f sync=%.3f opts=%.3f launch=%.3f total=%.3f\n", median(auth), median(verify),
                median(sync), median(opts), median(launch), median(total));
    std::printf("start_version: %.3f (max %.3f)\n", median(whole_start),
                *std::max_element(whole_start.begin(), whole_start.end()));
#ifdef QUELT_CLI_PATH
    // The same launch as a new command-line process: start-up, settings and catalogue included.
    std::vector<double> cli;
    for (size_t i = 0; i < std::max<size_t>(iterations / 10, 5); ++i) {
        const double ms = time_cli_launch(base, endpoints_file, "Bench");
        if (ms < 0) {
            std::fprintf(stderr, "queltlauncher-cli launch failed; see %s\n", (base / "app.log").c_str());
            return 1;
        }
        cli.push_back(ms);
        reap_children();
    }
    std::printf("queltlauncher-cli launch (whole process): %.3f\n", median(cli));
#endif
    // QUELT_BENCH_KEEP=1 keeps the folder, for a look at app.log's own timing lines.
    if (std::getenv("QUELT_BENCH_KEEP")) {
        std::printf("kept %s\n", root.c_str());
    } else {
        stdfs::remove_all(root);
    }
    return 0;
}
