/*
 * Fills a pack world with mod and modpack projects for browsing, and decides which of them a
 * search's facets let through. Every project is stored twice under the same id: its description in
 * modrinth_projects and its list of versions in modrinth_versions, which the HTTP routes read
 * together. Hand-written mods get a jar per version and are then edited in place to add
 * dependencies or a wrong digest; fillers are generated from word tables and share one file. The
 * world must already be built, because the filler modpacks reuse its .mrpack file and every jar is
 * written below its folder.
 */
#include "mod_world.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/fs/atomic_file.h"
#include "modrinth_answers.h"
#include "zip_builder.h"

namespace quelt::mirror {

namespace {

// Nine first words and ten second words give 90 titles, of which FILLER_MODS takes the first 45,
// from "Better Chests" to "Smooth Bridges". Raising that constant above 90 would add no more mods.
const char* const WORDS_A[] = {"Better", "Simple", "Tiny", "Lush", "Smooth", "Extra", "Handy", "Quiet", "Swift"};
const char* const WORDS_B[] = {"Chests", "Lanterns", "Paths", "Torches", "Bridges", "Gardens", "Maps", "Caves", "Fences", "Doors"};
// Eight by eight words give 64 titles, enough for the 60 of FILLER_MODPACKS.
const char* const PACK_A[] = {"Cozy", "Vast", "Ancient", "Frozen", "Sky", "Deep", "Iron", "Emerald"};
const char* const PACK_B[] = {"Valley", "Frontier", "Kingdoms", "Odyssey", "Skies", "Depths", "Industry", "Islands"};

// Pads to three digits: 7 gives "007", while 1234 stays as it is. The equal width keeps generated
// ids in numeric order when they are sorted as text.
std::string padded(int number) {
    std::string text = std::to_string(number);
    return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

// Either id may be null: a dependency names a project and leaves the version open, or names one
// exact version.
json dependency(const json& project_id, const json& version_id, const char* type) {
    return {{"version_id", version_id}, {"project_id", project_id}, {"file_name", nullptr}, {"dependency_type", type}};
}

// A mod project with its versions (newest first), each with a jar of its own.
struct MirrorMod {
    std::string id;
    std::string slug;
    std::string title;
    std::string mod_id;  // the id inside the jar
    std::vector<std::pair<std::string, std::string>> versions;  // version id, number; newest first
    std::string loader = "fabric";
    std::string game_version;  // empty: the world's
};

// Writes one jar per version, registers it in mod_jars under its file name, and replaces any
// earlier project with the same id. Edits to a version must therefore come after this call, and
// must go to the world, since the returned list is a copy.
json add_mod(PackWorld& world, const MirrorMod& mod) {
    const std::string game = mod.game_version.empty() ? world.game_version : mod.game_version;
    json versions = json::array();
    json version_ids = json::array();
    // Versions come newest first, so each one is dated a day before the last: 28 May, then 27 May.
    // The day has two digits for up to 19 versions.
    int day = 28;
    for (const auto& [version_id, number] : mod.versions) {
        const std::string file_name = mod.slug + "-" + number + ".jar";
        const auto served = write_served(world, "/mod-files/" + file_name, fabric_mod_jar(world, mod.mod_id, mod.title, number));
        world.mod_jars[file_name] = served;
        json version = modrinth_version(version_id, mod.id, number, "2024-05-" + std::to_string(day--) + "T12:00:00.000000Z",
                                        world, json::array({modrinth_file(served, file_name, true)}));
        // modrinth_version fills in the world's game version and Fabric; both are replaced here
        // for mods made for something else.
        version["game_versions"] = {game};
        version["loaders"] = {mod.loader};
        versions.push_back(version);
        version_ids.push_back(version_id);
    }
    json project = modrinth_project(mod.id, mod.slug, mod.title, "mod", mod.title + ", a mod of the local mirror", world, version_ids);
    project["categories"] = {"utility", mod.loader};
    project["loaders"] = {mod.loader};
    project["game_versions"] = {game};
    world.modrinth_projects[mod.id] = project;
    world.modrinth_versions[mod.id] = versions;
    return versions;
}

void add_fillers(PackWorld& world) {
    // One jar stands behind all fillers, so they also share its digests: a lookup by hash finds
    // just one of them.
    const auto shared = write_served(world, "/mod-files/filler.jar", fabric_mod_jar(world, "quelt_filler", "Filler", "1.0.0"));
    int made = 0;
    for (const char* a : WORDS_A) {
        for (const char* b : WORDS_B) {
            // Leaves only the inner loop; the outer one runs on, but each further pass stops here
            // at once.
            if (made == ModWorldIds::FILLER_MODS) break;
            ++made;
            const std::string id = "QFILL" + padded(made);
            const std::string title = std::string(a) + " " + b;
            std::string slug = title;
            // Turns the title into a slug: "Better Chests" becomes "better-chests".
            std::transform(slug.begin(), slug.end(), slug.begin(), [](unsigned char c) { return c == ' ' ? '-' : std::tolower(c); });
            const std::string version_id = "QFV" + padded(made) + "00";
            world.modrinth_versions[id] = json::array({modrinth_version(
                version_id, id, "1.0.0", "2024-04-01T12:00:00.000000Z", world,
                json::array({modrinth_file(shared, slug + "-1.0.0.jar", true)}))});
            json project = modrinth_project(id, slug, title, "mod", title + " for a calmer world", world, {version_id});
            // Spreads the download counts so that results can be told apart: the first filler gets
            // 9419, the second 17338.
            project["downloads"] = (made * 7919) % 2000000 + 1500;
            world.modrinth_projects[id] = project;
        }
    }
}

// What the filler packs are made for, so their cards differ as real ones do.
const char* const PACK_THEMES[] = {"a calm survival world with farms and villages", "tech, machines and automation",
                                   "exploration of new biomes and dungeons", "magic, spells and quests",
                                   "building with thousands of new blocks"};
// Indexed with made % 5, as PACK_THEMES is, so both tables need at least five entries. Counting
// starts at 1, so the first pack takes the second entry of each: Forge, and tech.
const std::pair<const char*, std::vector<const char*>> PACK_TARGETS[] = {
    {"fabric", {"1.20.1"}}, {"forge", {"1.19.2", "1.20.1"}}, {"quilt", {"1.20", "1.20.1"}},
    {"neoforge", {"1.20.1", "1.20.2", "1.20.4"}}, {"fabric", {"1.18.2", "1.19.2", "1.19.4", "1.20.1", "23w31a"}}};

void add_filler_modpacks(PackWorld& world) {
    // All filler packs offer the world's own .mrpack, so this has to run after that file was
    // written.
    const json pack_file = json::array({modrinth_file(world.mrpack, world.mrpack.file.filename().string(), true)});
    int made = 0;
    for (const char* a : PACK_A) {
        for (const char* b : PACK_B) {
            if (made == ModWorldIds::FILLER_MODPACKS) return;
            ++made;
            const std::string id = "QMPK" + padded(made) + "X";
            const std::string title = std::string(a) + " " + b;
            const std::string version_id = "QMV" + padded(made) + "00";
            const auto& [loader, games] = PACK_TARGETS[made % 5];
            json game_versions = json::array();
            for (const char* game : games) game_versions.push_back(game);
            // The day cycles through 01 to 28, valid in any month. For pack 5, padded(6) gives
            // "006", and dropping the first character leaves "06".
            json version = modrinth_version(version_id, id, "2." + std::to_string(made % 5) + ".0",
                                            "2024-04-" + padded(made % 28 + 1).substr(1) + "T12:00:00.000000Z", world, pack_file);
            version["game_versions"] = game_versions;
            version["loaders"] = {loader};
            world.modrinth_versions[id] = json::array({version});
            const std::string description = "The " + title + " modpack: " + PACK_THEMES[made % 5] +
                                            ", with over a hundred mods chosen to work together and a guide for new players.";
            json project = modrinth_project(id, "pack-" + padded(made), title, "modpack", description, world, {version_id});
            // The cube scatters the counts instead of letting them rise steadily: pack 1 gets 1777
            // and pack 60 gets 3032800. The product is computed in 64 bits before the remainder is
            // taken.
            project["downloads"] = static_cast<std::int64_t>(made) * made * made * 977 % 4000000 + 800;
            project["categories"] = {"adventure", loader};
            project["loaders"] = {loader};
            project["game_versions"] = game_versions;
            world.modrinth_projects[id] = project;
        }
    }
}

}  // namespace

// write_zip produces a file, so the jar is built under a scratch name in the world's folder, read
// back and removed; that folder must exist. The metadata asks for a Fabric loader but no game
// version, so the same kind of jar serves mods listed for other versions.
std::string fabric_mod_jar(const PackWorld& world, const std::string& id, const std::string& name,
                           const std::string& version) {
    const json metadata = {{"schemaVersion", 1},
                           {"id", id},
                           {"version", version},
                           {"name", name},
                           {"description", name + " for the launcher's tests"},
                           {"environment", "*"},
                           {"depends", {{"fabricloader", ">=" + world.fabric_loader_version}}}};
    const auto scratch = world.folder / ("scratch-" + id + "-" + version + ".jar");
    write_zip(scratch, {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"}, {"fabric.mod.json", metadata.dump(2)}});
    std::string bytes = *fs::read_file(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// The list positions used below follow the order of the versions given to add_mod: 0 is the
// newest.
void add_mod_world(PackWorld& world) {
    add_mod(world, {ModWorldIds::LIBRARY, "quelt-library", "Quelt Library", "quelt_library", {{"QLIBV200", "2.0.0"}, {"QLIBV100", "1.0.0"}}});
    add_mod(world, {ModWorldIds::CORE, "quelt-core", "Quelt Core", "quelt_core", {{"QCOREV30", "3.0.0"}, {"QCOREV20", "2.0.0"}}});
    add_mod(world, {ModWorldIds::ADDON, "quelt-addon", "Quelt Addon", "quelt_addon", {{"QADDV100", "1.0.0"}}});
    // The core mod also needs the library, which the addon brings already.
    world.modrinth_versions[ModWorldIds::CORE][1]["dependencies"] = {dependency(ModWorldIds::LIBRARY, nullptr, "required")};
    // Covers three forms: a required project with any version, a required exact version without
    // its project id, and an optional project, which belongs to another loader.
    world.modrinth_versions[ModWorldIds::ADDON][0]["dependencies"] = {
        dependency(ModWorldIds::LIBRARY, nullptr, "required"), dependency(nullptr, "QCOREV20", "required"),
        dependency(ModWorldIds::FORGE_ONLY, nullptr, "optional")};

    add_mod(world, {"QUPDATE1", ModWorldIds::UPDATABLE, "Quelt Updatable", ModWorldIds::UPDATABLE, {{"QUPDV110", "1.1.0"}, {"QUPDV100", "1.0.0"}}});
    add_mod(world, {"QTAMPER1", ModWorldIds::TAMPERED, "Quelt Tampered", ModWorldIds::TAMPERED, {{"QTAMV110", "1.1.0"}, {"QTAMV100", "1.0.0"}}});
    // The published digest no longer matches what the file server hands out.
    world.modrinth_versions["QTAMPER1"][0]["files"][0]["hashes"]["sha1"] = std::string(40, 'a');

    // Only the listing says Forge: the jar itself still carries Fabric metadata, as add_mod builds
    // no other kind.
    add_mod(world, {ModWorldIds::FORGE_ONLY, "quelt-forge-tweaks", "Quelt Forge Tweaks", "quelt_forge_tweaks", {{"QFORV100", "1.0.0"}}, "forge"});
    add_mod(world, {"QOLDMOD1", "quelt-old-times", "Quelt Old Times", "quelt_old_times", {{"QOLDV100", "1.0.0"}}, "fabric", "1.19.2"});
    add_fillers(world);
    add_filler_modpacks(world);
}

// Ids depend only on the number, so a second call replaces the first mods instead of adding more.
// A count of zero still writes the shared jar but adds no project.
void add_many_mods(PackWorld& world, int count) {
    const auto shared = write_served(world, "/mod-files/bench.jar", fabric_mod_jar(world, "quelt_bench", "Bench", "1.0.0"));
    for (int i = 1; i <= count; ++i) {
        std::string number = std::to_string(i);
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
        const std::string id = "QBENCH" + number;
        const std::string version_id = "QBV" + number;
        world.modrinth_versions[id] = json::array({modrinth_version(version_id, id, "1.0.0", "2024-04-01T12:00:00.000000Z", world,
                                                                    json::array({modrinth_file(shared, "bench-" + number + ".jar", true)}))});
        json project = modrinth_project(id, "bench-mod-" + number, "Bench Mod " + number, "mod",
                                        "Bench Mod " + number + " adds nothing at all, but it has a description long enough to be cut "
                                        "at the end of its line in a narrow window.",
                                        world, {version_id});
        // The remainder makes the counts rise and fall over a long list: mod 378 gets 2993482 and
        // mod 379 drops to 1401.
        project["downloads"] = (i * 7919) % 3000000 + 100;
        world.modrinth_projects[id] = project;
    }
}

// Groups are joined by "and", the entries of a group by "or". With
// [["project_type:mod"],["categories:forge","categories:quilt"]], a Fabric mod passes the first
// group and fails the second, so it is left out.
bool passes_facets(const json& project, const std::string& facets) {
    const auto groups = parse_json(facets);
    if (!groups || !groups->is_array()) return true;
    auto has = [&project](const char* key, const std::string& value) {
        // A missing key gives null, which matches nothing. The reference keeps the temporary alive
        // until the lambda returns.
        const json& values = project.contains(key) ? project[key] : json();
        if (values.is_string()) return values == value;
        return values.is_array() && std::find(values.begin(), values.end(), value) != values.end();
    };
    for (const auto& group : *groups) {
        if (!group.is_array()) continue;
        // A group starts as failed, so an empty one, or one with no readable entry, rejects the
        // project. A group that is not an array is skipped instead.
        bool holds = false;
        for (const auto& facet : group) {
            if (!facet.is_string()) continue;
            const std::string text = facet.get<std::string>();
            const auto colon = text.find(':');
            if (colon == std::string::npos) continue;
            const std::string key = text.substr(0, colon);
            const std::string value = text.substr(colon + 1);
            // Loaders are asked for as categories, so "categories:forge" also looks in the
            // project's loaders. A key not handled here counts as fulfilled, so an unsupported
            // filter does not empty the results.
            if (key == "project_type") holds = holds || has("project_type", value);
            else if (key == "categories") holds = holds || has("categories", value) || has("loaders", value);
            else if (key == "versions") holds = holds || has("game_versions", value);
            else holds = true;
        }
        if (!holds) return false;
    }
    return true;
}

}  // namespace quelt::mirror
