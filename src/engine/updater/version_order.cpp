/*
 * Parses version texts into comparable parts and orders them. parse_version splits a text into
 * release numbers and lower-cased pre-release identifiers, and compare_versions walks the release
 * numbers first, turning to the identifiers only when those tie. Numbers stay digit strings
 * throughout, so their length cannot overflow anything. is_newer_version joins both steps and
 * keeps "not a version" apart from "not newer".
 */
#include "engine/updater/version_order.h"

#include <algorithm>
#include <cctype>

namespace quelt {
namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// "008" becomes "8" and "000" becomes "0", so the result is never empty. compare_numbers depends
// on this: it takes the longer string for the larger number, which padding would break.
std::string without_leading_zeros(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// Digit strings without leading zeros: the longer is the larger, else the text decides.
int compare_numbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Pre-release identifiers: numbers by value, numbers before words, words by text.
int compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_number = all_digits(a), b_number = all_digits(b);
    if (a_number && b_number) return compare_numbers(without_leading_zeros(a), without_leading_zeros(b));
    if (a_number != b_number) return a_number ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::optional<VersionOrder> parse_version(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    // Build metadata is cut before the scan, so "3.2.0-beta+7" leaves the identifier "beta".
    if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);

    VersionOrder version;
    size_t at = 0;
    while (true) {
        const size_t start = at;
        while (at < text.size() && is_digit(text[at])) ++at;
        if (at == start) return std::nullopt;  // "", ".5", "3..1", "3.x"
        version.release.push_back(without_leading_zeros(text.substr(start, at - start)));
        // A dot is consumed only when a digit follows. For "3.2.x" the loop stops with "3" and "2"
        // stored and ".x" left over, which the check on the rest refuses.
        if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) {
            ++at;
            continue;
        }
        break;
    }
    std::string_view rest = text.substr(at);
    if (rest.empty()) return version;
    // "3.2.0-beta.1" and "3.2.0rc1" carry a pre-release; "3.x" is no version.
    if (rest.front() == '.') return std::nullopt;
    // The dash is optional, so "3.2.0-rc1" and "3.2.0rc1" parse alike. A lone trailing dash, as in
    // "3.2.0-", leaves an empty identifier and is refused at the end.
    if (rest.front() == '-') rest.remove_prefix(1);
    std::string identifier;
    for (char c : rest) {
        if (c == '.' || c == '-') {
            if (identifier.empty()) return std::nullopt;
            version.prerelease.push_back(std::move(identifier));
            // A moved-from string has no specified content, so it is cleared before the next
            // identifier is gathered.
            identifier.clear();
        } else if (is_alnum(c)) {
            identifier.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            return std::nullopt;
        }
    }
    if (identifier.empty()) return std::nullopt;
    version.prerelease.push_back(std::move(identifier));
    return version;
}

int compare_versions(const VersionOrder& a, const VersionOrder& b) {
    // Missing release parts count as 0, so "3.2" and "3.2.0" are one version.
    const size_t parts = std::max(a.release.size(), b.release.size());
    for (size_t i = 0; i < parts; ++i) {
        // When the part is missing, "0" becomes a temporary std::string that the reference keeps
        // alive until the end of this loop pass.
        const std::string& x = i < a.release.size() ? a.release[i] : "0";
        const std::string& y = i < b.release.size() ? b.release[i] : "0";
        if (const int order = compare_numbers(x, y); order != 0) return order;
    }
    if (a.prerelease.empty() || b.prerelease.empty()) {
        if (a.prerelease.empty() == b.prerelease.empty()) return 0;
        return a.prerelease.empty() ? 1 : -1;  // a release is newer than its pre-releases
    }
    for (size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        if (const int order = compare_identifiers(a.prerelease[i], b.prerelease[i]); order != 0) return order;
    }
    // All shared identifiers are equal here, and the shorter list is the older: "beta" comes
    // before "beta.1".
    if (a.prerelease.size() == b.prerelease.size()) return 0;
    return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

std::optional<bool> is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = parse_version(candidate);
    const auto b = parse_version(current);
    if (!a || !b) return std::nullopt;
    return compare_versions(*a, *b) > 0;
}

}  // namespace quelt
