// The start-up connectivity check: a plain TCP connection to a well-known host.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "base/endpoints.h"
#include "engine/settings/util_service.h"

namespace quelt {
namespace {

bool connect_with_timeout(const sockaddr_in& address, double timeout_seconds) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ms = static_cast<int>(std::ceil(timeout_seconds * 1000));
        if (::poll(&p, 1, ms) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool UtilService::check_connection(double timeout_seconds) const {
    try {
        // The short time-out is the probe's alone: later transfers keep their own, so one slow
        // answer after start-up does not fail an install.
        const auto e = endpoints();
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(e.connectivity_host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
        sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
        ::freeaddrinfo(found);
        address.sin_port = htons(static_cast<uint16_t>(e.connectivity_port));
        return connect_with_timeout(address, timeout_seconds);
    } catch (...) {
        return false;
    }
}

}  // namespace quelt
