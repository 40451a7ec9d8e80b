// Start-up to the first painted home page, measured on the real executable:
//   startup_bench [RUNS]
// Starts a local mirror (the connectivity check needs an answer), writes 50 versions into a
// temporary base folder, then runs the launcher RUNS times (default 5) with
// QUELT_REPORT_FIRST_PAINT=1 under the offscreen platform and prints each figure and the median.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/text/json_text.h"
#include "mirror_server.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path work = fs::temp_directory_path() / ("quelt-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "mirror");
    fs::create_directories(work / "base" / "minecraft");

    quelt::mirror::MirrorServer mirror(work / "mirror");
    mirror.add_json_route("/pack_server/api/mods", quelt::json::array());
    mirror.start();
    mirror.write_endpoints_file(work / "endpoints.json");

    quelt::json catalogue = quelt::json::object();
    for (int i = 0; i < 50; ++i) {
        const std::string name = "Version " + std::to_string(i);
        catalogue[name] = {{"name", name}, {"version", "1.20." + std::to_string(i % 7)}, {"client", i % 2 ? "Fabric" : "Minecraft"}};
    }
    std::ofstream(work / "base" / "minecraft" / "versions.json") << catalogue.dump(4);
    std::ofstream(work / "base" / "minecraft" / "config.json")
        << quelt::json{{"check_updates", "no"}, {"java_versions", quelt::json::array({{{"Java 17", "java"}}})},
                       {"java_versions_last_scan", 4e9}}.dump(4);

    const std::string command = "QT_QPA_PLATFORM=offscreen QUELT_REPORT_FIRST_PAINT=1 QVR_APP_BASE='" +
                                (work / "base").string() + "' QUELT_ENDPOINTS_FILE='" + (work / "endpoints.json").string() +
                                "' '" QUELT_LAUNCHER_PATH "' 2>/dev/null";
    std::vector<double> figures;
    for (int run = 0; run < runs; ++run) {
        FILE* launcher = popen(command.c_str(), "r");
        if (!launcher) return 1;
        char line[256];
        while (std::fgets(line, sizeof line, launcher)) {
            double ms = 0;
            if (std::sscanf(line, "first paint after %lf ms", &ms) == 1) figures.push_back(ms);
        }
        pclose(launcher);
    }
    mirror.stop();
    fs::remove_all(work);
    if (figures.empty()) {
        std::cerr << "the launcher never reported its first paint\n";
        return 1;
    }
    for (double ms : figures) std::cout << "first paint: " << ms << " ms\n";
    std::sort(figures.begin(), figures.end());
    std::cout << "median over " << figures.size() << " runs with 50 versions: " << figures[figures.size() / 2] << " ms\n";
    return 0;
}
