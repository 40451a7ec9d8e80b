/*
 * Turns the two settings texts of an instance into a choice of game version and loader and a list
 * of JVM arguments. parse_mmc_pack walks the component list once, keeps at most one loader and
 * throws on an enabled component it can neither map nor skip. parse_instance_cfg builds the flat
 * map that instance_jvm_arguments then reads, so those two run in that order. The functions share
 * no changing state, and a result is returned only once its whole text has been read.
 */
#include "engine/transfer/instance_format.h"

#include <set>

namespace quelt {

namespace {

// Component uids of the loaders, by the registry id that installs them.
const std::map<std::string, std::string> LOADER_COMPONENTS = {{"net.fabricmc.fabric-loader", "fabric"},
                                                              {"org.quiltmc.quilt-loader", "quilt"},
                                                              {"net.minecraftforge", "forge"},
                                                              {"net.neoforged", "neoforge"}};

// Parts the game or the loader installs by themselves.
const std::set<std::string> IMPLIED_COMPONENTS = {"net.fabricmc.intermediary", "org.quiltmc.hashed", "org.lwjgl3",
                                                  "org.lwjgl"};

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Quotes come off only as a pair; a lone one stays in the value. Inside the pair a backslash is
// dropped and the next character copied as it stands, so "a\"b" becomes a"b. The bound i + 2 <
// size keeps the closing quote from being taken as an escaped character.
std::string unquote(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

// A blank or missing version falls back to cachedVersion; callers read an empty result as no
// version named.
std::string component_version(const json& component) {
    for (const char* key : {"version", "cachedVersion"}) {
        const std::string version = trim(text_member(component, key));
        if (!version.empty()) return version;
    }
    return {};
}

std::string component_text(const json& component, const std::string& uid) {
    const std::string name = text_member(component, "cachedName");
    return printable(name.empty() || name == uid ? uid : name + " (" + uid + ")");
}

// "512" -> "512M", "4096" -> "4G"; nothing for a value that is not a positive whole number.
std::optional<std::string> mebibytes(const std::string& value) {
    // Nine digits at most keep std::stol in range even where long has 32 bits. Signs and fractions
    // fail the digit test, so zero is all the next check has to catch. 1536 is no multiple of 1024
    // and stays "1536M".
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const long number = std::stol(value);
    if (number <= 0) return std::nullopt;
    return number % 1024 == 0 ? std::to_string(number / 1024) + "G" : std::to_string(number) + "M";
}

bool is_true(const std::map<std::string, std::string>& settings, const char* key) {
    auto found = settings.find(key);
    return found != settings.end() && (found->second == "true" || found->second == "1");
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
    // the letters of UTF-8 names would turn into '?'.
    for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

InstanceComponents parse_mmc_pack(std::string_view text) {
    const auto doc = parse_json_object(text);
    if (!doc || !member_or_null(*doc, "components").is_array())
        throw InstanceImportError("mmc-pack.json holds no list of components");
    InstanceComponents found;
    for (const auto& component : (*doc)["components"]) {
        const std::string uid = text_member(component, "uid");
        if (uid.empty()) throw InstanceImportError("mmc-pack.json lists a component without a uid");
        // A disabled component is passed over before its uid is looked up, so a switched-off jar
        // mod does not stop the import. It still needs a uid, since that check comes first.
        if (flag_member(component, "disabled")) continue;
        if (uid == "net.minecraft") {
            found.game_version = component_version(component);
            continue;
        }
        if (IMPLIED_COMPONENTS.count(uid)) continue;
        auto loader = LOADER_COMPONENTS.find(uid);
        if (loader == LOADER_COMPONENTS.end()) {
            const bool jar_mod = uid.starts_with("org.multimc.jarmod.") || component.contains("jarMods");
            throw InstanceImportError(std::string("The instance uses ") + (jar_mod ? "a jar mod" : "a component") +
                                      " this launcher cannot install: " + component_text(component, uid));
        }
        // The same loader listed twice is refused too, because the test asks only whether one was
        // already found.
        if (found.loader)
            throw InstanceImportError("The instance names two mod loaders: " + *found.loader + " and " + loader->second);
        found.loader = loader->second;
        found.loader_version = component_version(component);
        if (found.loader_version.empty())
            throw InstanceImportError("The instance names no version of " + component_text(component, uid));
    }
    if (found.game_version.empty()) throw InstanceImportError("The instance names no game version (net.minecraft)");
    return found;
}

std::map<std::string, std::string> parse_instance_cfg(std::string_view text) {
    std::map<std::string, std::string> settings;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '[' || line.front() == '#' || line.front() == ';') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only the first '=' divides the line, so JvmArgs=-Da=b keeps the value -Da=b. A key that
        // comes again, even under another section, replaces the earlier value.
        settings[trim(std::string_view(line).substr(0, equals))] = unquote(trim(std::string_view(line).substr(equals + 1)));
    }
    return settings;
}

std::vector<std::string> split_arguments(std::string_view line) {
    std::vector<std::string> arguments;
    std::string current;
    // `any` records that an argument has begun even if it has no characters, so "" yields an empty
    // argument while a run of spaces yields none. Quotes may open mid-word: -Da="b c" becomes the
    // single argument -Da=b c.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t' || c == '\r' || c == '\n') && !quoted) {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) arguments.push_back(current);
    return arguments;
}

std::vector<std::string> instance_jvm_arguments(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> arguments;
    if (is_true(settings, "OverrideMemory")) {
        // A missing limit reads as empty text, which mebibytes rejects, so either limit can be
        // absent without affecting the other.
        auto value = [&settings](const char* key) { return settings.count(key) ? settings.at(key) : std::string(); };
        if (auto min = mebibytes(value("MinMemAlloc"))) arguments.push_back("-Xms" + *min);
        if (auto max = mebibytes(value("MaxMemAlloc"))) arguments.push_back("-Xmx" + *max);
    }
    if (is_true(settings, "OverrideJavaArgs") && settings.count("JvmArgs"))
        for (auto& argument : split_arguments(settings.at("JvmArgs"))) arguments.push_back(argument);
    return arguments;
}

}  // namespace quelt
