/*
 * Talks to a loader metadata service over HTTP and turns its JSON into version lists and an
 * installed launch version. One class serves both loaders; the MetaService handed in by the two
 * factory functions at the end supplies the id, display name, address and API prefix. The queries
 * for loader versions go through loader_entries, which throws rather than return an empty list.
 * install picks a version, checks the resulting id, fetches the profile and only then passes it to
 * install_launch_version.
 */
#include "gamelib/loaders/meta_loader.h"

#include "base/endpoints.h"
#include "base/http/http_client.h"
#include "gamelib/errors.h"
#include "gamelib/game_tree.h"
#include "gamelib/launch_id.h"
#include "gamelib/loaders/launch_version_install.h"
#include "gamelib/loaders/loader_http.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

namespace {

struct MetaService {
    std::string id;
    std::string name;
    // A pointer to member, not a copied address: url() looks it up in endpoints() on each request.
    std::string Endpoints::*meta;
    std::string api;  // "v2" for Fabric, "v3" for Quilt: same shapes under another prefix
};

// Quilt's lists carry no stable flag; its pre-releases are the versions with a suffix.
bool loader_entry_stable(const json& loader) {
    if (loader.contains("stable") && loader["stable"].is_boolean()) return loader["stable"].get<bool>();
    return loader.value("version", std::string()).find('-') == std::string::npos;
}

class MetaLoader : public ModLoader {
public:
    explicit MetaLoader(MetaService service) : service_(std::move(service)) {}

    std::string get_id() const override { return service_.id; }
    std::string get_name() const override { return service_.name; }

    std::string get_latest_loader_version(const std::string& mc_version) const override {
        json entries = loader_entries(mc_version);
        // Takes the first stable entry in the order the service sent, without comparing version
        // numbers, so the result is the newest only if the service lists newest first.
        for (const auto& entry : entries)
            if (loader_entry_stable(entry.value("loader", json::object()))) return version_of(entry);
        // With no stable entry the first one of all is used. front() is valid because
        // loader_entries never returns an empty array.
        return version_of(entries.front());
    }

    std::string get_installed_version(const std::string& mc_version, const std::string& loader_version) const override {
        return launch_version_id(service_.id, mc_version, loader_version);
    }

    std::vector<std::string> get_minecraft_versions(bool stable_only) const override {
        json games = fetch_json(url("/versions/game"), service_.name + " game version list");
        std::vector<std::string> result;
        if (!games.is_array()) throw GameLibError("The " + service_.name + " game version list is not a list");
        for (const auto& game : games) {
            // An absent version reads as null, fails the string test and drops just that entry,
            // not the whole list.
            if (!game.is_object() || !game.value("version", json()).is_string()) continue;
            // An entry without the flag counts as unstable here, unlike in loader_entry_stable.
            if (stable_only && !game.value("stable", false)) continue;
            result.push_back(game["version"].get<std::string>());
        }
        return result;
    }

    std::vector<std::string> get_loader_versions(const std::string& mc_version) const override {
        std::vector<std::string> result;
        for (const auto& entry : loader_entries(mc_version)) result.push_back(version_of(entry));
        return result;
    }

    std::vector<LoaderVersion> list_loader_versions(const std::string& mc_version) const override {
        std::vector<LoaderVersion> result;
        for (const auto& entry : loader_entries(mc_version))
            result.push_back({version_of(entry), loader_entry_stable(entry.value("loader", json::object()))});
        return result;
    }

    void install(const std::string& mc_version, const std::string& minecraft_dir,
                 const std::optional<std::string>& loader_version, const InstallCallbacks& callbacks,
                 const std::optional<std::string>& java) const override {
        // An empty text means the same as no version: take the latest.
        std::string version = loader_version && !loader_version->empty() ? *loader_version
                                                                          : get_latest_loader_version(mc_version);
        const std::string id = get_installed_version(mc_version, version);
        // The id contains caller or service text and names the installed version, so a bad one
        // stops here, before the profile is requested.
        if (!is_safe_version_id(id)) throw GameLibError("Invalid " + service_.name + " version: '" + id + "'");
        callbacks.status("Installing " + service_.name + " " + version);
        // The profile first: a version that does not exist must fail before anything is written.
        auto profile = fetch_json_if_exists(
            url("/versions/loader/" + path_part(mc_version) + "/" + path_part(version) + "/profile/json"),
            service_.name + " profile " + version);
        if (!profile || !profile->is_object())
            throw GameLibError(service_.name + " loader " + version + " is not available for Minecraft " + mc_version);
        GameTree tree(minecraft_dir);
        try {
            // The game version comes with the loader's version in one download; without a Java
            // of the caller's, so does the runtime the game needs.
            (*profile)["inheritsFrom"] = mc_version;
            install_launch_version(tree, id, *profile, callbacks, !java || java->empty());
        } catch (const GameLibError&) {
            // Rethrown untouched, and caught ahead of std::exception, so its message does not get
            // the "Installing ... failed" prefix.
            throw;
        } catch (const std::exception& error) {
            throw GameLibError("Installing " + service_.name + " " + version + " failed: " + error.what());
        }
    }

private:
    std::string url(const std::string& path) const {
        // Trailing slashes are dropped so that one slash stands before the prefix: base "host/"
        // with "/versions/game" gives "host/v2/versions/game" for Fabric.
        std::string base = endpoints().*service_.meta;
        while (!base.empty() && base.back() == '/') base.pop_back();
        return base + "/" + service_.api + path;
    }

    static std::string path_part(const std::string& text) {
        // Versions like "1.20.1" or "0.15.11+build.3" only: anything else could change the address.
        for (char c : text)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+'))
                throw GameLibError("Invalid version: '" + text + "'");
        // The dot names pass the character test above, but an empty part or a dot segment would
        // change which path is requested.
        if (text.empty() || text == "." || text == "..") throw GameLibError("Invalid version: '" + text + "'");
        std::string escaped;
        // A plus sign is sent percent-encoded: "0.15.11+build.3" becomes "0.15.11%2Bbuild.3".
        for (char c : text) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
        return escaped;
    }

    // An absent loader object or version gives an empty text, which loader_entries uses to drop
    // the entry.
    static std::string version_of(const json& entry) {
        return entry.value("loader", json::object()).value("version", std::string());
    }

    // A 400 or 404 answer, a body that is not an array and a list with no usable entry all end in
    // the same error, so callers can rely on at least one entry with a version.
    json loader_entries(const std::string& mc_version) const {
        auto entries = fetch_json_if_exists(url("/versions/loader/" + path_part(mc_version)),
                                            service_.name + " loader list for Minecraft " + mc_version);
        json usable = json::array();
        if (entries && entries->is_array())
            for (const auto& entry : *entries)
                if (entry.is_object() && !version_of(entry).empty()) usable.push_back(entry);
        if (usable.empty()) throw GameLibError(service_.name + " does not support Minecraft " + mc_version);
        return usable;
    }

    MetaService service_;
};

}  // namespace

std::unique_ptr<ModLoader> make_fabric_loader() {
    return std::make_unique<MetaLoader>(MetaService{"fabric", "Fabric", &Endpoints::fabric_meta, "v2"});
}

std::unique_ptr<ModLoader> make_quilt_loader() {
    return std::make_unique<MetaLoader>(MetaService{"quilt", "Quilt", &Endpoints::quilt_meta, "v3"});
}

}  // namespace quelt::gamelib
