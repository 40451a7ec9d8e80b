/*
 * Builds one game version on disk from the leaves up, so each JSON document can quote the hash,
 * size and URL of files already written. WorldWriter stores the bytes and returns those facts as a
 * download record, which the helpers place in the runtime list and the library entries. The last
 * function then joins asset index, libraries, client jar and log configuration into the version
 * JSON and lists that in the manifest. The endpoint overrides it returns must name the same
 * folders the helpers write to.
 */
#include "game_world.h"

#include <stdexcept>
#include <vector>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "gamelib/java_discovery.h"
#include "gamelib/maven.h"
#include "gamelib/platform.h"
#include "zip_builder.h"

namespace quelt::mirror {

namespace {

namespace stdfs = std::filesystem;

// Used both as the key in the runtime list and as the version's javaVersion component; the two
// must agree or a launcher finds no runtime for the version.
const char* RUNTIME_COMPONENT = "java-runtime-gamma";
const char* MAIN_CLASS = "quelt.fakegame.FakeGame";
// Fixed rather than the current time, so building the same world again gives the same version JSON
// bytes and therefore the same hash and URL.
const char* RELEASE_TIME = "2023-06-12T13:25:51+00:00";

// The arguments of a current version, so launches exercise rules and features as the real ones do.
const char* ARGUMENTS = R"({
  "game": ["--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
    "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
    "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
    "--userType", "${user_type}", "--versionType", "${version_type}",
    {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
    {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
     "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]},
    {"rules": [{"action": "allow", "features": {"is_quick_play_multiplayer": true}}],
     "value": ["--quickPlayMultiplayer", "${quickPlayMultiplayer}"]}],
  "jvm": [{"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
    {"rules": [{"action": "allow", "os": {"name": "windows"}}],
     "value": "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"},
    {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
    "-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
    "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
    "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
    "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"]
})";

const char* LOG_CONFIG = R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration status="WARN"><Appenders><Console name="SysOut" target="SYSTEM_OUT"/></Appenders>
<Loggers><Root level="info"><AppenderRef ref="SysOut"/></Root></Loggers></Configuration>
)";

class WorldWriter {
public:
    WorldWriter(stdfs::path folder, std::string base_url) : folder_(std::move(folder)), base_(std::move(base_url)) {
        while (!base_.empty() && base_.back() == '/') base_.pop_back();
    }

    // Writes `data` at `relative` and describes it as a download record.
    json put(const std::string& relative, const std::string& data) {
        fs::write_file_atomic(folder_ / relative, data);
        json record = json::object();
        // Hash and size come from the bytes just written. Putting different data at the same path
        // later would leave this record describing content that is gone, so only documents with a
        // fixed address should be written over.
        record["sha1"] = crypto::to_hex(crypto::sha1(data));
        record["size"] = data.size();
        record["url"] = url(relative);
        return record;
    }
    // Content-addressed, as the real metadata and object servers lay files out.
    json put_object(const std::string& kind, const std::string& name, const std::string& data) {
        // The hash in the path keeps equal file names apart, and putting the same content twice
        // only rewrites the same file. An asset index lands at "v1/packages/<sha1>/5.json", for
        // example.
        return put("v1/" + kind + "/" + crypto::to_hex(crypto::sha1(data)) + "/" + name, data);
    }
    // Expects a relative path without a leading slash and joins it as it is, with no URL escaping.
    std::string url(const std::string& relative) const { return base_ + "/" + relative; }
    const std::string& base() const { return base_; }

private:
    stdfs::path folder_;
    std::string base_;
};

// The text inside is the same for every jar, so the marker's name is what makes the bytes, and
// with them the hash, differ between libraries.
std::string jar_of(const std::string& marker) {
    return make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"}, {marker, "mirror library\n"}});
}

// Coordinates must be a valid Maven name, as the parse result is dereferenced directly. The "path"
// field leaves out the "libraries/" prefix: that belongs to the mojang_libraries endpoint, and the
// endpoint plus this path gives the same address as "url".
json artifact(WorldWriter& writer, const std::string& coordinates, const std::string& data) {
    auto path = gamelib::MavenName::parse(coordinates)->path();
    json record = writer.put("libraries/" + path, data);
    json ordered = json::object();
    ordered["path"] = path;
    ordered["sha1"] = record["sha1"];
    ordered["size"] = record["size"];
    ordered["url"] = record["url"];
    return ordered;
}

// A rule list with only an allow for one system excludes the library everywhere else, since a
// library with rules is refused unless one of them allows it.
json os_rule(const std::string& os) {
    return json::array({{{"action", "allow"}, {"os", {{"name", os}}}}});
}

// Returns plain_count + 10 entries: eight for the two lwjgl modules, one for the macOS-only bridge
// and one old-style native library. The default of 36 therefore gives 46, counted before any rule
// is applied.
json build_libraries(WorldWriter& writer, size_t plain_count) {
    json libraries = json::array();
    auto plain = [&](const std::string& name, const json& rules = json()) {
        json entry = json::object();
        entry["downloads"] = {{"artifact", artifact(writer, name, jar_of("quelt/mirror/" + name + ".txt"))}};
        entry["name"] = name;
        // A default-constructed json is null, so a library without rules gets no "rules" key at
        // all and applies to every platform.
        if (!rules.is_null()) entry["rules"] = rules;
        libraries.push_back(entry);
    };
    // The index goes into both the artifact name and the version, so no two libraries share a
    // path: 7 gives "library-07:1.7.0".
    for (size_t i = 0; i < plain_count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "org.quelt.mirror:library-%02zu:1.%zu.0", i, i);
        plain(name);
    }
    // Modern native artifacts: one jar per platform, picked by an os rule, kept on the classpath.
    for (const std::string module : {"lwjgl", "lwjgl-glfw"}) {
        plain("org.lwjgl:" + module + ":3.3.1");
        plain("org.lwjgl:" + module + ":3.3.1:natives-linux", os_rule("linux"));
        plain("org.lwjgl:" + module + ":3.3.1:natives-macos", os_rule("osx"));
        plain("org.lwjgl:" + module + ":3.3.1:natives-windows", os_rule("windows"));
    }
    plain("ca.weblite:java-objc-bridge:1.1", os_rule("osx"));

    // An old-style native library: classifier archives unpacked into the natives folder.
    const std::string legacy = "org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209";
    json classifiers = json::object();
    for (const std::string os : {"linux", "osx", "windows"}) {
        // The file inside each archive carries the name its system uses for a native library, so
        // an unpacked natives folder looks right for that platform.
        std::string library_file = os == "windows" ? "lwjgl64.dll" : os == "osx" ? "liblwjgl.dylib" : "liblwjgl64.so";
        std::string data = make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
                                     {library_file, "native code for " + os + "\n"}});
        // These keys must match the values of the "natives" map below, which is how a launcher
        // gets from its system name to the archive to unpack.
        classifiers["natives-" + os] = artifact(writer, legacy + ":natives-" + os, data);
    }
    json entry = json::object();
    entry["downloads"] = {{"artifact", artifact(writer, legacy, jar_of("quelt/mirror/lwjgl-platform.txt"))},
                          {"classifiers", classifiers}};
    // Each archive also holds a manifest; the exclusion keeps it out of the natives folder when
    // the archive is unpacked.
    entry["extract"] = {{"exclude", json::array({"META-INF/"})}};
    entry["name"] = legacy;
    entry["natives"] = {{"linux", "natives-linux"}, {"osx", "natives-osx"}, {"windows", "natives-windows"}};
    // The last matching rule wins, so macOS is refused although an osx archive is listed, while
    // Linux and Windows fall back to the plain allow.
    entry["rules"] = json::parse(R"([{"action": "allow"}, {"action": "disallow", "os": {"name": "osx"}}])");
    libraries.push_back(entry);
    return libraries;
}

// Writes every object before returning the index that names it. A count of 0 gives an index with
// an empty "objects" map.
json build_asset_index(WorldWriter& writer, size_t count) {
    json objects = json::object();
    for (size_t i = 0; i < count; ++i) {
        std::string data = "mirror asset " + std::to_string(i) + "\n";
        // Adds 64 to 1023 filler letters so that sizes vary: asset 0 has a 15-byte text line plus
        // 64 letters, 79 bytes in all. The number in the text line keeps the contents distinct
        // where letter and length repeat.
        data.append(64 + (i * 37) % 960, static_cast<char>('a' + i % 26));
        std::string hash = crypto::to_hex(crypto::sha1(data));
        // Objects sit under the first two hex digits of their hash. The index needs only hash and
        // size, because a launcher works out the address from the hash, so the returned record is
        // not used.
        writer.put("resources/" + hash.substr(0, 2) + "/" + hash, data);
        char name[80];
        std::snprintf(name, sizeof name, "minecraft/sounds/mirror/sound-%05zu.ogg", i);
        objects[name] = {{"hash", hash}, {"size", data.size()}};
    }
    return json{{"objects", objects}};
}

// Describes a runtime as a file tree with directories, files and a link, stores that manifest, and
// then lists it for the current platform. No real Java is copied; the tree's bin/java hands over
// to the one at `java`.
json build_runtime(WorldWriter& writer, const stdfs::path& java) {
    auto file = [&](const std::string& name, const std::string& data, bool executable) {
        // Only the last part of the name goes into the address, "java" for "bin/java"; the full
        // path is the key in the file map.
        json raw = writer.put_object("objects", stdfs::path(name).filename().string(), data);
        return json{{"downloads", {{"raw", raw}}}, {"executable", executable}, {"type", "file"}};
    };
    json files = json::object();
    files["bin"] = {{"type", "directory"}};
    // exec replaces the shell, so the process the launcher started becomes Java itself and its
    // exit code and signals pass straight through. "$@" keeps arguments containing spaces whole.
    files["bin/java"] = file("bin/java", "#!/bin/sh\nexec '" + java.string() + "' \"$@\"\n", true);
    files["lib"] = {{"type", "directory"}};
    files["lib/quelt-runtime.txt"] = file("lib/quelt-runtime.txt", "mirror runtime\n", false);
    files["lib/java-link"] = {{"target", "../bin/java"}, {"type", "link"}};
    files["release"] = file("release", "JAVA_VERSION=\"17.0.8\"\n", false);
    json manifest_record = writer.put_object("packages", "manifest.json", json{{"files", files}}.dump());

    json entry = json::object();
    entry["availability"] = {{"group", 1}, {"progress", 100}};
    entry["manifest"] = manifest_record;
    entry["version"] = {{"name", "17.0.8"}, {"released", "2023-07-25T12:00:00+00:00"}};

    json all = json::object();
    // The script points at a Java on this machine, so the runtime is offered under this platform's
    // key alone. The other platforms are still listed, but without the component.
    std::string here = gamelib::current_platform().runtime_key();
    for (const char* key : {"gamecore", "linux", "linux-i386", "mac-os", "mac-os-arm64", "windows-arm64",
                            "windows-x64", "windows-x86"}) {
        all[key] = json::object();
        if (key == here) all[key][RUNTIME_COMPONENT] = json::array({entry});
        all[key]["jre-legacy"] = json::array();
    }
    // A fixed address, unlike the manifest it links to, because this list is where a launcher
    // starts looking.
    writer.put("v1/products/java-runtime/all.json", all.dump(2));
    return all;
}

// A configured path is taken as given, without checking that it exists. Otherwise the loop returns
// on its first pass, so the throw is reached only when no Java home was found.
stdfs::path machine_java(const GameWorldOptions& options) {
    if (!options.java_executable.empty()) return options.java_executable;
    auto platform = gamelib::current_platform();
    for (const auto& home : gamelib::find_java_homes()) return gamelib::java_executable_in(home, platform);
    throw std::runtime_error("No Java found on this machine for the mirror's runtime");
}

// Tries the option first, then the jar path set at compile time, if there is one. Having no path
// at all and having a file that cannot be read end in the same exception.
std::string client_jar_bytes(const GameWorldOptions& options) {
    stdfs::path jar = options.client_jar;
#ifdef QUELT_FAKEGAME_JAR
    if (jar.empty()) jar = QUELT_FAKEGAME_JAR;
#endif
    auto bytes = jar.empty() ? std::nullopt : fs::read_file(jar);
    if (!bytes) throw std::runtime_error("The fake game jar is missing: " + jar.string());
    return *bytes;
}

}  // namespace

GameWorld build_game_world(const stdfs::path& folder, const std::string& base_url, const GameWorldOptions& options) {
    WorldWriter writer(folder, base_url);
    GameWorld world;
    world.version_id = options.version_id;
    world.runtime_component = RUNTIME_COMPONENT;
    world.main_class = MAIN_CLASS;
    world.asset_count = options.asset_count;

    // Finding Java comes before the first write, so a machine without one fails with the folder
    // untouched. A missing client jar shows up later, after the runtime, assets and libraries have
    // been written.
    build_runtime(writer, machine_java(options));
    json index = build_asset_index(writer, options.asset_count);
    json index_record = writer.put_object("packages", "5.json", index.dump());
    json libraries = build_libraries(writer, options.plain_library_count);
    world.library_count = libraries.size();

    json version = json::object();
    version["arguments"] = json::parse(ARGUMENTS);
    version["assetIndex"] = {{"id", "5"}, {"sha1", index_record["sha1"]}, {"size", index_record["size"]},
                             {"totalSize", 0}, {"url", index_record["url"]}};
    version["assets"] = "5";
    version["complianceLevel"] = 1;
    version["downloads"] = {{"client", writer.put_object("objects", "client.jar", client_jar_bytes(options))}};
    version["id"] = options.version_id;
    version["javaVersion"] = {{"component", RUNTIME_COMPONENT}, {"majorVersion", 17}};
    version["libraries"] = libraries;
    // The record is kept in a variable because the logging section needs an "id" beside the hash,
    // size and URL.
    json log_file = writer.put_object("objects", "client-1.12.xml", LOG_CONFIG);
    log_file["id"] = "client-1.12.xml";
    version["logging"] = {{"client", {{"argument", "-Dlog4j.configurationFile=${path}"},
                                      {"file", log_file}, {"type", "log4j2-xml"}}}};
    version["mainClass"] = MAIN_CLASS;
    version["minimumLauncherVersion"] = 21;
    version["releaseTime"] = RELEASE_TIME;
    version["time"] = RELEASE_TIME;
    version["type"] = options.type;
    // The hash is taken from the text dumped here, so every field of the version must be set
    // before this line; a later change would not reach the file.
    json version_record = writer.put_object("packages", options.version_id + ".json", version.dump(2));

    json entry = json::object();
    entry["id"] = options.version_id;
    entry["type"] = options.type;
    entry["url"] = version_record["url"];
    entry["time"] = RELEASE_TIME;
    entry["releaseTime"] = RELEASE_TIME;
    entry["sha1"] = version_record["sha1"];
    entry["complianceLevel"] = 1;
    // This version counts as the latest release and the latest snapshot whatever its type is. The
    // file is replaced on each call, so a caller that builds several versions in one folder must
    // read the entry before building the next.
    json manifest = {{"latest", {{"release", options.version_id}, {"snapshot", options.version_id}}},
                     {"versions", json::array({entry})}};
    writer.put("mc/game/version_manifest_v2.json", manifest.dump(2));

    // The values repeat the path prefixes used above: "libraries" from artifact() and "resources"
    // from build_asset_index(). Changing a folder in one place means changing it in both.
    world.endpoint_overrides = {{"mojang_meta", writer.base()},
                                {"version_manifest", writer.url("mc/game/version_manifest_v2.json")},
                                {"mojang_libraries", writer.url("libraries")},
                                {"mojang_resources", writer.url("resources")},
                                {"java_runtime_list", writer.url("v1/products/java-runtime/all.json")}};
    return world;
}

}  // namespace quelt::mirror
