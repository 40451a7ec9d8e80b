/*
 * Builds a small world of mods and modpacks on disk and answers the Modrinth, CurseForge and pack
 * server requests about it. build_pack_world first writes the mod jars, then lets one builder per
 * service describe them in JSON kept in PackWorld, with addresses and digests taken from the files
 * as written. The routes hold a reference to that world and look things up on each request, so it
 * must outlive the server and must not change while requests are being answered. They cover the
 * APIs, pictures and pack server downloads; jars and .mrpack files are reached through plain
 * addresses below the base address, so the world's folder has to be served as well.
 */
#include "pack_world.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "icon_png.h"
#include "modrinth_answers.h"
#include "zip_builder.h"

namespace quelt::mirror {

namespace {

using Members = ZipMembers;  // name -> content; "x/" is a folder

// Returns 128 lowercase or uppercase hex digits, as to_hex writes them, for the 64 bytes of the
// digest.
std::string sha512_hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha512(), nullptr) != 1)
        throw std::runtime_error("SHA-512 failed");
    return crypto::to_hex(std::string(reinterpret_cast<char*>(digest), length));
}

// Size and digests come from the file read back from disk, so they describe the bytes a client
// will download. The file must already exist.
ServedFile describe(const PackWorld& world, const std::string& url_path) {
    ServedFile served;
    served.url = world.base_url + url_path;
    // The leading "/" has to go: joining a folder with an absolute path would discard the folder.
    // "/mod-files/x.jar" thus becomes mod-files/x.jar below the world's folder.
    served.file = world.folder / url_path.substr(1);
    const std::string data = *fs::read_file(served.file);
    served.sha1 = crypto::to_hex(crypto::sha1(data));
    served.sha512 = sha512_hex(data);
    served.size = data.size();
    return served;
}

}  // namespace

// Writing comes first because describe reads the file again. The same path written twice replaces
// the content, and a ServedFile returned earlier then holds old digests.
ServedFile write_served(const PackWorld& world, const std::string& url_path, const std::string& data) {
    fs::write_file_atomic(world.folder / url_path.substr(1), data);
    return describe(world, url_path);
}

namespace {

// A small but genuine Fabric mod jar.
std::string mod_jar_bytes(const PackWorld& world, const std::string& id, const std::string& name,
                          const std::filesystem::path& scratch) {
    // Unlike fabric_mod_jar, this metadata also requires the world's exact game version.
    json metadata = {{"schemaVersion", 1},
                     {"id", id},
                     {"version", "1.0.0"},
                     {"name", name},
                     {"description", name + " for the launcher's tests"},
                     {"authors", {"Quelt"}},
                     {"environment", "*"},
                     {"depends", {{"fabricloader", ">=" + world.fabric_loader_version}, {"minecraft", world.game_version}}}};
    // The language file is pasted together as text, giving {"mod.quelt_alpha.title": "Quelt
    // Alpha"}, so id and name must contain nothing that JSON would need to escape.
    write_zip(scratch, {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
                        {"fabric.mod.json", metadata.dump(2)},
                        {"assets/" + id + "/lang/en_us.json", R"({"mod.)" + id + R"(.title": ")" + name + R"("})"}});
    // The scratch file is removed once its bytes are in memory, so it does not stay among the
    // served files.
    std::string bytes = *fs::read_file(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

}  // namespace

// The file name is given separately because it can differ from the end of the address: filler mods
// share one jar but each offers it under a name of its own.
json modrinth_file(const ServedFile& served, const std::string& filename, bool primary) {
    return {{"hashes", {{"sha512", served.sha512}, {"sha1", served.sha1}}},
            {"url", served.url},
            {"filename", filename},
            {"primary", primary},
            {"size", served.size},
            {"file_type", nullptr}};
}

// Describes a Fabric project for the world's game version; callers with other loaders, versions or
// download counts overwrite those fields afterwards. The id must not be empty, since the thread id
// is made by replacing its first character: "QCOREMOD" gives "TCOREMOD". The picture's address
// contains the id, from which the icon route draws it.
json modrinth_project(const std::string& id, const std::string& slug, const std::string& title,
                      const std::string& type, const std::string& description, const PackWorld& world,
                      const json& version_ids) {
    return {{"slug", slug},
            {"title", title},
            {"description", description},
            {"categories", {"technology", "fabric"}},
            {"client_side", "required"},
            {"server_side", "optional"},
            {"body", "# " + title + "\n\n" + description},
            {"status", "approved"},
            {"requested_status", "approved"},
            {"additional_categories", json::array()},
            {"issues_url", nullptr},
            {"source_url", nullptr},
            {"wiki_url", nullptr},
            {"discord_url", nullptr},
            {"donation_urls", json::array()},
            {"project_type", type},
            {"downloads", 1234},
            {"icon_url", world.base_url + "/modrinth-cdn/data/" + id + "/icon.png"},
            {"color", 8703084},
            {"thread_id", "T" + id.substr(1)},
            {"monetization_status", "monetized"},
            {"id", id},
            {"team", "QTEAM001"},
            {"body_url", nullptr},
            {"moderator_message", nullptr},
            {"published", "2024-05-01T12:00:00.000000Z"},
            {"updated", "2024-06-01T12:00:00.000000Z"},
            {"approved", "2024-05-01T12:00:00.000000Z"},
            {"queued", nullptr},
            {"followers", 12},
            {"license", {{"id", "MIT"}, {"name", "MIT License"}, {"url", nullptr}}},
            {"versions", version_ids},
            {"game_versions", {world.game_version}},
            {"loaders", {"fabric"}},
            {"gallery", json::array()}};
}

// The number also serves as the name. Dependencies start empty, and loader and game version are
// the world's defaults, so callers change them in the returned value. The project id is only
// recorded here; the caller stores the version in the list of that project.
json modrinth_version(const std::string& id, const std::string& project_id, const std::string& number,
                      const std::string& date, const PackWorld& world, const json& files) {
    return {{"name", number},
            {"version_number", number},
            {"changelog", "Changes in " + number},
            {"dependencies", json::array()},
            {"game_versions", {world.game_version}},
            {"version_type", "release"},
            {"loaders", {"fabric"}},
            {"featured", true},
            {"status", "listed"},
            {"requested_status", "listed"},
            {"id", id},
            {"project_id", project_id},
            {"author_id", "QAUTHOR1"},
            {"date_published", date},
            {"downloads", 42},
            {"changelog_url", nullptr},
            {"files", files}};
}

// A search result has other names for the same data: "id" becomes "project_id", "followers"
// becomes "follows", and "versions" holds game versions here, not version ids. Every field read
// must exist in the project, and its list of game versions must not be empty, because the last one
// becomes "latest_version".
json search_hit(const json& project) {
    return {{"slug", project["slug"]},
            {"title", project["title"]},
            {"description", project["description"]},
            {"categories", project["categories"]},
            {"client_side", project["client_side"]},
            {"server_side", project["server_side"]},
            {"project_type", project["project_type"]},
            {"downloads", project["downloads"]},
            {"icon_url", project["icon_url"]},
            {"color", project["color"]},
            {"thread_id", project["thread_id"]},
            {"monetization_status", project["monetization_status"]},
            {"project_id", project["id"]},
            {"author", "quelt"},
            {"display_categories", project["categories"]},
            {"versions", project["game_versions"]},
            {"follows", project["followers"]},
            {"date_created", project["published"]},
            {"date_modified", project["updated"]},
            {"latest_version", project["game_versions"].back()},
            {"license", "MIT"},
            {"gallery", json::array()},
            {"featured_gallery", nullptr}};
}

namespace {

// Must run before the other builders, which fetch these jars by file name with at() and would
// throw if one were missing.
void build_mod_jars(PackWorld& world) {
    const std::pair<const char*, const char*> mods[] = {{"quelt_alpha", "Quelt Alpha"},
                                                        {"quelt_beta", "Quelt Beta"},
                                                        {"quelt_gamma", "Quelt Gamma"},
                                                        {"quelt_delta", "Quelt Delta"}};
    for (const auto& [id, name] : mods) {
        std::string file_name = std::string(id) + "-1.0.0.jar";
        // Only the file name changes, "quelt_alpha-1.0.0.jar" to "quelt-alpha-1.0.0.jar"; the mod
        // id inside the jar keeps its underscore.
        std::replace(file_name.begin(), file_name.end(), '_', '-');
        const auto bytes = mod_jar_bytes(world, id, name, world.folder / ("scratch-" + file_name));
        world.mod_jars[file_name] = write_served(world, "/mod-files/" + file_name, bytes);
    }
}

// Writes the archive with the index as its first entry, followed by the members in their given
// order. It does not list the version anywhere: that is left to the caller, which needs the
// returned address and digests for it.
ServedFile write_mrpack(const PackWorld& world, const std::string& version_id, const json& index,
                       const Members& members) {
    Members all = {{"modrinth.index.json", index.dump(1, '\t')}};
    all.insert(all.end(), members.begin(), members.end());
    const std::string path = "/modrinth-cdn/data/" + world.modrinth_pack_id + "/versions/" + version_id +
                             "/quelt-test-pack-" + version_id + ".mrpack";
    write_zip(world.folder / path.substr(1), all);
    return describe(world, path);
}

void build_modrinth(PackWorld& world) {
    // Two mods as projects of their own, so the mod browser has something to find.
    const std::pair<const char*, const char*> mod_projects[] = {{"QMODALPH", "quelt-alpha-1.0.0.jar"},
                                                                {"QMODBETA", "quelt-beta-1.0.0.jar"}};
    for (const auto& [id, jar] : mod_projects) {
        // Replaces the three characters after the first: "QMODALPH" gives the version id
        // "QVERALPH".
        const std::string version_id = std::string(id).replace(1, 3, "VER");
        const auto& served = world.mod_jars.at(jar);
        // Cuts the file name before its version, leaving "quelt-alpha", which serves as both slug
        // and title.
        std::string slug = std::string(jar).substr(0, std::string(jar).find("-1.0.0"));
        world.modrinth_versions[id] = json::array(
            {modrinth_version(version_id, id, "1.0.0", "2024-05-02T12:00:00.000000Z", world,
                              json::array({modrinth_file(served, jar, true)}))});
        world.modrinth_projects[id] = modrinth_project(id, slug, slug, "mod", "A test mod", world, {version_id});
    }

    json files = json::array();
    // Adds one download to the pack's index and records its path in mrpack_file_paths. Both lists
    // keep the same order, and both include files that a client does not install.
    auto add_file = [&](const char* jar, const char* client_env) {
        const auto& served = world.mod_jars.at(jar);
        const std::string path = std::string("mods/") + jar;
        files.push_back({{"path", path},
                         {"hashes", {{"sha1", served.sha1}, {"sha512", served.sha512}}},
                         {"env", {{"client", client_env}, {"server", "required"}}},
                         {"downloads", {served.url}},
                         {"fileSize", served.size}});
        world.mrpack_file_paths.push_back(path);
    };
    add_file("quelt-alpha-1.0.0.jar", "required");
    add_file("quelt-beta-1.0.0.jar", "optional");
    // A server-side mod: a client must leave it out.
    add_file("quelt-delta-1.0.0.jar", "unsupported");
    world.mrpack_index = {{"formatVersion", 1},
                          {"game", "minecraft"},
                          {"versionId", "1.0.0"},
                          {"name", "Quelt Test Pack"},
                          {"summary", "A modpack served by the local mirror"},
                          {"files", files},
                          {"dependencies",
                           {{"minecraft", world.game_version}, {"fabric-loader", world.fabric_loader_version}}}};
    // The client layer replaces one shared file and adds one of its own.
    const Members members = {{"overrides/", ""},
                             {"overrides/config/", ""},
                             {"overrides/config/quelt-test.cfg", "# Quelt test pack\nenabled=true\n"},
                             {"overrides/options.txt", "lang:en_us\nrenderDistance:8\n"},
                             {"client-overrides/options.txt", "lang:en_us\nrenderDistance:12\n"},
                             {"client-overrides/config/client-only.cfg", "client=true\n"},
                             {"server-overrides/config/server-only.cfg", "server=true\n"}};
    // Targets of the plain overrides with the folder prefix removed. options.txt appears once
    // although the client layer replaces it, and the file found only in the client layer is not
    // listed.
    world.mrpack_override_targets = {"config/quelt-test.cfg", "options.txt"};
    // The archive must be complete before the version entries below are made, since they quote its
    // digests and size.
    world.mrpack = write_mrpack(world, world.modrinth_pack_version_id, world.mrpack_index, members);
    const std::string mrpack_name = world.mrpack.file.filename().string();

    const json pack_file = json::array({modrinth_file(world.mrpack, mrpack_name, true)});
    // Both versions offer the same archive, so they differ in id, number and date but not in
    // content. The newer one comes first, and the project below lists their ids in the same order.
    world.modrinth_versions[world.modrinth_pack_id] = json::array(
        {modrinth_version(world.modrinth_pack_version_id, world.modrinth_pack_id, "1.0.0",
                          "2024-06-01T12:00:00.000000Z", world, pack_file),
         modrinth_version("QVER0000", world.modrinth_pack_id, "0.9.0", "2024-05-01T12:00:00.000000Z", world,
                          pack_file)});
    world.modrinth_projects[world.modrinth_pack_id] =
        modrinth_project(world.modrinth_pack_id, world.modrinth_pack_slug, "Quelt Test Pack", "modpack",
                         "A modpack served by the local mirror: a few technical mods, a tuned config and the options "
                         "a small world needs, ready to play.",
                         world, {world.modrinth_pack_version_id, "QVER0000"});
}

// Every entry is stored twice under "project/file", such as "310001/410001": the jar for the
// download route and the metadata for the file route. The same pack is then written as a zip and
// as a loose folder, so both ways of importing can be tried.
void build_curseforge(PackWorld& world) {
    const struct {
        long project;
        long file;
        const char* jar;
    } entries[] = {{310001, 410001, "quelt-gamma-1.0.0.jar"}, {310002, 410002, "quelt-delta-1.0.0.jar"}};
    json files = json::array();
    for (const auto& entry : entries) {
        const auto& served = world.mod_jars.at(entry.jar);
        const std::string key = std::to_string(entry.project) + "/" + std::to_string(entry.file);
        world.curseforge_downloads[key] = served;
        // The metadata sits inside a "data" object. Its download address points at this server's
        // download route, not straight at the jar, so a client has to follow a redirect.
        world.curseforge_files[key] = {
            {"data",
             {{"id", entry.file},
              {"gameId", 432},
              {"modId", entry.project},
              {"isAvailable", true},
              {"displayName", entry.jar},
              {"fileName", entry.jar},
              {"releaseType", 1},
              {"fileStatus", 4},
              {"hashes", {{{"value", served.sha1}, {"algo", 1}}}},
              {"fileDate", "2024-05-01T12:00:00.000Z"},
              {"fileLength", served.size},
              {"downloadCount", 0},
              {"downloadUrl", world.base_url + "/api/v1/mods/" + key.substr(0, key.find('/')) + "/files/" +
                                  std::to_string(entry.file) + "/download"},
              {"gameVersions", {world.game_version, "Fabric"}},
              {"dependencies", json::array()},
              {"fileFingerprint", 0},
              {"modules", json::array()}}}};
        files.push_back({{"projectID", entry.project}, {"fileID", entry.file}, {"required", true}});
    }
    // An optional file the import must leave out; its metadata is deliberately not served.
    files.push_back({{"projectID", 310003}, {"fileID", 410003}, {"required", false}});

    const json manifest = {
        {"minecraft",
         {{"version", world.game_version},
          {"modLoaders", {{{"id", world.curseforge_loader_id}, {"primary", true}}}}}},
        {"manifestType", "minecraftModpack"},
        {"manifestVersion", 1},
        {"name", "Quelt CurseForge Pack"},
        {"version", "1.0.0"},
        {"author", "Quelt"},
        {"files", files},
        {"overrides", "overrides"}};
    // The zip and the loose copy have the same manifest but different text in quelt-cf.cfg,
    // "source=zip" or "source=loose", which shows where an imported file came from.
    world.curseforge_zip = world.folder / "imports" / "quelt-curseforge-pack-1.0.0.zip";
    write_zip(world.curseforge_zip, {{"manifest.json", manifest.dump(2)},
                                     {"modlist.html", "<ul><li>Quelt Gamma</li><li>Quelt Delta</li></ul>"},
                                     {"overrides/", ""},
                                     {"overrides/config/quelt-cf.cfg", "source=zip\n"},
                                     {"overrides/options.txt", "lang:en_us\n"}});
    // The loose pack's overrides lie beside its manifest, in the folder that the manifest's
    // "overrides" field names.
    world.curseforge_manifest = world.folder / "imports" / "loose" / "manifest.json";
    fs::write_file_atomic(world.curseforge_manifest, manifest.dump(2));
    fs::write_file_atomic(world.folder / "imports" / "loose" / "overrides" / "config" / "quelt-cf.cfg", "source=loose\n");
    fs::write_file_atomic(world.folder / "imports" / "loose" / "overrides" / "options.txt", "lang:en_us\n");
}

// Stores the file under the pack's own folder and returns its record. "path" is the folder it is
// meant for, such as "/mods/", while the name stands apart; the size is sent as text, not as a
// number.
json pack_file_record(const PackWorld& world, const std::string& pack, const std::string& name,
                      const std::string& path, const std::string& data) {
    const std::string url_path = "/queltcraft/files/" + pack + "/" + name;
    const auto served = write_served(world, url_path, data);
    return {{"name", name},
            {"path", path},
            {"download_url", served.url},
            {"size", std::to_string(served.size)},
            {"sha1", served.sha1}};
}

// Makes two packs: one lists its files one by one, the other offers a single data.zip with
// everything inside. The jars are copied into each pack's folder from those already built.
void build_pack_server(PackWorld& world) {
    const std::string alpha = *fs::read_file(world.mod_jars.at("quelt-alpha-1.0.0.jar").file);
    const std::string gamma = *fs::read_file(world.mod_jars.at("quelt-gamma-1.0.0.jar").file);
    const std::string beta = *fs::read_file(world.mod_jars.at("quelt-beta-1.0.0.jar").file);

    json test_files = json::array({pack_file_record(world, "quelt-test", "quelt-alpha-1.0.0.jar", "/mods/", alpha),
                                   pack_file_record(world, "quelt-test", "quelt-gamma-1.0.0.jar", "/mods/", gamma),
                                   pack_file_record(world, "quelt-test", "options.txt", "/", "lang:en_us\n")});

    // Built under a scratch name because write_zip needs a file; pack_file_record then writes the
    // bytes to the place they are served from.
    const auto data_zip = world.folder / "scratch-data.zip";
    write_zip(data_zip, {{"mods/", ""},
                         {"mods/quelt-beta-1.0.0.jar", beta},
                         {"config/quelt-zip.cfg", "source=data.zip\n"},
                         {"options.txt", "lang:en_us\n"}});
    const std::string data_bytes = *fs::read_file(data_zip);
    std::filesystem::remove(data_zip);
    json zip_files = json::array({pack_file_record(world, "quelt-zip", "data.zip", "/", data_bytes)});

    const std::string image = world.base_url + "/queltcraft/img/";
    // The two entries take different forms: the first has JVM arguments as one text with line
    // breaks and a blank line, the second as a list within "options". The second also has no
    // picture and no loader version, so readers must cope with missing fields.
    world.pack_list = json::array(
        {{{"name", "Quelt Test Pack"},
          {"image", image + "quelt-test.png"},
          {"client",
           {{"ver_id", "quelt-test"},
            {"version", world.game_version},
            {"loader", "fabric"},
            {"loader_version", world.fabric_loader_version},
            {"force_update", true},
            {"image", image + "quelt-test-card.png"},
            {"options", {{"server", {{"host", "127.0.0.1"}, {"port", 25565}}}}},
            {"jvm_arguments", "-Xss2M\r\n\r\n-Dquelt.pack=test\r\n"}}}},
         {{"name", "Quelt Zip Pack"},
          {"client",
           {{"ver_id", "quelt-zip"},
            {"version", world.game_version},
            {"loader", "minecraft"},
            {"force_update", false},
            {"options", {{"jvmArguments", {"-Xmx2G"}}}}}}}});
    // Each list is stored under the pack's "ver_id" and under its display name, so a request with
    // either gets the same files.
    world.pack_files = {{"quelt-test", test_files},
                        {"Quelt Test Pack", test_files},
                        {"quelt-zip", zip_files},
                        {"Quelt Zip Pack", zip_files}};
}

// Returns nothing, which lets a handler answer and leave in one statement: return send_json(...).
void send_json(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Modrinth's filters arrive as JSON array texts; an absent one lets everything through.
bool passes(const httplib::Request& req, const char* param, const json& values) {
    if (!req.has_param(param)) return true;
    // Parsing without exceptions turns bad text into a value that is not an array, so it rejects
    // everything, as an empty array does. passes_facets treats unreadable text the other way and
    // lets everything through.
    auto wanted = json::parse(req.get_param_value(param), nullptr, false);
    if (!wanted.is_array()) return false;
    // One shared value is enough: ["forge","fabric"] accepts a version whose loaders are
    // ["fabric"].
    for (const auto& value : wanted)
        if (std::find(values.begin(), values.end(), value) != values.end()) return true;
    return false;
}

// Works byte by byte; the unsigned char matters because tolower must not be given a negative
// value.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The result points into the world's own JSON, so it is valid only until the projects change. An
// unknown name gives null, which callers answer with 404.
const json* find_project(const PackWorld& world, const std::string& id_or_slug) {
    for (const auto& [id, project] : world.modrinth_projects.items())
        if (id == id_or_slug || project["slug"] == id_or_slug) return &project;
    return nullptr;
}

void add_modrinth_routes(LoopbackServer& server, const PackWorld& world) {
    // Every project's picture, drawn from its id.
    server.get("/modrinth-cdn/data/([^/]+)/icon.png", [](const httplib::Request& req, httplib::Response& res) {
        // Any id gets a picture, whether or not a project has it.
        res.set_content(icon_png(req.matches[1].str()), "image/png");
    });
    // Filters first and cuts the page afterwards, so "total_hits" counts every match. With 45
    // matches, offset 40 and limit 10 return the last five, and an offset past the end gives an
    // empty page with the same total. The query is looked for in titles only, ignoring case.
    server.get("/v2/search", [&world](const httplib::Request& req, httplib::Response& res) {
        const std::string facets = req.get_param_value("facets");
        const std::string query = lower(req.get_param_value("query"));
        json hits = json::array();
        for (const auto& item : world.modrinth_projects.items()) {
            const json& project = item.value();
            if (!passes_facets(project, facets)) continue;
            if (!query.empty() && lower(project["title"].get<std::string>()).find(query) == std::string::npos) continue;
            hits.push_back(search_hit(project));
        }
        const size_t offset = req.has_param("offset") ? std::stoul(req.get_param_value("offset")) : 0;
        const size_t limit = req.has_param("limit") ? std::stoul(req.get_param_value("limit")) : 10;
        json page = json::array();
        for (size_t i = offset; i < hits.size() && page.size() < limit; ++i) page.push_back(hits[i]);
        send_json(res, {{"hits", page}, {"offset", offset}, {"limit", limit}, {"total_hits", hits.size()}});
    });
    // A pattern has to match the whole path and [^/]+ stops at a slash, so the shorter routes here
    // do not catch the longer ones. This one searches the versions of all projects, since the
    // request names none.
    server.get("/v2/version/([^/]+)", [&world](const httplib::Request& req, httplib::Response& res) {
        for (const auto& item : world.modrinth_versions.items())
            for (const auto& version : item.value())
                if (version["id"] == req.matches[1].str()) return send_json(res, version);
        send_json(res, {{"error", "not_found"}, {"description", "the requested version was not found"}}, 404);
    });
    // Versions by the hashes of their files, all in one request: {"hashes": [...], "algorithm": "sha1"}.
    server.post("/v2/version_files", [&world](const httplib::Request& req, httplib::Response& res) {
        // A body that is not JSON becomes a discarded value instead of an exception, and the check
        // below turns it into a 400.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.value("hashes", json()).is_array())
            return send_json(res, {{"error", "invalid_input"}, {"description", "hashes are missing"}}, 400);
        const std::string algorithm = body.value("algorithm", "sha1");
        // Answers are keyed by the hash that was asked for, and unknown hashes are simply left
        // out. When several versions share a file, as the fillers do, the last one visited
        // overwrites the others.
        json found = json::object();
        for (const auto& hash : body["hashes"]) {
            if (!hash.is_string()) continue;
            for (const auto& item : world.modrinth_versions.items())
                for (const auto& version : item.value())
                    for (const auto& file : version["files"])
                        if (file["hashes"].value(algorithm, "") == hash.get<std::string>()) found[hash.get<std::string>()] = version;
        }
        send_json(res, found);
    });
    server.get("/v2/project/([^/]+)/version/([^/]+)", [&world](const httplib::Request& req, httplib::Response& res) {
        const json* project = find_project(world, req.matches[1]);
        // The version must belong to the named project; an id from another project gives 404. Each
        // project needs an entry in modrinth_versions under its id, as indexing constant JSON with
        // a missing key is not allowed.
        if (project != nullptr)
            for (const auto& version : world.modrinth_versions[(*project)["id"].get<std::string>()])
                if (version["id"] == req.matches[2].str()) return send_json(res, version);
        send_json(res, {{"error", "not_found"}, {"description", "the requested version was not found"}}, 404);
    });
    server.get("/v2/project/([^/]+)/version", [&world](const httplib::Request& req, httplib::Response& res) {
        const json* project = find_project(world, req.matches[1]);
        if (project == nullptr)
            return send_json(res, {{"error", "not_found"}, {"description", "the requested project was not found"}}, 404);
        json versions = json::array();
        // A version has to pass both filters; a filter that is absent from the request does not
        // restrict the list.
        for (const auto& version : world.modrinth_versions[(*project)["id"].get<std::string>()])
            if (passes(req, "game_versions", version["game_versions"]) && passes(req, "loaders", version["loaders"]))
                versions.push_back(version);
        send_json(res, versions);
    });
    server.get("/v2/project/([^/]+)", [&world](const httplib::Request& req, httplib::Response& res) {
        const json* project = find_project(world, req.matches[1]);
        if (project == nullptr)
            return send_json(res, {{"error", "not_found"}, {"description", "the requested project was not found"}}, 404);
        send_json(res, *project);
    });
}

void add_curseforge_routes(LoopbackServer& server, const PackWorld& world) {
    // Answers with a redirect to the jar's plain address instead of its bytes, so two requests are
    // needed for one download.
    server.get(R"(/api/v1/mods/(\d+)/files/(\d+)/download)", [&world](const httplib::Request& req, httplib::Response& res) {
        auto found = world.curseforge_downloads.find(req.matches[1].str() + "/" + req.matches[2].str());
        if (found == world.curseforge_downloads.end()) return send_json(res, {{"error", "Not Found"}}, 404);
        res.set_redirect(found->second.url, 302);
    });
    // Builds the same "project/file" key as build_curseforge. The optional file of the manifest
    // has no entry, so asking for it gives 404.
    server.get(R"(/api/v1/mods/(\d+)/files/(\d+))", [&world](const httplib::Request& req, httplib::Response& res) {
        const std::string key = req.matches[1].str() + "/" + req.matches[2].str();
        if (!world.curseforge_files.contains(key)) return send_json(res, {{"error", "Not Found"}}, 404);
        send_json(res, world.curseforge_files[key]);
    });
}

void add_pack_server_routes(LoopbackServer& server, const PackWorld& world) {
    server.get("/api/mods", [&world](const httplib::Request&, httplib::Response& res) { send_json(res, world.pack_list); });
    server.get("/api/mods/(.+)", [&world](const httplib::Request& req, httplib::Response& res) {
        const std::string pack = req.matches[1];
        // The real server answers an unknown pack with null rather than an error.
        send_json(res, world.pack_files.contains(pack) ? world.pack_files[pack] : json(nullptr));
    });
    // Downloads from the pack server are POST requests carrying the file's name as a parameter.
    // For "quelt-test/options.txt" the name must be "options.txt"; another name, or a path that
    // confined_path refuses, gives 400 before the disk is touched.
    server.post("/queltcraft/files/(.+)", [&world](const httplib::Request& req, httplib::Response& res) {
        const std::string relative = req.matches[1];
        const auto file = fs::confined_path(world.folder / "queltcraft" / "files", relative);
        // Without a slash rfind gives npos, and adding one wraps to zero, so the whole text is the
        // name.
        const std::string name = relative.substr(relative.rfind('/') + 1);
        // Files are handed out only against their own record, as the real server checks.
        if (!file || req.get_param_value("name") != name) return send_json(res, {{"error", "bad request"}}, 400);
        // Read on each request, so a file changed on disk is served as it is now, while its record
        // keeps the old digest and size.
        const auto data = fs::read_file(*file);
        if (!data) return send_json(res, {{"error", "not found"}}, 404);
        res.set_content(*data, "application/octet-stream");
    });
}

}  // namespace

// The base address is written into the generated JSON, so it must be final before this call, and
// it must not end in a slash because the paths appended to it begin with one.
PackWorld build_pack_world(const std::filesystem::path& folder, const std::string& base_url,
                           const PackWorldOptions& options) {
    PackWorld world;
    world.folder = folder;
    world.base_url = base_url;
    world.game_version = options.game_version;
    world.fabric_loader_version = options.fabric_loader_version;
    // Without an explicit loader id, the CurseForge manifest names the same Fabric version as the
    // other packs.
    world.curseforge_loader_id =
        options.curseforge_loader_id.empty() ? "fabric-" + options.fabric_loader_version : options.curseforge_loader_id;
    std::filesystem::create_directories(folder);
    // The jars come first because the three builders after them look them up; the fields above
    // must be set before any of them runs.
    build_mod_jars(world);
    build_modrinth(world);
    build_curseforge(world);
    build_pack_server(world);
    // Only the pack server's address ends in a slash. The routes begin with "/v2" for Modrinth and
    // "/api" for the other two, and these addresses have to agree with them.
    world.endpoint_overrides = {
        {"modrinth_api", base_url + "/v2"}, {"curseforge_site", base_url}, {"pack_server", base_url + "/"}};
    return world;
}

// Uses the version id as the version number too, and puts the new version at the end of the list
// although its date is later than the others. The project's own list of version ids is not
// extended, so the new version is found through the version routes. Returns the archive's address.
std::string add_modrinth_pack_version(PackWorld& world, const std::string& version_id, const json& index,
                                     const ZipMembers& members) {
    const auto served = write_mrpack(world, version_id, index, members);
    world.modrinth_versions[world.modrinth_pack_id].push_back(
        modrinth_version(version_id, world.modrinth_pack_id, version_id, "2024-06-02T12:00:00.000000Z", world,
                         json::array({modrinth_file(served, served.file.filename().string(), true)})));
    return served.url;
}

// Call this before the server starts, and keep the world where it is: the handlers refer to that
// object and not to a copy.
void add_pack_routes(LoopbackServer& server, const PackWorld& world) {
    add_modrinth_routes(server, world);
    add_curseforge_routes(server, world);
    add_pack_server_routes(server, world);
}

}  // namespace quelt::mirror
