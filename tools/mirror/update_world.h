#pragma once
// The update server of the launcher on the mirror: the check answer (version, changelog, and per
// platform the version, a version-specific address, the size and the SHA-256 of its build), its
// Ed25519 signature at "<path>.sig" made with a test key of the world's own, and the builds at
// "<path>/<version>/<platform>". Faults a test needs: no or a wrong signature, a platform that
// answers with an error, a build sent without its size, a declared size or digest that does not
// match, a build entry of another version.
// Usage: `UpdateWorld world; world.builds["linux"] = bytes; add_update_routes(server, world);`
// then point the updater's check address at server.base_url() + world.path and give it
// world.key.public_key as its update key.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/crypto/ed25519.h"
#include "base/text/json_text.h"
#include "loopback_server.h"

namespace quelt::mirror {

enum class UpdateSignature {
    good,       // signed with `key`
    none,       // "<path>.sig" answers 404
    other_key,  // a valid signature by a key the launcher does not know
    stale,      // `key`'s signature of another answer
};

struct UpdateWorld {
    std::string path = "/launcher_update";  // where endpoints_under() puts the update server
    std::string version = "3.2.0";
    std::optional<std::string> changelog = "Faster start-up";
    std::map<std::string, std::string> builds;  // platform name -> the build's bytes
    std::set<std::string> failing;              // platform names answered with 503
    bool announce_size = true;                  // false: builds go chunked, without Content-Length
    int piece_delay_ms = 0;                     // a pause before each 8 KiB piece: a slow line
    crypto::Ed25519KeyPair key = crypto::ed25519_generate();  // the test's release key
    UpdateSignature signature = UpdateSignature::good;
    std::map<std::string, std::uint64_t> declared_sizes;  // platform name -> size declared instead
    std::map<std::string, std::string> wrong_digests;     // platform name -> digest declared instead
    std::map<std::string, std::string> build_versions;    // platform name -> version its entry names
};

// The answer of GET <path> for a server reached at `base_url` ("http://127.0.0.1:<port>").
json update_answer(const UpdateWorld& world, const std::string& base_url);

// Answers GET <path>, <path>.sig and <path>/<version>/<platform>. The routes keep their own copy
// of `world`.
void add_update_routes(LoopbackServer& server, const UpdateWorld& world);

}  // namespace quelt::mirror
