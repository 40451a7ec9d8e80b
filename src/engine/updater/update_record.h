#pragma once
// What the update server offers and where each build is fetched: the signed check answer, the
// update record read from it, the platform names tried in order, and the address policy.
//
// The answer (GET <check address>) is JSON, signed as it stands: GET <check address>.sig gives
// the Ed25519 signature of the answer's exact bytes (64 raw bytes, or their Base64 text) made
// with the release key whose public half is built into the launcher.
//   {"version": "3.2.0", "changelog": "...",
//    "builds": {"linux": {"version": "3.2.0", "url": "https://.../3.2.0/queltlauncher",
//                         "size": 52428800, "sha256": "<64 hex digits>"}, ...}}
// Platform names are "linux_appimage", "linux", "windows" and "macosx".
//
// Usage:
//   if (auto problem = signature_problem(key, body, sig_body)) refuse(*problem);
//   auto info = read_update_answer(json::parse(body), "3.1.5", _download_platform_candidates("linux", appimage));
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

// No build of the launcher comes near this; a declared size above it is refused unread.
constexpr std::uint64_t UPDATE_MAX_BUILD_BYTES = 1024ull * 1024 * 1024;

// One build the server offers for one platform, as the signed answer declares it.
struct DownloadCandidate {
    std::string platform;  // "linux_appimage", "linux", "windows", "macosx" or "unknown"
    std::string url;       // the address of this version's build
    std::uint64_t size = 0;
    std::string sha256;    // lower-case hex
};

struct UpdateInfo {
    std::string version;
    std::string changelog;                         // "" when the answer has none
    std::vector<DownloadCandidate> download_urls;  // this platform's builds, in the order they are tried

    const std::string& download_url() const { return download_urls.front().url; }
};

// A signed answer that is not an update answer (not an object, a "version" that is no version
// text, a build entry of the wrong shape).
class UpdateAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform names to download, in order: an AppImage tries its own build, then the plain one.
std::vector<std::string> _download_platform_candidates(const std::string& platform, bool from_appimage);
// ".exe", ".dmg", ".AppImage" or "" for the downloaded file.
std::string _download_suffix(const std::string& platform, bool from_appimage);

// The 64 signature bytes of a ".sig" body: the raw bytes, or their Base64 text (white space
// around it allowed). No value for anything else.
std::optional<std::string> decode_update_signature(std::string_view sig_body);

// Why `body` may not be trusted, or no value when `sig_body` is a signature of its exact bytes
// by `public_key` (32 raw bytes). An empty key trusts nothing.
std::optional<std::string> signature_problem(std::string_view public_key, std::string_view body,
                                             std::string_view sig_body);

// The update record when the (already verified) `answer` offers a version newer than
// `current_version` with a build for one of `platforms`, else no value, logged: no version, the
// same version ("No updates available"), an older one, or no build for this platform (refused).
// Throws UpdateAnswerError for answers of the wrong shape.
std::optional<UpdateInfo> read_update_answer(const json& answer, const std::string& current_version,
                                             const std::vector<std::string>& platforms);

// Builds are taken over https only (certificates are always verified); plain http is accepted
// for loopback addresses alone, where the local mirror of the tests lives.
bool is_trusted_update_address(const std::string& url);

}  // namespace quelt
