// quelt-mirror: runs the local mirror until interrupted.
//   quelt-mirror --root DIR [--port N] [--routes FILE] [--write-endpoints FILE]
//   quelt-mirror --demo DIR [--port N] --write-endpoints FILE
// --demo first builds every world (game versions, mod loaders, modpacks) into DIR and serves it.
// With --write-endpoints it writes the overrides file to start the launcher against the mirror:
//   QUELT_ENDPOINTS_FILE=FILE queltlauncher
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "demo_world.h"
#include "mirror_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void request_stop(int) {
    g_stop = 1;
}

int usage(const std::string& problem) {
    std::cerr << "quelt-mirror: " << problem << "\n"
              << "usage: quelt-mirror --root DIR [--port N] [--routes FILE] [--write-endpoints FILE]\n"
              << "       quelt-mirror --demo DIR [--port N] --write-endpoints FILE\n";
    return 2;
}

void serve_until_stopped() {
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, demo, routes, endpoints_file;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--demo") {
            demo = value;
        } else if (arg == "--routes") {
            routes = value;
        } else if (arg == "--write-endpoints") {
            endpoints_file = value;
        } else if (arg == "--port") {
            try {
                port = std::stoi(value);
            } catch (const std::exception&) {
                return usage("not a port: " + value);
            }
        } else {
            return usage("unknown option " + arg);
        }
    }
    // Before anything is announced, so a caller that stops us as soon as it reads the address
    // still gets a clean shutdown; a stop asked for while the world is built ends the program then.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    if (!root.empty() && !demo.empty()) return usage("--root and --demo exclude each other");
    if (root.empty() && demo.empty()) return usage("--root or --demo is required");
    if (!demo.empty() && endpoints_file.empty()) return usage("--demo needs --write-endpoints");
    if (!demo.empty() && !routes.empty()) return usage("--demo serves its own routes");

    if (!demo.empty()) {
        try {
            quelt::mirror::DemoMirror mirror(demo, port);
            mirror.start();
            mirror.write_endpoints_file(endpoints_file);
            std::cout << "Serving " << demo << " at " << mirror.base_url() << std::endl;
            serve_until_stopped();
            mirror.stop();
        } catch (const std::exception& error) {
            std::cerr << "quelt-mirror: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }

    try {
        quelt::mirror::MirrorServer mirror(root);
        if (!routes.empty()) mirror.load_routes(routes);
        mirror.start(port);
        if (!endpoints_file.empty()) mirror.write_endpoints_file(endpoints_file);
        std::cout << "Serving " << root << " at " << mirror.base_url() << std::endl;
        serve_until_stopped();
        mirror.stop();
    } catch (const std::exception& error) {
        std::cerr << "quelt-mirror: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
