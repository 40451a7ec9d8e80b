/*
 * Turns a version record, a profile and memory settings into one JSON object of launch options,
 * and reduces the ways of naming a server to one address. build_launch_options fills the object in
 * layers: profile and launcher values, then the record's own options over them, then memory flags
 * if the record brought no JVM arguments. Numbers from settings and server fields go through
 * whole_number, which answers unusable input with no value. normalize_server works on a copy, and
 * its legacy flag decides whether the address goes back into the options.
 */
#include "engine/launch/launch_options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/settings/util_service.h"
#include "engine/catalogue/version.h"
#include "engine/settings/config.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// A whole number from a JSON number or from text that is nothing but digits.
std::optional<long long> whole_number(const json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Converting a double outside the range of long long (or NaN) is undefined: refuse it first.
        if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return std::nullopt;
        // The cast drops the fraction, so comparing back finds the whole numbers: 4.0 gives 4,
        // while 4.5 differs from 4 and gives no value.
        if (d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so "4G" parses as 4 but leaves end
    // short of the text and is refused. A leading minus is accepted: "-5" gives -5, and callers
    // apply their own range.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::optional<long long> positive(const json& value) {
    auto number = whole_number(value);
    return number && *number > 0 ? number : std::nullopt;
}

bool is_all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

MemoryDefaults MemoryDefaults::from(const Config& config) {
    return {positive(config.get("default_min_ram_gb")), positive(config.get("default_max_ram_gb"))};
}

stdfs::path record_game_directory(const Version& record, const stdfs::path& minecraft_dir) {
    if (!record.path || record.path->empty())
        throw std::runtime_error("Version '" + record.name + "' has no game directory (path); reinstall it");
    stdfs::path path(*record.path);
    return path.is_absolute() ? path : minecraft_dir / path;
}

json build_launch_options(const Version& record, const json& profile, const stdfs::path& minecraft_dir,
                          const MemoryDefaults& memory) {
    auto game_directory = stdfs::absolute(record_game_directory(record, minecraft_dir));
    stdfs::create_directories(game_directory);

    json options = json::object();
    options["username"] = profile.value("name", json(nullptr));
    options["uuid"] = profile.value("id", json(nullptr));
    options["token"] = profile.value("access_token", json(nullptr));
    // Signed-in accounts carry their Xbox user id; the game hands it to the services it talks to.
    if (auto xuid = profile.find("xuid"); xuid != profile.end() && xuid->is_string() && !xuid->get_ref<const std::string&>().empty())
        options["xuid"] = *xuid;
    options["gameDirectory"] = game_directory.string();
    options["nativesDirectory"] = (minecraft_dir / "versions" / record.loader.value_or("") / "natives").string();
    options["launcherName"] = LAUNCHER_NAME;
    options["launcherVersion"] = LAUNCHER_VERSION;
    if (auto java = record.executable_path()) options["executablePath"] = *java;
    // Copied after the values above, so a record's own key replaces them. The JVM check below has
    // to come later, as it looks at what the record supplied.
    if (record.options.is_object())
        for (const auto& [key, value] : record.options.items()) options[key] = value;

    auto jvm = options.find("jvmArguments");
    // An empty list or a value that is not an array counts as no arguments. A maximum of 4 and a
    // minimum of 2 then give -Xmx4G and -Xms2G; with neither set the key is left as it was.
    bool has_own = jvm != options.end() && jvm->is_array() && !jvm->empty();
    if (!has_own) {
        json list = json::array();
        if (memory.max_gb) list.push_back("-Xmx" + std::to_string(*memory.max_gb) + "G");
        if (memory.min_gb) list.push_back("-Xms" + std::to_string(*memory.min_gb) + "G");
        if (!list.empty()) options["jvmArguments"] = list;
    }
    return options;
}

NormalisedServer normalize_server(const json& options, bool legacy) {
    NormalisedServer out{options.is_object() ? options : json::object(), std::nullopt};
    std::string host;
    std::optional<long long> port;
    auto server = out.options.find("server");
    if (server != out.options.end()) {
        if (server->is_object()) {
            if (auto h = server->find("host"); h != server->end() && h->is_string()) host = h->get<std::string>();
            if (auto p = server->find("port"); p != server->end()) port = whole_number(*p);
        } else if (server->is_string()) {
            host = server->get<std::string>();
        }
    }
    // Host and port fall back separately: a text server combined with serverPort 25570 gives that
    // host on port 25570.
    if (host.empty()) {
        if (auto h = out.options.find("serverHost"); h != out.options.end() && h->is_string()) host = h->get<std::string>();
    }
    if (!port) {
        if (auto p = out.options.find("serverPort"); p != out.options.end()) port = whole_number(*p);
    }
    // A port the game could not use counts as none.
    if (port && (*port < 1 || *port > 65535)) port.reset();

    // Host and port are copies by now, so the keys can go; the server iterator is not valid after
    // this.
    out.options.erase("server");
    out.options.erase("port");
    out.options.erase("serverHost");
    out.options.erase("serverPort");
    if (!host.empty()) {
        ServerAddress address{host, port.value_or(25565)};
        if (legacy) {
            out.options["server"] = address.host;
            out.options["port"] = std::to_string(address.port);
        }
        out.server = address;
    }
    return out;
}

std::array<long long, 3> version_triplet(const std::string& mc_version) {
    std::array<long long, 3> parts{0, 0, 0};
    size_t filled = 0, start = 0;
    // Parts that are not all digits are skipped without using up a slot. "1.20" gives 1, 20, 0:
    // after its last part start is one past the size, which ends the loop. The nine-digit limit
    // keeps stoll within range.
    while (filled < 3 && start <= mc_version.size()) {
        size_t dot = mc_version.find('.', start);
        if (dot == std::string::npos) dot = mc_version.size();
        std::string part = mc_version.substr(start, dot - start);
        if (is_all_digits(part) && part.size() <= 9) parts[filled++] = std::stoll(part);
        start = dot + 1;
    }
    return parts;
}

bool uses_quick_play(const std::string& mc_version) {
    // Arrays compare from the left, so 1.19.4 is below 1.20.0 because 19 is less than 20, whatever
    // the third part.
    return version_triplet(mc_version) >= std::array<long long, 3>{1, 20, 0};
}

}  // namespace quelt
