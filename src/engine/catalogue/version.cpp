/*
 * Turns one loosely typed JSON record into a game version and back. The constructor accepts
 * missing or wrongly typed members and fills in defaults, the accessors read launch settings out
 * of the free-form `options` with the same tolerance, and to_dict produces the form that is
 * stored. Changes stay in memory until save() hands the record to the catalogue; the mark methods
 * do this themselves. The default picture is the only state shared between records and has its own
 * mutex.
 */
#include "engine/catalogue/version.h"

#include <charconv>
#include <chrono>
#include <mutex>

#include "engine/settings/util_service.h"
#include "engine/catalogue/versions.h"
#include "base/text/text.h"

namespace quelt {

namespace {

// Hand-edited files may hold numbers where texts belong; keep their text rather than fail.
std::optional<std::string> optional_text(const json& data, const char* field) {
    auto it = data.find(field);
    if (it == data.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // A number such as 1.2 becomes the text "1.2"; objects and arrays likewise become their JSON
    // text.
    return it->dump();
}

std::string text_or(const json& data, const char* field, const std::string& fallback) {
    auto value = optional_text(data, field);
    // An empty text counts as missing here, unlike in optional_text.
    return value && !value->empty() ? *value : fallback;
}

json nullable(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

std::optional<std::int64_t> whole_seconds(const json& data, const char* field) {
    auto it = data.find(field);
    if (it == data.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    // Written as a negation so that NaN fails too. The upper bound keeps the cast below within the
    // range of the integer; 12.9 becomes 12.
    if (!(value >= 0) || value > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

struct DefaultImage {
    std::mutex mutex;
    std::optional<std::string> path;
};

DefaultImage& default_image() {
    static DefaultImage image;
    return image;
}

}  // namespace

Version::Version(const std::string& key, const json& source) {
    // Static, so the reference below stays valid when the source is not an object and every member
    // has to take its default.
    static const json EMPTY = json::object();
    const json& data = source.is_object() ? source : EMPTY;
    // Must be set first, because `id` and `name` fall back to it.
    version_id = UtilService::normalize_string(key);
    id = text_or(data, "id", version_id);
    name = text_or(data, "name", version_id);
    version = optional_text(data, "version");
    loader = optional_text(data, "loader");
    client = optional_text(data, "client");
    // A record without an owning installer takes its launch version id as one, and to_dict then
    // writes that value out as `client`.
    if (!client || client->empty()) client = loader;
    path = optional_text(data, "path");
    loader_version = optional_text(data, "loader_version");
    auto force = data.find("force_update");
    force_update = force != data.end() && force->is_boolean() && force->get<bool>();
    auto stored_options = data.find("options");
    options = stored_options != data.end() && stored_options->is_object() ? *stored_options : json::object();
    image = optional_text(data, "image");
    time_played = whole_seconds(data, Versions::TIME_PLAYED);
    last_played = whole_seconds(data, Versions::LAST_PLAYED);
    // Filled in only when absent, so a stored choice is kept.
    if (!options.contains("gpuMode")) options["gpuMode"] = "dgpu";
}

std::vector<std::string> Version::jvm_args() const {
    std::vector<std::string> args;
    auto it = options.find("jvmArguments");
    if (it == options.end() || !it->is_array()) return args;
    for (const auto& arg : *it) {
        if (arg.is_string()) args.push_back(arg.get<std::string>());
    }
    return args;
}

std::optional<std::string> Version::executable_path() const {
    auto it = options.find("executablePath");
    if (it == options.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool Version::is_queltcraft() const {
    const std::string lowered = ascii_lower(client.value_or(""));
    return lowered.find("quelt") != std::string::npos;
}

// Reads the option by truthiness: true, a number other than 0, and a text, list or object that is
// not empty all count as pinned. A text counts by its length alone, so "0" is pinned while the
// number 0 is not.
bool Version::is_home_pinned() const {
    auto it = options.find(HOME_PINNED_KEY);
    if (it == options.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    return (it->is_object() || it->is_array()) && !it->empty();
}

void Version::mark_home_pinned() {
    options[HOME_PINNED_KEY] = true;
    save();
}

std::optional<double> Version::last_integrity_check() const {
    auto it = options.find(LAST_INTEGRITY_CHECK_KEY);
    if (it == options.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be a number: "1700000000.5" is accepted, "12s" and an empty text
        // are not.
        if (error == std::errc() && end == text.data() + text.size()) return value;
    }
    return std::nullopt;
}

void Version::mark_integrity_check(std::optional<double> timestamp) {
    if (!timestamp || *timestamp == 0) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        timestamp = std::chrono::duration<double>(now).count();
    }
    options[LAST_INTEGRITY_CHECK_KEY] = *timestamp;
    save();
}

std::optional<std::string> Version::get_image() const {
    if (image && !image->empty()) return image;
    auto& cache = default_image();
    std::lock_guard lock(cache.mutex);
    // Only a successful lookup is cached; while the picture is missing, each call searches for it
    // again.
    if (!cache.path) {
        if (auto found = UtilService::instance().get_resource_path({"assets", "img", "grass_block.png"}))
            cache.path = found->string();
    }
    return cache.path;
}

void Version::reset_default_image() {
    auto& cache = default_image();
    std::lock_guard lock(cache.mutex);
    cache.path.reset();
}

json Version::to_dict() const {
    json dict = json::object();
    dict["id"] = id;
    dict["name"] = name;
    dict["version"] = nullable(version);
    dict["loader"] = nullable(loader);
    dict["client"] = nullable(client);
    dict["path"] = nullable(path);
    dict["loader_version"] = nullable(loader_version);
    dict["force_update"] = force_update;
    dict["options"] = options;
    dict["image"] = nullable(image);
    // Written only when known. Versions::add drops both members again in favour of the stored
    // ones, so they matter to other readers of this object.
    if (time_played) dict[Versions::TIME_PLAYED] = *time_played;
    if (last_played) dict[Versions::LAST_PLAYED] = *last_played;
    return dict;
}

void Version::save() {
    // If the catalogue refuses the key, add throws and the record stays marked as not its own.
    Versions::instance().add(*this);
    in_catalogue = true;
}

std::string Version::text() const {
    std::string shown = name.empty() ? version_id : name;
    return version ? shown + " (" + *version + ")" : shown;
}

}  // namespace quelt
