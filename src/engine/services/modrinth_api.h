#pragma once
// The Modrinth catalogue client (REST API v2): search, project and version look-ups, downloads.
// Stateless; every operation is static, blocking and throws ModrinthError on any failure, e.g.
// `auto hits = ModrinthAPI::search_modpacks("sky")["hits"];`. Look-ups are tried again after
// transient failures (METADATA_RETRY); downloads go through http::download_to_file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/error_kind.h"
#include "base/text/json_text.h"

namespace quelt {

class ModrinthError : public KindedError {
public:
    // `status` is the HTTP status of a refused request, 0 for any other failure. Without a
    // `kind`, an error status gives its own (kind_for_status) and anything else is bad_data:
    // an answer that is not what the API promises.
    explicit ModrinthError(const std::string& message, long status = 0, std::optional<ErrorKind> kind = {})
        : KindedError(message, kind.value_or(status >= 400 ? kind_for_status(status) : ErrorKind::bad_data)),
          status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

class ModrinthAPI {
public:
    static constexpr const char* MODPACK_FACETS = R"([["project_type:modpack"]])";

    // The API's address including "/v2", taken from the endpoints in force at each call.
    static std::string BASE_URL();

    static json search_modpacks(const std::string& query = "", int offset = 0, int limit = 20);
    static json get_modpack(const std::string& modpack_id);
    // The newest version (the API lists newest first), or null when the project has none.
    static json get_latest_version(const std::string& modpack_id);
    static json get_version(const std::string& modpack_id, const std::string& version_id);
    static json get_versions(const std::string& modpack_id);
    // Fetches the first ".mrpack" file of `version` to `download_path` and returns that path,
    // checked against the file's SHA-1 and SHA-512 when the version lists them.
    static std::filesystem::path download_mrpack(const json& version, const std::filesystem::path& download_path);

    // `facets` is a JSON text built by the caller; it is sent only when given.
    static json search_mods(const std::string& query = "", const std::optional<std::string>& facets = std::nullopt,
                            int offset = 0, int limit = 20);
    static json get_mod(const std::string& mod_id);
    // One version by its own id, whatever project it belongs to.
    static json get_version_by_id(const std::string& version_id);
    // Search facets for mods of one loader and game version: every group must hold. Without a
    // loader (or game version) that group is left out.
    static std::string mod_facets(const std::optional<std::string>& loader,
                                  const std::optional<std::string>& game_version);
    // Empty lists are not sent; non-empty ones go as JSON array texts (["1.20.1"]).
    static json get_mod_versions(const std::string& mod_id, const std::vector<std::string>& game_versions = {},
                                 const std::vector<std::string>& loaders = {});
    // The versions whose files have these hashes, asked in one request: an object from each hash
    // Modrinth knows to its version. Hashes it does not know are left out.
    static json get_versions_from_hashes(const std::vector<std::string>& hashes, const std::string& algorithm = "sha1");
    // `sha1` / `sha512` (lower-case hex) are checked before the file takes its place.
    static std::filesystem::path download_mod_file(const std::string& file_url,
                                                   const std::filesystem::path& download_path,
                                                   const std::optional<std::string>& sha1 = std::nullopt,
                                                   const std::optional<std::string>& sha512 = std::nullopt);
};

}  // namespace quelt
