#include "gamelib/rules.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace quelt::gamelib {

namespace {

std::vector<long> dotted_numbers(const std::string& text) {
    std::vector<long> parts;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, '.')) {
        try {
            parts.push_back(std::stol(piece));
        } catch (...) {
            parts.push_back(0);
        }
    }
    return parts;
}

bool arch_matches(const std::string& wanted, const Platform& platform) {
    if (wanted == "x86") return platform.arch == "x86";
    if (wanted == "x86_64" || wanted == "amd64") return platform.arch == "x86_64";
    if (wanted == "arm64" || wanted == "aarch64") return platform.arch == "arm64";
    return wanted == platform.arch;
}

// std::regex compiles by recursion and matches by backtracking: deep nesting overflows the stack
// and nested repetition ("(.*)*(.*)*x") takes minutes even against a short OS version. Only
// patterns without groups, alternation or counted repetition, and with few repetitions, are
// evaluated; the published ones ("^10\\.", "^10\\.5\\.\\d$") are far simpler than that.
bool pattern_is_bounded(const std::string& pattern) {
    constexpr size_t MAX_LENGTH = 128, MAX_REPETITIONS = 4;
    if (pattern.size() > MAX_LENGTH || pattern.find_first_of("()|{}") != std::string::npos) return false;
    return static_cast<size_t>(std::count_if(pattern.begin(), pattern.end(), [](char c) {
               return c == '*' || c == '+' || c == '?';
           })) <= MAX_REPETITIONS;
}

bool os_matches(const json& os, const Platform& platform) {
    if (!os.is_object()) return true;
    if (auto name = os.find("name"); name != os.end() && name->is_string() && *name != platform.name)
        return false;
    if (auto arch = os.find("arch"); arch != os.end() && arch->is_string() &&
                                     !arch_matches(arch->get<std::string>(), platform))
        return false;
    if (auto version = os.find("version"); version != os.end() && version->is_string()) {
        const std::string pattern = version->get<std::string>();
        if (!pattern_is_bounded(pattern)) return false;  // like a pattern we cannot read
        try {
            if (!std::regex_search(platform.version, std::regex(pattern))) return false;
        } catch (const std::regex_error&) {
            return false;  // a pattern we cannot read cannot be said to match
        }
    }
    if (auto range = os.find("versionRange"); range != os.end() && range->is_object()) {
        // The minimum is inclusive and the maximum exclusive, so adjacent ranges never overlap.
        if (auto min = range->find("min"); min != range->end() && min->is_string() &&
                                           compare_dotted(platform.version, *min) < 0)
            return false;
        if (auto max = range->find("max"); max != range->end() && max->is_string() &&
                                           compare_dotted(platform.version, *max) >= 0)
            return false;
    }
    return true;
}

bool features_match(const json& wanted, const Features& features) {
    if (!wanted.is_object()) return true;
    for (const auto& [name, value] : wanted.items()) {
        auto found = features.find(name);
        bool have = found != features.end() && found->second;
        if (value.is_boolean() && value.get<bool>() != have) return false;
    }
    return true;
}

}  // namespace

int compare_dotted(const std::string& a, const std::string& b) {
    auto left = dotted_numbers(a), right = dotted_numbers(b);
    size_t count = std::max(left.size(), right.size());
    left.resize(count, 0);
    right.resize(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    return 0;
}

bool rules_allow(const json& rules, const Platform& platform, const Features& features) {
    if (!rules.is_array()) return true;
    bool allowed = false;
    for (const auto& rule : rules) {
        if (!rule.is_object()) continue;
        if (!os_matches(rule.value("os", json()), platform)) continue;
        if (!features_match(rule.value("features", json()), features)) continue;
        // A missing action allows; anything but "allow" (another word, another type) refuses.
        const json& action = member_or_null(rule, "action");
        allowed = action.is_null() || action == "allow";
    }
    return allowed;
}

}  // namespace quelt::gamelib
