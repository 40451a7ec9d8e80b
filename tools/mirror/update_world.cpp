/*
 * Serves a simulated update feed over HTTP: a JSON answer describing the builds, a signature for
 * it at the same path plus ".sig", and the build bytes themselves. The routes share one immutable
 * copy of the world, taken at registration, so later changes to the caller's object don't reach
 * them. The answer is built afresh for each request, and the signature route rebuilds it to sign
 * the same text. Settings in the world can make sizes, digests, signatures or downloads go wrong
 * on purpose.
 */
#include "update_world.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "base/crypto/digest.h"

namespace quelt::mirror {

namespace {
constexpr size_t PIECE = 8192;

// Taken from the request, so the build links lead back to the host and port the client used.
std::string base_of(const httplib::Request& req) { return "http://" + req.get_header_value("Host"); }

// The failing set is checked first, so a platform listed there answers 503 even if it has no
// build.
void send_build(const std::shared_ptr<const UpdateWorld>& shared, const std::string& platform, httplib::Response& res) {
    const auto build = shared->builds.find(platform);
    if (shared->failing.count(platform) != 0) {
        res.status = 503;
        res.set_content("busy", "text/plain");
        return;
    }
    if (build == shared->builds.end()) {
        res.status = 404;
        res.set_content("no build for " + platform, "text/plain");
        return;
    }
    // The provider keeps `shared` alive for as long as the answer is being sent.
    const std::string* bytes = &build->second;
    // Sends one piece per call: 20000 bytes go out as 8192, 8192 and 3616. The end check is what
    // finishes a chunked answer, which has no length to stop at.
    auto piece = [shared, bytes](size_t offset, httplib::DataSink& sink) {
        if (offset >= bytes->size()) {
            sink.done();
            return true;
        }
        // Waits before each piece, the first included, so three pieces at 100 ms take at least 300
        // ms.
        if (shared->piece_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(shared->piece_delay_ms));
        const size_t length = std::min<size_t>(PIECE, bytes->size() - offset);
        return sink.write(bytes->data() + offset, length);
    };
    // Without an announced size the client gets no Content-Length and can't know the total from
    // the headers.
    if (shared->announce_size) {
        res.set_content_provider(bytes->size(), "application/octet-stream",
                                 [piece](size_t offset, size_t, httplib::DataSink& sink) { return piece(offset, sink); });
    } else {
        res.set_chunked_content_provider("application/octet-stream", piece);
    }
}

}  // namespace

// Overrides change only what the answer claims; send_build still sends the real bytes at their
// real length.
json update_answer(const UpdateWorld& world, const std::string& base_url) {
    json answer = {{"version", world.version}};
    if (world.changelog) answer["changelog"] = *world.changelog;
    json builds = json::object();
    for (const auto& [platform, bytes] : world.builds) {
        const auto size = world.declared_sizes.find(platform);
        const auto digest = world.wrong_digests.find(platform);
        const auto version = world.build_versions.find(platform);
        builds[platform] = {
            {"version", version != world.build_versions.end() ? version->second : world.version},
            {"url", base_url + world.path + "/" + world.version + "/" + platform},
            {"size", size != world.declared_sizes.end() ? size->second : bytes.size()},
            {"sha256", digest != world.wrong_digests.end() ? digest->second : crypto::to_hex(crypto::sha256(bytes))},
        };
    }
    answer["builds"] = builds;
    return answer;
}

void add_update_routes(LoopbackServer& server, const UpdateWorld& world) {
    auto shared = std::make_shared<const UpdateWorld>(world);
    server.get(literal_pattern(world.path), [shared](const httplib::Request& req, httplib::Response& res) {
        res.set_content(update_answer(*shared, base_of(req)).dump(), "application/json");
    });
    server.get(literal_pattern(world.path + ".sig"), [shared](const httplib::Request& req, httplib::Response& res) {
        // The signature covers these exact bytes, so it matches only an answer fetched with the
        // same Host header.
        const std::string body = update_answer(*shared, base_of(req)).dump();
        switch (shared->signature) {
            case UpdateSignature::none:
                res.status = 404;
                res.set_content("not signed", "text/plain");
                return;
            case UpdateSignature::other_key:
                // A fresh key pair per request: a valid signature, but not by the world's key.
                res.set_content(crypto::ed25519_sign(crypto::ed25519_generate().private_key, body),
                                "application/octet-stream");
                return;
            case UpdateSignature::stale:
                // The right key over a text one space longer, so it doesn't verify against the
                // served answer.
                res.set_content(crypto::ed25519_sign(shared->key.private_key, body + " "), "application/octet-stream");
                return;
            case UpdateSignature::good:
                // Base64 text, as a release signed with openssl and encoded for the web server.
                res.set_content(crypto::base64_encode(crypto::ed25519_sign(shared->key.private_key, body)) + "\n",
                                "text/plain");
                return;
        }
    });
    // The version segment is matched but not captured, so any value there gets the same build.
    server.get(literal_pattern(world.path) + "/[^/]+/([a-z_]+)",
               [shared](const httplib::Request& req, httplib::Response& res) { send_build(shared, req.matches[1], res); });
}

}  // namespace quelt::mirror
