#pragma once
// An HTTP server on 127.0.0.1 running in a thread of its own, for tests and the local mirror.
// Register routes and folders first, then start(); base_url() is where to point clients.
//
// Usage:
//   LoopbackServer server;
//   server.get("/hello", [](const auto&, auto& res) { res.set_content("hi", "text/plain"); });
//   server.serve_directory("/files", folder);
//   server.start();                      // a free port; blocks until the server accepts
//   http::get(server.base_url() + "/hello");
//   server.request_count("/hello");      // 1
// Every request is counted by path before routing, and every TCP connection by its client port,
// so tests can prove that a cache answered or that connections were reused. The destructor stops
// the server. Routes must not be added while it runs.
#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace quelt::mirror {

// A router pattern that matches exactly `path` (escapes the regular-expression characters).
std::string literal_pattern(const std::string& path);

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Patterns are cpp-httplib's regular expressions over the path ("/v2/project/(.+)").
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // Answers GET `path` with fixed content.
    void serve_text(const std::string& path, std::string body, std::string content_type = "application/octet-stream",
                    int status = 200);
    // Serves the files below `folder` under the address prefix `mount` ("/" or "/libraries").
    // Throws std::runtime_error when the folder does not exist.
    void serve_directory(const std::string& mount, const std::filesystem::path& folder);

    // Listens on `port` (0: one the system picks). Throws std::runtime_error when it cannot bind.
    void start(int port = 0);
    void stop();
    bool running() const;
    int port() const { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:<port>", no trailing slash

    size_t request_count(const std::string& path) const;
    size_t total_requests() const;
    size_t connection_count() const;  // distinct client connections seen
    void reset_counts();

    httplib::Server& server() { return *server_; }  // for options this class does not wrap

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex counts_mutex_;
    std::map<std::string, size_t> counts_;
    std::set<std::pair<std::string, int>> connections_;
    size_t total_ = 0;
};

}  // namespace quelt::mirror
