#pragma once
// What the update server offers and where each build is fetched: the update record read from the
// check's answer, the platform names tried in order, and the address policy of the updater.
//
// Usage:
//   auto platforms = _download_platform_candidates("linux", appimage_known);
//   auto info = read_update_answer(answer, "3.1.5", download_candidates(check_url, platforms));
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

// One address a build may come from, with the platform name its digest is published under.
struct DownloadCandidate {
    std::string platform;  // "linux_appimage", "linux", "windows", "macosx" or "unknown"
    std::string url;
};

struct UpdateInfo {
    std::string version;
    std::string changelog;                    // "" when the answer has none
    std::vector<DownloadCandidate> download_urls;  // in the order they are tried
    // Platform name -> lower-case SHA-256 hex of that platform's build. No value when the
    // server publishes no digests; then only the transport vouches for the file.
    std::optional<std::map<std::string, std::string>> sha256;

    const std::string& download_url() const { return download_urls.front().url; }
};

// An answer that is JSON but not an update answer (not an object, a "version" that is no
// version text, a malformed "sha256").
class UpdateAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform names to download, in order: an AppImage tries its own build, then the plain one.
std::vector<std::string> _download_platform_candidates(const std::string& platform, bool from_appimage);
// ".exe", ".dmg", ".AppImage" or "" for the downloaded file.
std::string _download_suffix(const std::string& platform, bool from_appimage);
// `check_url` + "/" + platform for each platform name.
std::vector<DownloadCandidate> download_candidates(const std::string& check_url,
                                                   const std::vector<std::string>& platforms);

// The update record when `answer` offers a version newer than `current_version`, else no value
// (also when "version" is absent, null, false, 0 or ""). Logs which it is. Throws
// UpdateAnswerError for answers of the wrong shape. `candidates` must not be empty.
std::optional<UpdateInfo> read_update_answer(const json& answer, const std::string& current_version,
                                             std::vector<DownloadCandidate> candidates);

// Builds are taken over https only (certificates are always verified); plain http is accepted
// for loopback addresses alone, where the local mirror of the tests lives.
bool is_trusted_update_address(const std::string& url);

}  // namespace quelt
