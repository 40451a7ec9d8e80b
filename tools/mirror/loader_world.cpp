#include "loader_world.h"

#include <stdexcept>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "gamelib/maven.h"
#include "zip_builder.h"

namespace quelt::mirror {

namespace {

namespace stdfs = std::filesystem;

// A fixed stamp keeps the generated profiles independent of the clock.
const char* TIME = "2024-05-20T12:00:00+0000";
// Fabric, Quilt and NeoForge's older artifact use this game version too. The version lists and
// promotions below repeat it as plain text, so a change here has to be made there as well.
const char* FORGE_GAME = "1.20.1";
const char* NEOFORGE_GAME = "1.20.4";
const char* LEGACY_GAME = "1.12.2";

std::string sha1_hex(const std::string& data) { return crypto::to_hex(crypto::sha1(data)); }

// Reads a jar made by the build. `what` only serves the error text, as in "The fake loader jar is
// missing: " followed by the path.
std::string built_jar(const char* path, const char* what) {
    auto bytes = fs::read_file(path);
    if (!bytes) throw std::runtime_error(std::string("The ") + what + " jar is missing: " + path);
    return *bytes;
}

// Filled by position in fake_jars(), so the order of the members matters: they all have the same
// type and a swap would still compile.
struct Jars {
    std::string loader, processor, processor_lib;
};

// The build defines the three paths. Without them the program still compiles, and the failure
// comes only when a loader world is asked for.
Jars fake_jars() {
#if defined(QUELT_FAKELOADER_JAR) && defined(QUELT_FAKEPROCESSOR_JAR) && defined(QUELT_FAKEPROCESSOR_LIB_JAR)
    return {built_jar(QUELT_FAKELOADER_JAR, "fake loader"), built_jar(QUELT_FAKEPROCESSOR_JAR, "fake processor"),
            built_jar(QUELT_FAKEPROCESSOR_LIB_JAR, "fake processor library")};
#else
    throw std::runtime_error("The fake loader and processor jars were not built (no JDK)");
#endif
}

// The marker is the entry's name, while the entry's text is the same in each jar. Libraries that
// should differ in content and checksum therefore need different markers.
std::string plain_jar(const std::string& marker) {
    return make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"}, {marker, "loader world library\n"}});
}

// Ties a folder to the URL it is served under: a file's path relative to folder_ is also its path
// relative to base_. It keeps no list of what was published, so publishing the same coordinates
// again replaces the file.
class Repository {
public:
    // `base_url` must come without a trailing slash, because publish() adds its own.
    Repository(stdfs::path folder, std::string base_url) : folder_(std::move(folder)), base_(std::move(base_url)) {}

    std::string url() const { return base_; }
    // The parse result is dereferenced unchecked, so the coordinates must be valid, such as
    // "group:artifact:version" with an optional classifier.
    std::string path_of(const std::string& coordinates) const { return gamelib::MavenName::parse(coordinates)->path(); }
    std::string file_name(const std::string& coordinates) const { return stdfs::path(path_of(coordinates)).filename(); }

    // Publishes an artifact and describes it as a "downloads.artifact" record.
    json publish(const std::string& coordinates, const std::string& data) const {
        std::string path = path_of(coordinates);
        fs::write_file_atomic(folder_ / path, data);
        // Checksum and size come from the same bytes that were just written, so a record cannot
        // disagree with its file.
        json artifact = json::object();
        artifact["path"] = path;
        artifact["url"] = base_ + "/" + path;
        artifact["sha1"] = sha1_hex(data);
        artifact["size"] = data.size();
        return artifact;
    }
    // For files that are not artifacts, such as maven-metadata.xml: the caller gives the path
    // itself and gets no record back.
    void put(const std::string& relative, const std::string& data) const { fs::write_file_atomic(folder_ / relative, data); }

private:
    stdfs::path folder_;
    std::string base_;
};

// Each answer is a body.json inside a folder named after the request path. This is needed because
// one path can be both an answer and the parent of others: "versions/loader/1.20.1" is a list, and
// "versions/loader/1.20.1/0.15.11/profile/json" lies below it.
void put_meta(const stdfs::path& folder, const std::string& service, const std::string& path, const json& body) {
    fs::write_file_atomic(folder / "meta" / service / path / "body.json", body.dump(2));
}

// ---- Fabric and Quilt ------------------------------------------------------------------------

struct MetaFlavour {
    // `id` names both the folder below meta/ and the route in serve_loader_meta(). `launch_prefix`
    // ends in a dash, since the version is appended directly, and `api` is the first path segment,
    // "v2" or "v3".
    std::string id, launch_prefix, api, loader_group, main_class;
};

// Fills what follows from the names alone; the caller adds library_files, which depend on the
// repositories. For Fabric 0.15.11 the launch id becomes "fabric-loader-0.15.11-1.20.1".
LoaderRelease meta_release(const MetaFlavour& flavour, const std::string& version, const std::string& game) {
    LoaderRelease release;
    release.game_version = game;
    release.loader_version = version;
    release.launch_id = flavour.launch_prefix + version + "-" + game;
    release.main_class = flavour.main_class;
    return release;
}

// Loader versions newest first; the first one is not stable. Returns the releases by version.
std::map<std::string, LoaderRelease> build_meta_service(const stdfs::path& folder, const MetaFlavour& flavour,
                                                        const Repository& loader_maven, const Repository& fabric_maven,
                                                        const std::vector<std::string>& versions, const Jars& jars) {
    // Loader entries and profiles exist for this one game version, although the games list below
    // names others.
    const std::string game = FORGE_GAME;
    json games = json::array();
    // The first element spells out std::pair because the element type is deduced from it; the
    // plain braces after it convert to that type.
    for (auto [version, stable] : {std::pair{"24w14a", false}, {"1.20.4", true}, {"1.20.1", true}, {"1.12.2", true}})
        games.push_back({{"version", version}, {"stable", stable}});
    put_meta(folder, flavour.id, flavour.api + "/versions/game", games);

    // These two libraries go to Fabric's maven for both flavours, so the Quilt run writes the same
    // paths a second time.
    const std::string intermediary = "net.fabricmc:intermediary:" + game;
    fabric_maven.publish(intermediary, plain_jar("intermediary/" + game + ".tiny"));
    const std::string mixin = "net.fabricmc:sponge-mixin:0.13.3+mixin.0.8.5";
    json mixin_record = fabric_maven.publish(mixin, plain_jar("mixin/marker.txt"));

    json entries = json::array();
    std::map<std::string, LoaderRelease> releases;
    for (size_t i = 0; i < versions.size(); ++i) {
        const std::string& version = versions[i];
        const std::string loader = flavour.loader_group + ":" + version;
        loader_maven.publish(loader, jars.loader);
        // The build number falls with the list order: 100, 99, 98 for three versions. The
        // subtraction is unsigned, so more than 101 versions would wrap around to a huge number.
        json loader_entry = {{"separator", "."}, {"build", 100 - i}, {"maven", loader}, {"version", version}};
        // With i == 0 the flag is false, which makes the second Fabric version the newest stable
        // one. For Quilt only the version text, such as "0.27.0-beta.1", tells a client to pass
        // over the first entry.
        if (flavour.id == "fabric") loader_entry["stable"] = i != 0;  // Quilt's list carries no flag
        json entry = json::object();
        entry["loader"] = loader_entry;
        entry["intermediary"] = {{"maven", intermediary}, {"version", game}, {"stable", true}};
        entry["launcherMeta"] = {{"version", 2},
                                 {"libraries", {{"client", json::array()}, {"common", json::array()}, {"server", json::array()}}},
                                 {"mainClass", {{"client", flavour.main_class}, {"server", flavour.main_class}}}};
        entries.push_back(entry);

        // The profile as the service answers it: libraries by name and repository, some with checksums.
        json libraries = json::array();
        // Only this library carries a checksum and size; the next two give a client nothing but
        // name and repository. url() has no trailing slash, so each repository address gets one
        // here.
        libraries.push_back({{"name", mixin}, {"url", fabric_maven.url() + "/"}, {"sha1", mixin_record["sha1"]},
                             {"size", mixin_record["size"]}});
        libraries.push_back({{"name", intermediary}, {"url", fabric_maven.url() + "/"}});
        libraries.push_back({{"name", loader}, {"url", loader_maven.url() + "/"}});
        json profile = json::object();
        // Must stay equal to the launch_id that meta_release() builds, as that is the name
        // expected after an install.
        profile["id"] = flavour.launch_prefix + version + "-" + game;
        profile["inheritsFrom"] = game;
        profile["releaseTime"] = TIME;
        profile["time"] = TIME;
        profile["type"] = "release";
        profile["mainClass"] = flavour.main_class;
        // The spaces inside this JVM argument belong to it. A launcher that splits or trims
        // arguments would change its value.
        profile["arguments"] = {{"game", json::array()}, {"jvm", json::array({"-DFabricMcEmu= net.minecraft.client.main.Main "})}};
        profile["libraries"] = libraries;
        put_meta(folder, flavour.id, flavour.api + "/versions/loader/" + game + "/" + version + "/profile/json", profile);

        LoaderRelease release = meta_release(flavour, version, game);
        // The loader comes from its own maven and the other two from Fabric's, which matters for
        // Quilt, where these are different repositories.
        release.library_files = {loader_maven.file_name(loader), fabric_maven.file_name(intermediary),
                                 fabric_maven.file_name(mixin)};
        releases[version] = release;
    }
    // Written after the loop, so the list holds all versions in the order given, newest first.
    put_meta(folder, flavour.id, flavour.api + "/versions/loader/" + game, entries);
    return releases;
}

// ---- Forge and NeoForge -----------------------------------------------------------------------

struct InstallerPlan {
    // Plans are initialized by position in build_loader_world(), so new members belong at the end,
    // with a default.
    std::string group_artifact;   // "net.minecraftforge:forge"
    std::string artifact_version; // "1.20.1-47.2.0" or "20.4.170-beta"
    std::string game;
    // Goes into the install profile's "version" and the version JSON's "id", and is the launch id
    // the finished release expects.
    std::string launch_id;
    std::string main_class;
    // Adds "--fail" to the client processor's arguments; the rest of the installer stays the same.
    bool processor_fails = false;
    // Changes only the checksum the install profile declares for the processor's output, so the
    // processor itself still runs normally.
    bool wrong_output_sha = false;
};

// An installer of the processor era: profile, version JSON, the patch data and one shipped
// library; the processor itself is downloaded from the maven as a real installer's would be.
LoaderRelease build_processor_installer(const Repository& maven, const InstallerPlan& plan, const Jars& jars) {
    // The group alone, "net.minecraftforge" or "net.neoforged". Plans of one group share the
    // processor's coordinates, and each build publishes the same jar there again.
    const std::string tools = plan.group_artifact.substr(0, plan.group_artifact.find(':'));
    const std::string processor = tools + ":binarypatcher:1.1.1";
    const std::string processor_lib = tools + ":binarypatcher-lib:1.1.1";
    const std::string client = plan.group_artifact + ":" + plan.artifact_version + ":client";
    const std::string universal = plan.group_artifact + ":" + plan.artifact_version + ":universal";
    // The patch is the loader's jar itself, so the processor's output is what the launch runs.
    const std::string patch = jars.loader;

    json processor_record = maven.publish(processor, jars.processor);
    // Written by hand instead of by publish(), because this library is not put into the
    // repository. It travels inside the installer below "maven/", and that entry uses the same
    // path and bytes as this record.
    json lib_record = {{"path", maven.path_of(processor_lib)}, {"url", ""}, {"sha1", sha1_hex(jars.processor_lib)},
                       {"size", jars.processor_lib.size()}};
    // The version in the marker gives each release's universal jar its own content and checksum.
    json universal_record = maven.publish(universal, plain_jar("loader/universal-" + plan.artifact_version + ".txt"));

    json profile = json::object();
    profile["_comment_"] = json::array({"Built by the local mirror for tests"});
    profile["spec"] = 1;  // the install profile format's own version field
    profile["profile"] = plan.group_artifact.substr(plan.group_artifact.find(':') + 1);
    profile["version"] = plan.launch_id;
    profile["icon"] = "data:image/png;base64,";
    profile["json"] = "/version.json";
    profile["path"] = nullptr;
    profile["logo"] = "/big_logo.png";
    profile["minecraft"] = plan.game;
    profile["welcome"] = "Welcome to the simple installer.";
    profile["mirrorList"] = "https://example.invalid/mirrors";
    profile["hideExtract"] = true;
    // Forty zeros have the length of a SHA-1 in hex but do not match the output, so an install
    // gets through the processor and then fails the comparison.
    std::string expected = plan.wrong_output_sha ? std::string(40, '0') : sha1_hex(patch);
    // Values follow the install profile's notation: a leading slash names a file inside the
    // installer, square brackets name an artifact in the libraries folder, and single quotes hold
    // literal text. Each key has a value per side, and "{PATCHED}" in the arguments is replaced
    // with the one for the side being installed.
    profile["data"] = {
        {"BINPATCH", {{"client", "/data/client.lzma"}, {"server", "/data/server.lzma"}}},
        {"PATCHED", {{"client", "[" + client + "]"}, {"server", "[" + plan.group_artifact + ":" + plan.artifact_version + ":server]"}}},
        {"PATCHED_SHA", {{"client", "'" + expected + "'"}, {"server", "'" + std::string(40, 'f') + "'"}}},
        {"MCP_VERSION", {{"client", "'20230612.114412'"}, {"server", "'20230612.114412'"}}}};
    // SIDE and MINECRAFT_JAR are not in the data table above; the program that runs the installer
    // supplies them.
    json args = json::array({"--side", "{SIDE}", "--input", "{MINECRAFT_JAR}", "--patch", "{BINPATCH}", "--output", "{PATCHED}"});
    if (plan.processor_fails) args.push_back("--fail");
    // The first processor is for servers only and its jar is published nowhere here, so a client
    // install succeeds only if it honours "sides". The second names no sides and therefore applies
    // to both.
    profile["processors"] = json::array(
        {{{"sides", json::array({"server"})}, {"jar", tools + ":server-only-tool:1.0"}, {"args", json::array({"--bad"})}},
         {{"jar", processor}, {"classpath", json::array({processor_lib})}, {"args", args},
          {"outputs", {{"{PATCHED}", "{PATCHED_SHA}"}}}}});
    // These libraries serve the processors during the install. What the game needs at launch is
    // listed separately in the version JSON.
    profile["libraries"] = json::array({{{"name", processor}, {"downloads", {{"artifact", processor_record}}}},
                                        {{"name", processor_lib}, {"downloads", {{"artifact", lib_record}}}}});

    json version = json::object();
    version["id"] = plan.launch_id;
    version["time"] = TIME;
    version["releaseTime"] = TIME;
    version["type"] = "release";
    version["mainClass"] = plan.main_class;
    version["inheritsFrom"] = plan.game;
    version["logging"] = json::object();
    // The "${library_directory}" placeholder stays in the text for the launcher to fill in.
    version["arguments"] = {{"game", json::array({"--launchTarget", "forgeclient", "--fml.mcVersion", plan.game})},
                            {"jvm", json::array({"-DlibraryDirectory=${library_directory}"})}};
    // Describes a file that no repository holds: the processor creates it during the install. The
    // checksum is the patch's real one even when wrong_output_sha is set, so only the install
    // profile disagrees with the output.
    json client_record = {{"path", maven.path_of(client)}, {"url", ""}, {"sha1", sha1_hex(patch)}, {"size", patch.size()}};
    version["libraries"] = json::array({{{"name", universal}, {"downloads", {{"artifact", universal_record}}}},
                                        {{"name", client}, {"downloads", {{"artifact", client_record}}}}});

    // Entry names must match the paths in the profile, without the leading slash. client.lzma
    // holds the loader jar's plain bytes in spite of its ending.
    std::string installer = make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
                                      {"install_profile.json", profile.dump(4)},
                                      {"version.json", version.dump(4)},
                                      {"big_logo.png", "not really a picture"},
                                      {"data/client.lzma", patch},
                                      {"data/server.lzma", "server patch"},
                                      {"maven/" + maven.path_of(processor_lib), jars.processor_lib}});
    maven.publish(plan.group_artifact + ":" + plan.artifact_version + ":installer", installer);

    // loader_version is left empty here, and callers set it, because the artifact version may
    // carry the game version in front.
    LoaderRelease release;
    release.game_version = plan.game;
    release.launch_id = plan.launch_id;
    release.main_class = plan.main_class;
    release.library_files = {maven.file_name(client), maven.file_name(universal)};
    return release;
}

// An installer of the older format: "install" and "versionInfo", the universal jar inside.
LoaderRelease build_legacy_installer(const Repository& maven, const Repository& mojang, const std::string& forge,
                                     const Jars& jars) {
    // For "14.23.5.2859" this is "1.12.2-14.23.5.2859", the version as the maven writes it.
    const std::string full = std::string(LEGACY_GAME) + "-" + forge;
    const std::string forge_name = "net.minecraftforge:forge:" + full;
    const std::string universal_member = "forge-" + full + "-universal.jar";
    const std::string launchwrapper = "net.minecraft:launchwrapper:1.12";
    const std::string asm_all = "org.ow2.asm:asm-all:5.2";
    mojang.publish(launchwrapper, plain_jar("launchwrapper/marker.txt"));
    std::string asm_jar = plain_jar("asm/marker.txt");
    maven.publish(asm_all, asm_jar);

    // "filePath" names the zip entry to take out and "path" the library it becomes, so "filePath"
    // has to equal the entry name used in make_zip() below.
    json install = {{"profileName", "forge"}, {"target", std::string(LEGACY_GAME) + "-forge" + full},
                    {"path", forge_name}, {"version", "forge " + full}, {"filePath", universal_member},
                    {"welcome", "Welcome to the simple Forge installer."}, {"minecraft", LEGACY_GAME},
                    {"mirrorList", "https://example.invalid/mirrors"}, {"logo", "/big_logo.png"}, {"modList", "none"}};
    json version = json::object();
    // `full` already starts with the game version, so the id repeats it:
    // "1.12.2-forge1.12.2-14.23.5.2859".
    version["id"] = std::string(LEGACY_GAME) + "-forge" + full;
    version["time"] = TIME;
    // This time lies before the Unix epoch, so a reader that converts it to seconds gets a
    // negative number.
    version["releaseTime"] = "1960-01-01T00:00:00-0700";
    version["type"] = "release";
    // The older format keeps the game's arguments in one string instead of a list, with the
    // placeholders left for the launcher.
    version["minecraftArguments"] =
        "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} --assetsDir ${assets_root} "
        "--assetIndex ${assets_index_name} --uuid ${auth_uuid} --accessToken ${auth_access_token} --userType ${user_type} "
        "--tweakClass net.minecraftforge.fml.common.launcher.FMLTweaker --versionType Forge";
    version["mainClass"] = "quelt.fakeloader.LegacyForgeLaunch";
    version["inheritsFrom"] = LEGACY_GAME;
    version["jar"] = LEGACY_GAME;
    version["logging"] = json::object();
    // The entries show three shapes a client has to handle: a repository address alone, no address
    // at all, and an address with a list of checksums. The one without an address is published in
    // the `mojang` repository.
    version["libraries"] = json::array(
        {{{"name", forge_name}, {"url", maven.url() + "/"}},
         {{"name", launchwrapper}, {"serverreq", true}},
         {{"name", asm_all}, {"url", maven.url() + "/"}, {"checksums", json::array({sha1_hex(asm_jar)})},
          {"serverreq", true}, {"clientreq", true}}});
    json profile = {{"install", install}, {"versionInfo", version}, {"optionals", json::array()}};
    std::string installer = make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
                                      {"install_profile.json", profile.dump(2)},
                                      {"big_logo.png", "not really a picture"},
                                      {universal_member, jars.loader}});
    // Only the installer is published. The universal jar has no file of its own in the maven, so a
    // client has to take it from the zip.
    maven.publish(forge_name + ":installer", installer);

    LoaderRelease release;
    release.game_version = LEGACY_GAME;
    release.loader_version = forge;
    release.launch_id = std::string(LEGACY_GAME) + "-forge-" + forge;
    release.main_class = "quelt.fakeloader.LegacyForgeLaunch";
    // The Forge jar is expected under its library name, without the "-universal" ending it has
    // inside the installer.
    release.library_files = {maven.file_name(forge_name), mojang.file_name(launchwrapper), maven.file_name(asm_all)};
    return release;
}

// `versions` must not be empty, as its last element becomes both "latest" and "release". That
// element need not be the version a client should pick: Forge's list ends in a 1.7.10 prerelease.
// Names are inserted unescaped, so they must not contain XML markup characters.
std::string maven_metadata(const std::string& group, const std::string& artifact, const std::vector<std::string>& versions) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>\n  <groupId>" + group +
                      "</groupId>\n  <artifactId>" + artifact + "</artifactId>\n  <versioning>\n    <latest>" +
                      versions.back() + "</latest>\n    <release>" + versions.back() + "</release>\n    <versions>\n";
    for (const auto& version : versions) xml += "      <version>" + version + "</version>\n";
    return xml + "    </versions>\n    <lastUpdated>20240520120000</lastUpdated>\n  </versioning>\n</metadata>\n";
}

}  // namespace

LoaderWorld build_loader_world(const stdfs::path& folder, const std::string& base_url) {
    // Comes before any writing, so missing jars leave the folder untouched.
    Jars jars = fake_jars();
    std::string base = base_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    Repository fabric_maven(folder / "fabric-maven", base + "/fabric-maven");
    Repository quilt_maven(folder / "quilt-maven", base + "/quilt-maven");
    Repository forge_maven(folder / "forge-maven", base + "/forge-maven");
    Repository neoforge_maven(folder / "neoforge-maven", base + "/neoforge-maven");
    Repository mojang(folder / "libraries", base + "/libraries");
    LoaderWorld world;

    auto fabric = build_meta_service(folder, {"fabric", "fabric-loader-", "v2", "net.fabricmc:fabric-loader", "quelt.fakeloader.FabricKnot"},
                                     fabric_maven, fabric_maven, {"0.16.0", "0.15.11", "0.15.10"}, jars);
    // The key must be one of the versions passed above: operator[] would quietly add an empty
    // release for any other. The first version is skipped because it is marked unstable.
    world.latest["fabric"] = fabric["0.15.11"];
    world.fabric_pinned = fabric["0.15.10"];
    auto quilt = build_meta_service(folder, {"quilt", "quilt-loader-", "v3", "org.quiltmc:quilt-loader", "quelt.fakeloader.QuiltKnot"},
                                    quilt_maven, fabric_maven, {"0.27.0-beta.1", "0.26.0", "0.25.1"}, jars);
    world.latest["quilt"] = quilt["0.26.0"];
    world.quilt_pinned = quilt["0.25.1"];

    // Turns "47.2.0" into artifact version "1.20.1-47.2.0" and launch id "1.20.1-forge-47.2.0",
    // publishes the installer and adds the bare loader version to the result.
    auto forge_release = [&](const std::string& version, bool fails, bool wrong_sha) {
        InstallerPlan plan{"net.minecraftforge:forge", std::string(FORGE_GAME) + "-" + version, FORGE_GAME,
                           std::string(FORGE_GAME) + "-forge-" + version, "quelt.fakeloader.ForgeBootstrap", fails, wrong_sha};
        LoaderRelease release = build_processor_installer(forge_maven, plan, jars);
        release.loader_version = version;
        return release;
    };
    // The default is the build promoted as recommended below, not the higher 47.2.17 promoted as
    // latest, so this line and the promotions must change together.
    world.latest["forge"] = forge_release("47.2.0", false, false);
    world.forge_pinned = forge_release("47.2.17", false, false);
    world.forge_failing_processor = "47.1.99";
    // The returned release is dropped, since this install is meant to fail; tests need only the
    // version.
    forge_release(world.forge_failing_processor, true, false);
    world.forge_wrong_output = "47.1.98";
    forge_release(world.forge_wrong_output, false, true);
    world.legacy_forge = build_legacy_installer(forge_maven, mojang, "14.23.5.2859", jars);
    // The list is kept by hand and must name each Forge version published above. The 1.20.2 and
    // 1.7.10 entries have no installer behind them and only add other version forms to parse.
    forge_maven.put("net/minecraftforge/forge/maven-metadata.xml",
                    maven_metadata("net.minecraftforge", "forge",
                                   {"1.12.2-14.23.5.2859", "1.20.1-47.1.98", "1.20.1-47.1.99", "1.20.1-47.2.0",
                                    "1.20.1-47.2.17", "1.20.2-48.0.1-pre", "1.7.10_pre4-10.12.2.1149-prerelease"}));
    // Keys join game version and channel, while the values are bare Forge versions. A client has
    // to put the game version in front to get the maven version, as in "1.20.1-47.2.0".
    json promotions = {{"homepage", "https://example.invalid/"},
                       {"promos", {{"1.12.2-recommended", "14.23.5.2859"}, {"1.12.2-latest", "14.23.5.2859"},
                                   {"1.20.1-recommended", "47.2.0"}, {"1.20.1-latest", "47.2.17"}}}};
    Repository forge_files(folder / "forge-files", base + "/forge-files");
    forge_files.put("net/minecraftforge/forge/promotions_slim.json", promotions.dump(2));

    const std::string neoforge = "20.4.170-beta";
    // Here the artifact version has no game version in front. The two failure flags are left at
    // their default, false.
    InstallerPlan neo{"net.neoforged:neoforge", neoforge, NEOFORGE_GAME, "neoforge-" + neoforge,
                      "quelt.fakeloader.NeoForgeBootstrap"};
    world.latest["neoforge"] = build_processor_installer(neoforge_maven, neo, jars);
    world.latest["neoforge"].loader_version = neoforge;
    world.neoforge_without_installer = "20.4.160-beta";
    neoforge_maven.put("net/neoforged/neoforge/maven-metadata.xml",
                       maven_metadata("net.neoforged", "neoforge", {"20.2.3-beta", "20.4.160-beta", neoforge, "21.0.3", "21.1.77"}));

    // Named as the installer names it, like Forge's; one early build carries no game version.
    const std::string legacy_neo = "47.1.106";
    // Shares the "net.neoforged" group, and so the processor, with the plan above, but uses
    // Forge's naming: the launch id is "1.20.1-forge-47.1.106".
    InstallerPlan neo_legacy{"net.neoforged:forge", std::string(FORGE_GAME) + "-" + legacy_neo, FORGE_GAME,
                             std::string(FORGE_GAME) + "-forge-" + legacy_neo, "quelt.fakeloader.NeoForgeBootstrap"};
    world.neoforge_on_forge_artifact = build_processor_installer(neoforge_maven, neo_legacy, jars);
    world.neoforge_on_forge_artifact.loader_version = legacy_neo;
    neoforge_maven.put("net/neoforged/forge/maven-metadata.xml",
                       maven_metadata("net.neoforged", "forge", {"1.20.1-47.1.3", "47.1.82", "1.20.1-" + legacy_neo}));

    // The maven addresses come from the repositories themselves. The two meta addresses have no
    // Repository and must match the route in serve_loader_meta().
    world.endpoint_overrides = {{"fabric_meta", base + "/fabric-meta"}, {"fabric_maven", fabric_maven.url()},
                                {"quilt_meta", base + "/quilt-meta"},   {"quilt_maven", quilt_maven.url()},
                                {"forge_maven", forge_maven.url()},     {"forge_files", forge_files.url()},
                                {"neoforge_maven", neoforge_maven.url()}};
    return world;
}

void serve_loader_meta(LoopbackServer& server, const stdfs::path& folder) {
    // The first group must equal a MetaFlavour id and the second is the path given to put_meta():
    // "/fabric-meta/v2/versions/game" reads meta/fabric/v2/versions/game/body.json. The handler
    // outlives this call, so it keeps its own copy of `folder`.
    server.get("/(fabric|quilt)-meta/(.+)", [folder](const httplib::Request& request, httplib::Response& response) {
        auto answer = fs::confined_path(folder / "meta" / request.matches[1].str(), request.matches[2].str());
        // `answer` is dereferenced only when it is set; a path that confined_path() does not
        // accept and a file that cannot be read both end in the 404 below.
        auto body = answer ? fs::read_file(*answer / "body.json") : std::nullopt;
        if (!body) {
            response.status = 404;
            response.set_content("{\"error\": \"not found\"}", "application/json");
            return;
        }
        response.set_content(*body, "application/json");
    });
}

}  // namespace quelt::mirror
