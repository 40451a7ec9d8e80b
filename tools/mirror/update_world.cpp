#include "update_world.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "base/crypto/digest.h"

namespace quelt::mirror {

namespace {
constexpr size_t PIECE = 8192;
}  // namespace

json update_answer(const UpdateWorld& world) {
    json answer = {{"version", world.version}};
    if (world.changelog) answer["changelog"] = *world.changelog;
    if (world.publish_digests) {
        json digests = json::object();
        for (const auto& [platform, bytes] : world.builds) digests[platform] = crypto::to_hex(crypto::sha256(bytes));
        for (const auto& [platform, digest] : world.wrong_digests) digests[platform] = digest;
        answer["sha256"] = digests;
    }
    return answer;
}

void add_update_routes(LoopbackServer& server, const UpdateWorld& world) {
    auto shared = std::make_shared<const UpdateWorld>(world);
    const std::string answer = update_answer(world).dump();
    server.get(literal_pattern(world.path), [answer](const httplib::Request&, httplib::Response& res) {
        res.set_content(answer, "application/json");
    });
    server.get(literal_pattern(world.path) + "/([a-z_]+)", [shared](const httplib::Request& req, httplib::Response& res) {
        const std::string platform = req.matches[1];
        const auto build = shared->builds.find(platform);
        if (shared->failing.count(platform) != 0) {
            res.status = 503;
            res.set_content("busy", "text/plain");
        } else if (build == shared->builds.end()) {
            res.status = 404;
            res.set_content("no build for " + platform, "text/plain");
        } else {
            // The provider keeps `shared` alive for as long as the answer is being sent.
            const std::string* bytes = &build->second;
            auto piece = [shared, bytes](size_t offset, httplib::DataSink& sink) {
                if (offset >= bytes->size()) {
                    sink.done();
                    return true;
                }
                if (shared->piece_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(shared->piece_delay_ms));
                const size_t length = std::min<size_t>(PIECE, bytes->size() - offset);
                return sink.write(bytes->data() + offset, length);
            };
            if (shared->announce_size) {
                res.set_content_provider(bytes->size(), "application/octet-stream",
                                         [piece](size_t offset, size_t, httplib::DataSink& sink) { return piece(offset, sink); });
            } else {
                res.set_chunked_content_provider("application/octet-stream", piece);
            }
        }
    });
}

}  // namespace quelt::mirror
