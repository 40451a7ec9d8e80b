// Start-up to the first painted home page, measured on the real executable:
//   startup_bench [RUNS] [--xvfb | --offscreen] [--versions N]
// Starts a local mirror (the connectivity check needs an answer), writes N versions (default 50)
// into a temporary base folder, then runs the launcher RUNS times (default 5) with
// QUELT_REPORT_FIRST_PAINT=1 and prints each run's time to the first paint and its peak memory
// (the kernel's maximum resident set of the process), then the medians.
// The platform is offscreen unless --xvfb or QUELT_BENCH_PLATFORM=xvfb asks for a real X server:
// the bench then starts its own Xvfb, since a real display server makes the launcher load and
// do more (GLX, fonts over the wire) than the offscreen platform does.
// QUELT_BENCH_LAUNCHER measures another executable (another build of the launcher, say);
// QUELT_BENCH_ERRORS names a file for the launcher's error output (dropped otherwise).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "mirror_server.h"

#include "bench_stats.h"

namespace fs = std::filesystem;
using quelt::bench::median;

namespace {

struct Options {
    int runs = 5;
    bool xvfb = false;
    int versions = 50;
    std::string launcher = QUELT_LAUNCHER_PATH;
};

Options read_options(int argc, char** argv) {
    Options options;
    if (const char* platform = std::getenv("QUELT_BENCH_PLATFORM")) options.xvfb = std::string(platform) == "xvfb";
    if (const char* launcher = std::getenv("QUELT_BENCH_LAUNCHER"); launcher && *launcher) options.launcher = launcher;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--xvfb") {
            options.xvfb = true;
        } else if (argument == "--offscreen") {
            options.xvfb = false;
        } else if (argument == "--versions" && i + 1 < argc) {
            options.versions = std::max(0, std::atoi(argv[++i]));
        } else {
            options.runs = std::max(1, std::atoi(argument.c_str()));
        }
    }
    return options;
}

// An X server of the bench's own; it tells its display number through a pipe once it listens.
class XServer {
public:
    XServer() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        // Made before the fork, like everything a child of the threaded bench uses.
        const std::string fd = std::to_string(ready[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes the number and its line break apart, and stops if the pipe is gone
        // before the line break: read the whole line.
        std::string number;
        char chunk[16];
        ssize_t got = 0;
        while (pid_ > 0 && number.find('\n') == std::string::npos && (got = ::read(ready[0], chunk, sizeof chunk)) > 0)
            number.append(chunk, static_cast<size_t>(got));
        ::close(ready[0]);
        number = number.substr(0, number.find('\n'));
        if (number.empty()) return;
        display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Run {
    std::optional<double> first_paint_ms;
    double peak_mb = 0;
};

// One start of the launcher with `environment` added; its report line and its peak memory.
Run start_once(const std::string& launcher, const std::vector<std::string>& environment) {
    Run run;
    // Everything the child needs is made before the fork: the bench runs the mirror's threads, and
    // a forked child of a threaded process may only make async-signal-safe calls until it execs.
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& own) { return own.starts_with(name + "="); });
        if (!replaced) entries.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = launcher;
    char* argv[] = {program.data(), nullptr};
    // QUELT_BENCH_ERRORS keeps the launcher's error output in a file, for a run that never paints.
    const char* errors = std::getenv("QUELT_BENCH_ERRORS");
    const int error_output = ::open(errors && *errors ? errors : "/dev/null", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        if (error_output >= 0) ::close(error_output);
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(error_output, STDERR_FILENO);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    if (error_output >= 0) ::close(error_output);
    ::close(output[1]);
    if (child < 0) {
        ::close(output[0]);
        return run;
    }
    FILE* lines = ::fdopen(output[0], "r");
    char line[256];
    while (lines && std::fgets(line, sizeof line, lines)) {
        double ms = 0;
        if (std::sscanf(line, "first paint after %lf ms", &ms) == 1) run.first_paint_ms = ms;
    }
    if (lines) std::fclose(lines);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = read_options(argc, argv);
    const fs::path work = fs::temp_directory_path() / ("quelt-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "mirror");
    fs::create_directories(work / "base" / "minecraft");

    quelt::mirror::MirrorServer mirror(work / "mirror");
    mirror.add_json_route("/pack_server/api/mods", quelt::json::array());
    mirror.start();
    mirror.write_endpoints_file(work / "endpoints.json");

    quelt::json catalogue = quelt::json::object();
    for (int i = 0; i < options.versions; ++i) {
        const std::string name = "Version " + std::to_string(i);
        catalogue[name] = {{"name", name}, {"version", "1.20." + std::to_string(i % 7)}, {"client", i % 2 ? "Fabric" : "Minecraft"}};
    }
    std::ofstream(work / "base" / "minecraft" / "versions.json") << catalogue.dump(4);
    std::ofstream(work / "base" / "minecraft" / "config.json")
        << quelt::json{{"check_updates", "no"}, {"java_versions", quelt::json::array({{{"Java 17", "java"}}})},
                       {"java_versions_last_scan", 4e9}}.dump(4);

    std::optional<XServer> x_server;
    std::vector<std::string> environment = {
        "QUELT_REPORT_FIRST_PAINT=1",
        "QVR_APP_BASE=" + (work / "base").string(),
        "QUELT_ENDPOINTS_FILE=" + (work / "endpoints.json").string(),
    };
    if (options.xvfb) {
        x_server.emplace();
        if (x_server->display().empty()) {
            std::cerr << "Xvfb did not start (scripts/deps.sh installs it)\n";
            mirror.stop();
            fs::remove_all(work);
            return 1;
        }
        environment.push_back("QT_QPA_PLATFORM=xcb");
        environment.push_back("DISPLAY=" + x_server->display());
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }

    std::vector<double> figures;
    std::vector<double> peaks;
    for (int run = 0; run < options.runs; ++run) {
        const Run result = start_once(options.launcher, environment);
        if (!result.first_paint_ms) continue;
        figures.push_back(*result.first_paint_ms);
        peaks.push_back(result.peak_mb);
        std::printf("first paint: %.0f ms, peak memory: %.1f MB\n", *result.first_paint_ms, result.peak_mb);
    }
    x_server.reset();
    mirror.stop();
    fs::remove_all(work);
    if (figures.empty()) {
        std::cerr << "the launcher never reported its first paint\n";
        return 1;
    }
    std::printf("median over %zu runs with %d versions (%s): first paint %.0f ms, peak memory %.1f MB\n", figures.size(),
                options.versions, options.xvfb ? "Xvfb" : "offscreen", median(figures), median(peaks));
    return 0;
}
