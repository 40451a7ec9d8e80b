#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/endpoints.h"
#include "base/http/http_client.h"
#include "engine/settings/util_service.h"

namespace quelt {
namespace {

// A listening socket on loopback for the connectivity check to reach.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    Listener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// The probe's short time-out is its own: a slow mirror later in the run must still get the
// ordinary time-out, not fail after 2 s.
TEST(UtilServiceStatic, ConnectionCheckReachesTheTestHostAndLeavesTheDefaultTimeoutAlone) {
    const double before = http::default_timeout();
    auto saved = endpoints();
    auto e = saved;
    int closed_port;
    {
        Listener gone;
        closed_port = gone.port;
    }
    Listener listener;
    e.connectivity_host = "127.0.0.1";
    e.connectivity_port = listener.port;
    set_endpoints(e);
    EXPECT_TRUE(UtilService::instance().check_connection(1.5));
    EXPECT_DOUBLE_EQ(http::default_timeout(), before);

    e.connectivity_port = closed_port;
    set_endpoints(e);
    EXPECT_FALSE(UtilService::instance().check_connection(1.0));
    e.connectivity_host = "no-such-host.invalid";
    set_endpoints(e);
    EXPECT_FALSE(UtilService::instance().check_connection(1.0));
    set_endpoints(saved);
}

}  // namespace
}  // namespace quelt
