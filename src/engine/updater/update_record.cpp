/*
 * Turns the update server's signed answer into a list of builds to download, or into a refusal
 * that says why. signature_problem has to run first, on the raw bytes; read_update_answer takes
 * the parsed JSON and does not look at signatures itself. It settles the version question before
 * it reads a build, then passes each platform's entry through read_build and keeps the usable ones
 * in the order asked for. A malformed answer throws, an answer with nothing to install gives no
 * value, and a single bad build is logged and skipped.
 */
#include "engine/updater/update_record.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "base/crypto/digest.h"
#include "base/crypto/ed25519.h"
#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/updater/version_order.h"

namespace quelt {
namespace {

// 64 hex digits spell the 32 bytes of a SHA-256. Upper case passes too, which is why read_build
// lower-cases the digest it stores. The lambda takes unsigned char because isxdigit is undefined
// for negative values.
bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

// "version" values that mean "nothing to offer": absent, null, false, 0 and "".
bool reads_as_false(const json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    // Reading as double lets one test cover whole and fractional numbers. A non-zero number such
    // as 3.2 is not false here, so read_update_answer goes on to reject it as not a text.
    if (value.is_number()) return value.get<double>() == 0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    return false;
}

// The build of one platform, or why it cannot be taken.
std::variant<DownloadCandidate, std::string> read_build(const std::string& platform, const json& entry,
                                                        const std::string& version) {
    if (!entry.is_object()) return std::string("the entry is not an object");
    const json& build_version = member_or_null(entry, "version");
    // Compared as exact text, not by version order: an entry saying "3.2" is refused under an
    // offered "3.2.0", although compare_versions would call them equal.
    if (!build_version.is_string() || build_version.get<std::string>() != version)
        return "the build is of version " + build_version.dump() + ", not of the offered " + version;
    const json& url = member_or_null(entry, "url");
    if (!url.is_string() || !is_trusted_update_address(url.get<std::string>()))
        return "its address " + url.dump() + " is not an https address";
    const json& size = member_or_null(entry, "size");
    // Parsed JSON holds -1 as a signed number and 5.0 as a fraction, so both fail the type test
    // before the value is read as unsigned.
    if (!size.is_number_unsigned() || size.get<std::uint64_t>() == 0)
        return "its size " + size.dump() + " is not a positive whole number";
    // The limit itself is still accepted: 1073741824 bytes pass, one more is refused.
    if (size.get<std::uint64_t>() > UPDATE_MAX_BUILD_BYTES)
        return "its size " + size.dump() + " is above the limit of " + std::to_string(UPDATE_MAX_BUILD_BYTES) + " bytes";
    const json& digest = member_or_null(entry, "sha256");
    if (!digest.is_string() || !is_sha256_hex(digest.get<std::string>()))
        return std::string("its \"sha256\" is not a SHA-256 hex digest");
    return DownloadCandidate{platform, url.get<std::string>(), size.get<std::uint64_t>(),
                             ascii_lower(digest.get<std::string>())};
}

}  // namespace

std::vector<std::string> _download_platform_candidates(const std::string& platform, bool from_appimage) {
    // The order is a preference: read_update_answer keeps it in download_urls, and
    // UpdateInfo::download_url() takes the first.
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

std::optional<std::string> decode_update_signature(std::string_view sig_body) {
    // The raw form is tested before trimming, because a signature byte may happen to equal a white
    // space character and must not be cut off. The Base64 text of 64 bytes is 88 characters long
    // with padding, so the two forms cannot be confused.
    if (sig_body.size() == crypto::ED25519_SIGNATURE_SIZE) return std::string(sig_body);
    const std::string text = trim_whitespace(std::string(sig_body));
    // The cap leaves room for those 88 characters and keeps a large unrelated body, such as an
    // error page, away from the decoder.
    if (text.empty() || text.size() > 128) return std::nullopt;
    try {
        std::string raw = crypto::base64_decode(text);
        if (raw.size() == crypto::ED25519_SIGNATURE_SIZE) return raw;
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

std::optional<std::string> signature_problem(std::string_view public_key, std::string_view body,
                                             std::string_view sig_body) {
    // built_in_update_key returns an empty key when it has none to give; the length test turns
    // that into a refusal before any verification.
    if (public_key.size() != crypto::ED25519_KEY_SIZE) return "this build has no update key";
    const auto signature = decode_update_signature(sig_body);
    if (!signature) return "the signature file does not hold an Ed25519 signature";
    // The check covers the body byte for byte, so JSON that was parsed and written out again would
    // fail on a changed space or key order.
    if (!crypto::ed25519_verify(public_key, body, *signature))
        return "the signature does not match the answer and this launcher's update key";
    return std::nullopt;
}

std::optional<UpdateInfo> read_update_answer(const json& answer, const std::string& current_version,
                                             const std::vector<std::string>& platforms) {
    if (!answer.is_object()) throw UpdateAnswerError("the answer is not a JSON object");
    const json& version = member_or_null(answer, "version");
    // Must come before the text check below, or null, false and 0 would throw instead of meaning
    // that there is no update.
    if (reads_as_false(version)) {
        Logger::info("No updates available");
        return std::nullopt;
    }
    if (!version.is_string()) throw UpdateAnswerError("\"version\" is not a text: " + version.dump());
    const std::string latest_version = version.get<std::string>();
    const auto offered = parse_version(latest_version);
    const auto current = parse_version(current_version);
    if (!offered || !current)
        throw UpdateAnswerError("\"version\" is not a version number: \"" + latest_version + "\"");
    const int order = compare_versions(*offered, *current);
    if (order == 0) {
        Logger::info("No updates available");
        return std::nullopt;
    }
    // A valid signature does not show that an answer is recent, so an older version is refused
    // here rather than installed as a downgrade.
    if (order < 0) {
        Logger::warning("Update refused: the server offers version " + latest_version + ", older than this launcher's " +
                        current_version);
        return std::nullopt;
    }
    const json& builds = member_or_null(answer, "builds");
    if (!builds.is_object()) throw UpdateAnswerError("\"builds\" is not an object of platform names to builds");
    UpdateInfo info;
    // Kept as sent, because read_build matches it letter for letter: an answer offering "v3.2.0"
    // needs entries that say "v3.2.0" as well.
    info.version = latest_version;
    info.changelog = text_member(answer, "changelog");
    for (const auto& platform : platforms) {
        const json& entry = member_or_null(builds, platform);
        // A platform without an entry is passed over silently; only an entry that is present but
        // unusable is logged. Either way the next name gets its turn.
        if (entry.is_null()) continue;
        auto build = read_build(platform, entry, latest_version);
        if (auto* reason = std::get_if<std::string>(&build)) {
            Logger::warning("Update build for \"" + platform + "\" refused: " + *reason);
            continue;
        }
        info.download_urls.push_back(std::get<DownloadCandidate>(std::move(build)));
    }
    // A returned record holds at least one build; download_url() relies on that, since it calls
    // front() without a check.
    if (info.download_urls.empty()) {
        std::string names;
        for (const auto& platform : platforms) names += (names.empty() ? "" : ", ") + platform;
        Logger::warning("Update refused: version " + latest_version + " has no usable build for " + names);
        return std::nullopt;
    }
    Logger::info("Update available: " + latest_version);
    return info;
}

bool is_trusted_update_address(const std::string& url) {
    // Schemes and host names ignore case. Only this copy is lowered, so the path in the caller's
    // address keeps its case.
    const std::string text = ascii_lower(url);
    if (text.starts_with("https://")) return text.size() > 8;
    if (!text.starts_with("http://")) return false;
    const size_t start = 7;
    const size_t end = text.find_first_of("/?#", start);
    std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // What stands before the last "@" is user information, not the host: "localhost@other" is
    // judged by "other".
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // The port goes; a bracketed IPv6 host keeps its brackets.
    const size_t host_end = authority.rfind(':');
    // A colon starts a port only when no "]" comes after it. "[::1]:8080" is cut to "[::1]", while
    // in a bare "[::1]" the last colon lies inside the brackets and nothing is cut.
    const bool port_follows = host_end != std::string::npos && authority.find(']', host_end) == std::string::npos;
    const std::string host = port_follows ? authority.substr(0, host_end) : authority;
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace quelt
