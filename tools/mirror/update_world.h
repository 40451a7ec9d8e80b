#pragma once
// The update server of the launcher on the mirror: the check answer (version, changelog, the
// SHA-256 of each build) and one build per platform name, with the faults a test needs: a
// platform that answers with an error, a build sent without its size, a published digest that
// does not match.
// Usage: `UpdateWorld world; world.builds["linux"] = bytes; add_update_routes(server, world);`
// then point Endpoints::launcher_update at server.base_url() + world.path.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/text/json_text.h"
#include "loopback_server.h"

namespace quelt::mirror {

struct UpdateWorld {
    std::string path = "/launcher_update";  // where endpoints_under() puts the update server
    std::string version = "3.2.0";
    std::optional<std::string> changelog = "Faster start-up";
    std::map<std::string, std::string> builds;  // platform name -> the build's bytes
    std::set<std::string> failing;              // platform names answered with 503
    bool announce_size = true;                  // false: builds go chunked, without Content-Length
    int piece_delay_ms = 0;                     // a pause before each 8 KiB piece: a slow line
    bool publish_digests = true;
    std::map<std::string, std::string> wrong_digests;  // platform name -> digest published instead
};

// The answer of GET <path>: "version", "changelog" (when set) and "sha256" (when published).
json update_answer(const UpdateWorld& world);

// Answers GET <path> and GET <path>/<platform>. The routes keep their own copy of `world`.
void add_update_routes(LoopbackServer& server, const UpdateWorld& world);

}  // namespace quelt::mirror
