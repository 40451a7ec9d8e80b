#include "engine/updater/update_record.h"

#include <algorithm>
#include <cctype>

#include "base/log/logger.h"
#include "engine/updater/version_order.h"
#include "base/text/text.h"

namespace quelt {
namespace {

bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

// "version" values that mean "nothing to offer": absent, null, false, 0 and "".
bool reads_as_false(const json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    return false;
}

std::map<std::string, std::string> read_digests(const json& value) {
    if (!value.is_object()) throw UpdateAnswerError("\"sha256\" is not an object of platform names to digests");
    std::map<std::string, std::string> digests;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string platform = it.key();
        const json digest = it.value();
        if (!digest.is_string() || !is_sha256_hex(digest.get<std::string>()))
            throw UpdateAnswerError("\"sha256\" of \"" + platform + "\" is not a SHA-256 hex digest");
        digests[platform] = ascii_lower(digest.get<std::string>());
    }
    return digests;
}

}  // namespace

std::vector<std::string> _download_platform_candidates(const std::string& platform, bool from_appimage) {
    if (platform == "linux" && from_appimage) return {"linux_appimage", "linux"};
    if (platform == "windows" || platform == "macosx" || platform == "linux") return {platform};
    return {"unknown"};
}

std::string _download_suffix(const std::string& platform, bool from_appimage) {
    if (platform == "windows") return ".exe";
    if (platform == "macosx") return ".dmg";
    if (platform == "linux" && from_appimage) return ".AppImage";
    return "";
}

std::vector<DownloadCandidate> download_candidates(const std::string& check_url,
                                                   const std::vector<std::string>& platforms) {
    std::vector<DownloadCandidate> candidates;
    for (const auto& platform : platforms) candidates.push_back({platform, check_url + "/" + platform});
    return candidates;
}

std::optional<UpdateInfo> read_update_answer(const json& answer, const std::string& current_version,
                                             std::vector<DownloadCandidate> candidates) {
    if (!answer.is_object()) throw UpdateAnswerError("the answer is not a JSON object");
    const json& version = member_or_null(answer, "version");
    if (reads_as_false(version)) {
        Logger::info("No updates available");
        return std::nullopt;
    }
    if (!version.is_string()) throw UpdateAnswerError("\"version\" is not a text: " + version.dump());
    const std::string latest_version = version.get<std::string>();
    const auto newer = is_newer_version(latest_version, current_version);
    if (!newer) throw UpdateAnswerError("\"version\" is not a version number: \"" + latest_version + "\"");
    if (!*newer) {
        Logger::info("No updates available");
        return std::nullopt;
    }
    UpdateInfo info;
    info.version = latest_version;
    info.changelog = text_member(answer, "changelog");
    info.download_urls = std::move(candidates);
    if (const json& digests = member_or_null(answer, "sha256"); !digests.is_null()) info.sha256 = read_digests(digests);
    Logger::info("Update available: " + latest_version);
    return info;
}

bool is_trusted_update_address(const std::string& url) {
    const std::string text = ascii_lower(url);
    if (text.starts_with("https://")) return text.size() > 8;
    if (!text.starts_with("http://")) return false;
    const size_t start = 7;
    const size_t end = text.find_first_of("/?#", start);
    std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // The port goes; a bracketed IPv6 host keeps its brackets.
    const size_t host_end = authority.rfind(':');
    const bool port_follows = host_end != std::string::npos && authority.find(']', host_end) == std::string::npos;
    const std::string host = port_follows ? authority.substr(0, host_end) : authority;
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace quelt
