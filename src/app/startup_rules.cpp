/*
 * Turns loosely typed settings values into start-up decisions, and the Java list to and from JSON.
 * Values of an unexpected type fall back to a default or are skipped, so a damaged setting does
 * not stop the start.
 */
#include "app/startup_rules.h"

#include <chrono>

#include "engine/settings/config.h"

namespace quelt {

bool should_check_updates(const Config& config) {
    json value = config.get("check_updates");
    // The older answer counts only when the key is absent: a check_updates of false gives no check
    // even if auto_update is "yes".
    if (!config.contains("check_updates")) value = config.get("auto_update", "yes");
    return value.is_string() && value.get<std::string>() == "yes";
}

double last_java_scan(const json& stored) {
    if (stored.is_number()) return stored.get<double>();
    if (stored.is_string()) {
        try {
            size_t used = 0;
            const std::string text = stored.get<std::string>();
            const double value = std::stod(text, &used);
            // The whole text must be a number: "12abc" parses as 12 but uses 2 of 5 characters, so
            // it gives 0.
            return used == text.size() ? value : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

bool java_scan_due(const JavaList& list, double last_scan, double now) {
    // The comparison is strict: a scan exactly 86400 seconds old is still fresh.
    return list.empty() || now - last_scan > JAVA_VERSIONS_TTL_SEC;
}

JavaList java_list_from_json(const json& stored) {
    JavaList list;
    if (!stored.is_array()) return list;
    for (const auto& entry : stored) {
        if (!entry.is_object() || entry.size() != 1) continue;
        // Copied out: the iteration proxy behind items() is a temporary of this statement.
        const auto first = entry.begin();
        const std::string name = first.key();
        const json path = first.value();
        if (path.is_string()) list.emplace_back(name, path.get<std::string>());
    }
    return list;
}

json java_list_to_json(const JavaList& list) {
    json stored = json::array();
    // The inner pair starts with a string, so the library builds an object such as {"Java 17":
    // "/usr/bin/java"}, not an array.
    for (const auto& [name, path] : list) stored.push_back(json{{name, path}});
    return stored;
}

double seconds_since_epoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace quelt
