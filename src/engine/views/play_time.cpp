/*
 * Words a version's total play time and last start for display, with play_summary building on
 * play_duration_text and the phrases taken from the text lookup.
 */
#include "engine/views/play_time.h"

#include <ctime>

namespace quelt {

std::string play_duration_text(std::int64_t seconds, const TextLookup& texts) {
    // Zero and negative times read as 0 minutes; 11,159 seconds are 185 whole minutes, worded as 3
    // hours and 5 minutes.
    const std::int64_t minutes = seconds > 0 ? seconds / 60 : 0;
    if (minutes < 60) return texts.trans("play_time_minutes", {{"minutes", std::to_string(minutes)}});
    return texts.trans("play_time_hours", {{"hours", std::to_string(minutes / 60)}, {"minutes", std::to_string(minutes % 60)}});
}

std::string play_summary(const Version& record, const TextLookup& texts) {
    if (!record.last_played) return {};
    const std::time_t when = static_cast<std::time_t>(*record.last_played);
    std::tm local{};
    localtime_r(&when, &local);
    char last[32];
    std::strftime(last, sizeof(last), "%Y-%m-%d %H:%M", &local);
    return texts.trans("version_play_summary",
                       {{"time", play_duration_text(record.time_played.value_or(0), texts)}, {"last", last}});
}

}  // namespace quelt
