/*
 * Holds the process-wide set of service addresses behind a mutex. The first call of endpoints()
 * loads the defaults plus the overrides file, unless set_endpoints() stored a value earlier, in
 * which case the environment is not read at all.
 */
#include "base/endpoints.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "base/fs/atomic_file.h"

namespace quelt {
namespace {

// Lists the string members once for both apply() and to_json(), with the member's name as its JSON
// key. A new string member must be added here or neither will see it; the integer port is handled
// separately.
#define QUELT_ENDPOINT_FIELDS(X)                                                                   \
    X(mojang_meta) X(version_manifest) X(mojang_libraries) X(mojang_resources) X(java_runtime_list) \
    X(fabric_meta) X(fabric_maven) X(quilt_meta) X(quilt_maven) X(forge_maven) X(forge_files)     \
    X(neoforge_maven) X(modrinth_api) X(curseforge_site) X(microsoft_login) X(xbox_user_auth)     \
    X(xbox_xsts) X(game_services) X(avatar_service) X(pack_server) X(connectivity_host)             \
    X(microsoft_device_login) X(launcher_update)

std::mutex g_mutex;
std::optional<Endpoints> g_endpoints;

Endpoints load_from_environment() {
    Endpoints e;
    const char* file = std::getenv(ENDPOINTS_FILE_ENV);
    if (file && *file) {
        // A broken overrides file must not silently send traffic to the real services in a
        // test setup, but the launcher must still start: fall back to defaults.
        try {
            if (auto text = fs::read_file(file))
                if (auto obj = parse_json_object(*text)) e.apply(*obj);
        } catch (const std::exception&) {
        }
    }
    return e;
}

}  // namespace

void Endpoints::apply(const json& o) {
    if (!o.is_object()) return;
// A missing key or a value of another type leaves the member as it was.
#define QUELT_APPLY(name) \
    if (auto it = o.find(#name); it != o.end() && it->is_string()) name = it->get<std::string>();
    QUELT_ENDPOINT_FIELDS(QUELT_APPLY)
#undef QUELT_APPLY
    if (auto it = o.find("connectivity_port"); it != o.end() && it->is_number_integer())
        connectivity_port = it->get<int>();
}

json Endpoints::to_json() const {
    json o = json::object();
#define QUELT_PUT(name) o[#name] = name;
    QUELT_ENDPOINT_FIELDS(QUELT_PUT)
#undef QUELT_PUT
    o["connectivity_port"] = connectivity_port;
    return o;
}

Endpoints endpoints() {
    std::lock_guard lock(g_mutex);
    // Loading happens under the lock, so threads that arrive together share one load. The caller
    // gets a copy, which later replacements do not change.
    if (!g_endpoints) g_endpoints = load_from_environment();
    return *g_endpoints;
}

void set_endpoints(const Endpoints& value) {
    std::lock_guard lock(g_mutex);
    g_endpoints = value;
}

}  // namespace quelt
