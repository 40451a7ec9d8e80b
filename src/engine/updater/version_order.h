#pragma once
// Orders launcher versions as versions, not as texts: "3.1.10" is newer than "3.1.5", "3.2"
// equals "3.2.0", and "3.2.0-beta.1" (or "3.2.0rc1") is older than "3.2.0". A leading "v" and
// build metadata after "+" are ignored. Numbers of any length compare without overflow.
//
// Usage: `if (auto newer = is_newer_version(server, LAUNCHER_VERSION); newer && *newer) offer();`
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt {

struct VersionOrder {
    std::vector<std::string> release;      // numeric parts, leading zeros removed
    std::vector<std::string> prerelease;   // empty for a release
};

// No value when `text` does not start with a number ("latest", "", ".5", "3..1").
std::optional<VersionOrder> parse_version(std::string_view text);

// Negative, zero or positive as `a` is older than, equal to or newer than `b`.
int compare_versions(const VersionOrder& a, const VersionOrder& b);

// Whether `candidate` is newer than `current`; no value when either is not a version.
std::optional<bool> is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace quelt
