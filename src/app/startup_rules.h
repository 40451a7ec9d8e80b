#pragma once
// The small decisions start-up takes from the settings, kept apart from the window so they can
// be checked on their own: whether to check for updates, whether the Java list is stale, and
// the stored form of that list.
#include <string>

#include "base/text/json_text.h"
#include "engine/settings/util_service.h"

namespace quelt {

constexpr double JAVA_VERSIONS_TTL_SEC = 86400;

class Config;

// "check_updates" when present, else "auto_update", else "yes"; only "yes" checks.
bool should_check_updates(const Config& config);
// Seconds since the epoch of the last scan; anything that is not a number counts as 0.
double last_java_scan(const json& stored);
// An empty list, or one scanned more than JAVA_VERSIONS_TTL_SEC ago, is scanned again.
bool java_scan_due(const JavaList& list, double last_scan, double now);

// The stored list: one-entry objects {display name: java executable}; anything else is skipped.
JavaList java_list_from_json(const json& stored);
json java_list_to_json(const JavaList& list);

double seconds_since_epoch();

}  // namespace quelt
