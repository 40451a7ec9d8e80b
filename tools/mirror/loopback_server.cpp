#include "loopback_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quelt::mirror {
namespace {

// Each keep-alive connection holds a server thread until it closes; parallel downloads open
// many at once, so the pool must be larger than any client's connection limit.
constexpr size_t SERVER_THREADS = 64;
constexpr size_t KEEP_ALIVE_REQUESTS = 10000;

// This cpp-httplib keeps an idle keep-alive connection waiting for up to 5 s, and stop() cannot
// interrupt that wait. Shutting down the process's sockets bound to our port (the accepted
// connections; the listening socket is closed by then) ends those waits at once. Where the
// process's descriptors cannot be listed this does nothing and stop() is merely slower.
void shut_down_accepted_connections(int port) {
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
        int fd = -1;
        try {
            fd = std::stoi(it->path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        int local_port = -1;
        if (address.ss_family == AF_INET) local_port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6) local_port = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (local_port == port) ::shutdown(fd, SHUT_RDWR);
    }
}

}  // namespace

std::string literal_pattern(const std::string& path) {
    std::string pattern;
    for (const char c : path) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
    // Without it every keep-alive answer waits for the peer's delayed ACK (~40 ms).
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        const std::lock_guard lock(counts_mutex_);
        ++counts_[req.path];
        ++total_;
        connections_.emplace(req.remote_addr, req.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

LoopbackServer::~LoopbackServer() {
    stop();
}

void LoopbackServer::get(const std::string& pattern, Handler handler) {
    server_->Get(pattern, std::move(handler));
}

void LoopbackServer::post(const std::string& pattern, Handler handler) {
    server_->Post(pattern, std::move(handler));
}

void LoopbackServer::serve_text(const std::string& path, std::string body, std::string content_type, int status) {
    server_->Get(literal_pattern(path), [body = std::move(body), type = std::move(content_type), status](
                              const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, type.c_str());
    });
}

void LoopbackServer::serve_directory(const std::string& mount, const std::filesystem::path& folder) {
    if (!server_->set_mount_point(mount, folder.string())) {
        throw std::runtime_error("Cannot serve " + folder.string() + ": not a folder");
    }
}

void LoopbackServer::start(int port) {
    if (thread_.joinable()) return;
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) throw std::runtime_error("Cannot listen on 127.0.0.1:" + std::to_string(port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() before the loop runs can hang, so start() returns only once it accepts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("The loopback server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoopbackServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    shut_down_accepted_connections(port_);
    thread_.join();
}

bool LoopbackServer::running() const {
    return server_->is_running();
}

std::string LoopbackServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

size_t LoopbackServer::request_count(const std::string& path) const {
    const std::lock_guard lock(counts_mutex_);
    const auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second;
}

size_t LoopbackServer::total_requests() const {
    const std::lock_guard lock(counts_mutex_);
    return total_;
}

size_t LoopbackServer::connection_count() const {
    const std::lock_guard lock(counts_mutex_);
    return connections_.size();
}

void LoopbackServer::reset_counts() {
    const std::lock_guard lock(counts_mutex_);
    counts_.clear();
    connections_.clear();
    total_ = 0;
}

}  // namespace quelt::mirror
