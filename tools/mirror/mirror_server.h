#pragma once
// The local mirror: a loopback server that stands in for every remote service, serving a folder of
// fixture data plus routes declared in code or in a JSON routes file. Tests run it in-process;
// the quelt-mirror program runs it for a launcher started against it.
//
// Layout: each service lives under a folder named after its key in Endpoints (src/core/endpoints.h):
//   <root>/mojang_meta/mc/game/version_manifest_v2.json, <root>/modrinth_api/project/abc, ...
// and endpoints() answers the Endpoints that point there, ready for set_endpoints() or, through
// write_endpoints_file(), for QUELT_ENDPOINTS_FILE.
//
// Routes file: {"routes": [ {"path": "/modrinth_api/search", "json": {...}},
//                           {"path": "/pack_server/list", "method": "POST", "file": "packs.json"},
//                           {"path": "/down", "status": 503, "body": "busy"} ]}
// "file" is relative to the root; "status" defaults to 200; "method" to "GET". A GET for a path
// that exists in the folder is answered from the folder, so routes serve paths it does not hold.
#include <cstddef>
#include <filesystem>
#include <string>

#include "base/endpoints.h"
#include "base/text/json_text.h"
#include "loopback_server.h"

namespace quelt::mirror {

class MirrorServer {
public:
    // `root` may be empty: then only routes answer. Throws std::runtime_error for a missing folder.
    explicit MirrorServer(const std::filesystem::path& root);

    // Answers `method` `path` with the content of `file` (relative paths are taken from the root).
    void add_file_route(const std::string& path, const std::filesystem::path& file, const std::string& method = "GET");
    void add_json_route(const std::string& path, const json& body, int status = 200, const std::string& method = "GET");
    void add_text_route(const std::string& path, const std::string& body, int status,
                        const std::string& content_type = "text/plain", const std::string& method = "GET");
    // Reads a routes file (format above). Throws std::runtime_error naming the file and the fault;
    // routes read before the fault stay registered.
    void load_routes(const std::filesystem::path& routes_file);

    void start(int port = 0) { server_.start(port); }
    void stop() { server_.stop(); }
    std::string base_url() const { return server_.base_url(); }
    int port() const { return server_.port(); }
    size_t request_count(const std::string& path) const { return server_.request_count(path); }
    LoopbackServer& server() { return server_; }

    // Every endpoint pointed at this mirror (valid once started).
    Endpoints endpoints() const;
    // Writes endpoints() as the JSON overrides file the launcher reads from QUELT_ENDPOINTS_FILE.
    void write_endpoints_file(const std::filesystem::path& file) const;

private:
    void add_route(const std::string& method, const std::string& path, LoopbackServer::Handler handler);

    std::filesystem::path root_;
    LoopbackServer server_;
};

// Endpoints whose every service lives under `base_url` + "/" + its key.
Endpoints endpoints_under(const std::string& base_url, int port);

}  // namespace quelt::mirror
