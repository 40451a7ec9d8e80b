/*
 * Builds reproducible test bodies and an HTTP handler that pauses partway through its answer.
 */
#include "support/fixture_server.h"

#include <memory>
#include <thread>

namespace quelt::test {

std::string payload(size_t size, unsigned seed) {
    std::string out(size, '\0');
    unsigned state = seed * 2654435761u + 1u;
    for (auto& c : out) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. Seed 0 starts at
        // state 1, which becomes 0x41C67EA6, and the first byte is 0xC6.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return out;
}

FixtureServer::Handler stalling_handler(std::string prefix, std::chrono::milliseconds stall, std::string rest) {
    return [prefix = std::move(prefix), stall, rest = std::move(rest)](const httplib::Request&, httplib::Response& res) {
        const size_t total = prefix.size() + rest.size();
        res.set_content_provider(total, "application/octet-stream",
                                 [prefix, stall, rest](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The provider is called again with a larger offset until the
                                     // total is sent: first the prefix, then the pause and the
                                     // rest. An empty prefix goes straight to the pause, as
                                     // writing nothing would not advance the offset.
                                     if (offset == 0 && !prefix.empty()) {
                                         sink.write(prefix.data(), prefix.size());
                                     } else {
                                         std::this_thread::sleep_for(stall);
                                         sink.write(rest.data(), rest.size());
                                     }
                                     return true;
                                 });
    };
}

}  // namespace quelt::test
