/*
 * Turns a merged version JSON and the launch options into the argument list of the game process.
 * build_launch_command first derives two tables from the input: feature flags, which decide the
 * rule-bound arguments, and placeholder values, which fill the "${name}" parts. It then appends
 * the pieces in order, with JVM options before the main class and game arguments after it.
 * Versions with an "arguments" object and older ones with a single "minecraftArguments" text take
 * different branches but share the same tables and substitution.
 */
#include "gamelib/launch_arguments.h"

#include <map>
#include <set>
#include <sstream>

#include "base/endpoints.h"
#include "base/launcher_identity.h"
#include "gamelib/libraries.h"
#include "gamelib/rules.h"

namespace quelt::gamelib {

namespace {

using Placeholders = std::map<std::string, std::string>;

// Text of an option, whatever JSON type it was stored as; `fallback` for null or absent.
std::string option_text(const json& options, const char* key, const std::string& fallback = {}) {
    // An empty text counts as present and comes back empty. Integers become decimal text, and
    // other types their JSON form, so true gives "true".
    auto found = options.find(key);
    if (found == options.end() || found->is_null()) return fallback;
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number_integer()) return std::to_string(found->get<long long>());
    return found->dump();
}

// Accepts just the JSON boolean: the text "true" or the number 1 reads as false.
bool option_true(const json& options, const char* key) {
    auto found = options.find(key);
    return found != options.end() && found->is_boolean() && found->get<bool>();
}

// Splits at whitespace and gives quotes no meaning, so a value containing spaces has to come from
// a list instead.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Replaces "${name}" in one pass from left to right. With name = Alex, "--user=${name}" becomes
// "--user=Alex".
std::string substitute(std::string text, const Placeholders& values) {
    size_t from = 0;
    while ((from = text.find("${", from)) != std::string::npos) {
        size_t end = text.find('}', from);
        // An opening without a closing brace ends the search, and the rest stays as written.
        if (end == std::string::npos) break;
        auto value = values.find(text.substr(from + 2, end - from - 2));
        if (value == values.end()) {
            from = end + 1;  // unknown placeholders stay as written
            continue;
        }
        text.replace(from, end - from + 1, value->second);
        // Continues after the inserted text, so a value that itself contains "${" is not expanded
        // again and cannot cause an endless loop.
        from += value->second.size();
    }
    return text;
}

// A value is one text or a list of texts, and each text becomes its own argument. Other types,
// including the null passed for a missing "value", add nothing.
void append_value(const json& value, const Placeholders& values, std::vector<std::string>& out) {
    if (value.is_string()) {
        out.push_back(substitute(value.get<std::string>(), values));
    } else if (value.is_array()) {
        for (const auto& item : value)
            if (item.is_string()) out.push_back(substitute(item.get<std::string>(), values));
    }
}

// Modern argument lists mix plain texts with {rules, value} entries.
void append_arguments(const json& list, const Platform& platform, const Features& features,
                      const Placeholders& values, std::vector<std::string>& out) {
    // Anything but a list adds nothing, so callers can pass a member the version may lack without
    // checking first.
    if (!list.is_array()) return;
    for (const auto& item : list) {
        if (item.is_string()) {
            out.push_back(substitute(item.get<std::string>(), values));
        } else if (item.is_object() && rules_allow(item.value("rules", json()), platform, features)) {
            append_value(item.value("value", json()), values, out);
        }
    }
}

// What versions without an "arguments" member got from the launchers of their time.
json legacy_jvm_arguments() {
    // Written in the same form as a modern list, so append_arguments applies its rules and
    // placeholders too. "-cp" and "${classpath}" are separate entries because the JVM expects the
    // path as the argument after the flag.
    return json::parse(R"([
        {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
        {"rules": [{"action": "allow", "os": {"name": "windows"}}],
         "value": "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"},
        {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
        "-Djava.library.path=${natives_directory}",
        "-Dminecraft.launcher.brand=${launcher_name}",
        "-Dminecraft.launcher.version=${launcher_version}",
        "-cp", "${classpath}"])");
}

std::vector<std::string> user_jvm_arguments(const LaunchInput& input, const Features& features,
                                            const Placeholders& values) {
    // Custom arguments are passed on as given, without placeholder substitution. An empty list or
    // a blank text leaves this empty and so selects the defaults.
    std::vector<std::string> custom;
    auto given = input.options.find("jvmArguments");
    if (given != input.options.end()) {
        if (given->is_string()) custom = split_words(given->get<std::string>());
        if (given->is_array())
            for (const auto& item : *given)
                if (item.is_string() && !item.get<std::string>().empty()) custom.push_back(item.get<std::string>());
    }
    if (!custom.empty()) return custom;
    // The version's suggestion goes through its rules first; if none of its entries apply, the
    // result is empty and DEFAULT_JVM_ARGUMENTS is used, giving "-Xmx2G".
    std::vector<std::string> defaults;
    append_arguments(member_or_null(member_or_null(input.version, "arguments"), "default-user-jvm"),
                     input.platform, features, values, defaults);
    return defaults.empty() ? DEFAULT_JVM_ARGUMENTS : defaults;
}

// Joins the library paths in their selected order and puts the version's own jar last. Java
// searches the classpath from the front, so this order decides which copy of a class is loaded.
std::string build_classpath(const LaunchInput& input) {
    auto libraries = select_libraries(member_or_null(input.version, "libraries"), input.platform,
                                      endpoints().mojang_libraries);
    std::string separator = input.platform.classpath_separator();
    std::string classpath;
    std::set<std::string> seen;
    auto add = [&](const std::string& entry) {
        // A repeated path keeps its first position: a, b, a becomes "a:b" where the separator is
        // ':'.
        if (!seen.insert(entry).second) return;
        if (!classpath.empty()) classpath += separator;
        classpath += entry;
    };
    for (const auto& file : libraries.classpath) add((input.minecraft_dir / "libraries" / file.path).string());
    add((input.minecraft_dir / "versions" / input.launch_id / (input.launch_id + ".jar")).string());
    return classpath;
}

// The keys are the feature names that the rules in version files refer to, so they must keep this
// spelling. The resolution feature needs the flag and both sizes: a width of 854 without a height
// leaves it false. The quick-play features are on when their option has a non-empty text.
Features features_of(const json& options) {
    Features features;
    features["is_demo_user"] = option_true(options, "demo");
    features["has_custom_resolution"] = option_true(options, "customResolution") &&
                                        !option_text(options, "resolutionWidth").empty() &&
                                        !option_text(options, "resolutionHeight").empty();
    features["has_quick_plays_support"] = !option_text(options, "quickPlayPath").empty();
    features["is_quick_play_singleplayer"] = !option_text(options, "quickPlaySingleplayer").empty();
    features["is_quick_play_multiplayer"] = !option_text(options, "quickPlayMultiplayer").empty();
    features["is_quick_play_realms"] = !option_text(options, "quickPlayRealms").empty();
    return features;
}

Placeholders placeholders_of(const LaunchInput& input) {
    const json& options = input.options;
    const json& version = input.version;
    auto root = input.minecraft_dir;
    std::string game_directory = option_text(options, "gameDirectory", root.string());
    std::string assets_root = (root / "assets").string();
    // The index name comes from "assets", then from the "id" of "assetIndex", and is "legacy" when
    // neither gives one.
    std::string index =
        text_member(version, "assets", text_member(member_or_null(version, "assetIndex"), "id", "legacy"));
    std::string uuid = option_text(options, "uuid", "00000000-0000-0000-0000-000000000000");
    std::string token = option_text(options, "token", "0");

    // The Objects layout keeps the assets root. Virtual uses assets/virtual/<index>, and
    // MapToResources uses "resources" in the game directory, so a "gameDirectory" of /g gives
    // /g/resources.
    std::string game_assets = assets_root;
    if (input.asset_layout == AssetLayout::Virtual) game_assets = (root / "assets" / "virtual" / index).string();
    if (input.asset_layout == AssetLayout::MapToResources)
        game_assets = (std::filesystem::path(game_directory) / "resources").string();

    // Options without a fallback here give an empty text, not a missing key, so their placeholders
    // are replaced by nothing instead of staying visible. The session value joins two others:
    // token abc and uuid 123 give "token:abc:123".
    return {
        {"auth_player_name", option_text(options, "username", "Player")},
        {"version_name", input.launch_id},
        {"game_directory", game_directory},
        {"assets_root", assets_root},
        {"assets_index_name", index},
        {"game_assets", game_assets},
        {"auth_uuid", uuid},
        {"auth_access_token", token},
        {"auth_session", "token:" + token + ":" + uuid},
        {"user_type", option_text(options, "userType", "msa")},
        {"user_properties", "{}"},
        {"version_type", option_text(options, "versionType", text_member(version, "type", "release"))},
        {"natives_directory",
         option_text(options, "nativesDirectory", (root / "versions" / input.launch_id / "natives").string())},
        {"launcher_name", option_text(options, "launcherName", LAUNCHER_NAME)},
        {"launcher_version", option_text(options, "launcherVersion", LAUNCHER_VERSION)},
        {"classpath", build_classpath(input)},
        {"classpath_separator", input.platform.classpath_separator()},
        {"library_directory", (root / "libraries").string()},
        {"resolution_width", option_text(options, "resolutionWidth")},
        {"resolution_height", option_text(options, "resolutionHeight")},
        {"clientid", option_text(options, "clientId")},
        {"auth_xuid", option_text(options, "xuid")},
        {"quickPlayPath", option_text(options, "quickPlayPath")},
        {"quickPlaySingleplayer", option_text(options, "quickPlaySingleplayer")},
        {"quickPlayMultiplayer", option_text(options, "quickPlayMultiplayer")},
        {"quickPlayRealms", option_text(options, "quickPlayRealms")},
    };
}

}  // namespace

// The order matters: Java takes what stands before the main class as its own options and passes
// what follows to the game. The user's JVM arguments come before the version's.
std::vector<std::string> build_launch_command(const LaunchInput& input) {
    const json& version = input.version;
    Features features = features_of(input.options);
    Placeholders values = placeholders_of(input);
    const json& arguments = member_or_null(version, "arguments");
    // A "game" list takes precedence, so a version carrying both forms is treated as modern.
    bool legacy = !arguments.contains("game") && version.contains("minecraftArguments");

    std::vector<std::string> command;
    command.push_back(option_text(input.options, "executablePath", input.java_executable));
    for (auto& argument : user_jvm_arguments(input, features, values)) command.push_back(argument);
    append_arguments(legacy ? legacy_jvm_arguments() : member_or_null(arguments, "jvm"), input.platform,
                     features, values, command);

    const json& logging = member_or_null(member_or_null(version, "logging"), "client");
    // Added when the version names both an argument and a file. It has its own table, because
    // "${path}" stands for the log configuration file and is defined here alone.
    if (std::string argument = text_member(logging, "argument");
        !argument.empty() && logging.contains("file")) {
        std::string file_id = text_member(member_or_null(logging, "file"), "id");
        Placeholders log_values{{"path", (input.minecraft_dir / "assets" / "log_configs" / file_id).string()}};
        command.push_back(substitute(argument, log_values));
    }

    command.push_back(text_member(version, "mainClass"));

    if (legacy) {
        // Splitting comes before substitution, so a game directory such as "/my games" stays one
        // argument.
        for (const auto& word : split_words(text_member(version, "minecraftArguments")))
            command.push_back(substitute(word, values));
        // The old text form has no rules that could add these flags, so they are appended by hand.
        if (features["is_demo_user"]) command.push_back("--demo");
        if (features["has_custom_resolution"])
            command.insert(command.end(), {"--width", values["resolution_width"], "--height", values["resolution_height"]});
    } else {
        append_arguments(member_or_null(arguments, "game"), input.platform, features, values, command);
    }

    // Appended for both forms, after the other game arguments.
    std::string server = text_member(input.options, "server");
    if (!server.empty())
        command.insert(command.end(), {"--server", server, "--port", option_text(input.options, "port", "25565")});
    return command;
}

}  // namespace quelt::gamelib
