/*
 * Checks how CurseForge manifests are loaded and read. load_manifest takes a .zip or .json path
 * and returns the parsed JSON with the kind of source it came from, or throws ManifestError. That
 * JSON then goes separately to choose_mod_loader, list_manifest_files, suggest_version_name and
 * overrides_folder, which are tested on real manifests first and on small hand-made ones after.
 * Most tests are tables of cases, so a new input usually needs only a new row.
 */
#include "engine/packs/curseforge_manifest.h"

#include <gtest/gtest.h>

#include "zip_builder.h"
#include "support/temp_dir.h"

namespace quelt::packs {
namespace {

const std::filesystem::path FIXTURES = std::filesystem::path(QUELT_TEST_FIXTURES) / "packs";

// Gives the ManifestError text, or an empty string when loading succeeds, so a file accepted by
// mistake fails the comparison. Other exception types pass through and fail the test.
std::string load_error(const std::filesystem::path& path) {
    try {
        load_manifest(path);
    } catch (const ManifestError& error) {
        return error.what();
    }
    return "";
}

TEST(CurseForgeManifest, EveryProblemHasItsMessage) {
    test::TempDir dir;
    const std::string good = R"({"minecraft":{"version":"1.20.1"},"files":[]})";
    struct Case {
        const char* file;
        std::string content;
        std::string message;  // a prefix of the error
    };
    // The .txt row holds a good manifest, so only its extension can cause the refusal. A version
    // that is blank or a number counts as missing. The last row cuts the closing brace off good
    // and adds a name of 100000 nested arrays: the brackets balance, yet it must be refused as
    // invalid JSON.
    const Case cases[] = {
        {"pack.txt", good, "Only .zip archives and .json manifest files are supported"},
        {"a.json", "[1,2]", "manifest.json has invalid format"},
        {"b.json", R"({"files":[]})", "manifest.json missing 'minecraft' section"},
        {"c.json", R"({"minecraft":"1.20.1"})", "manifest.json missing 'minecraft' section"},
        {"d.json", R"({"minecraft":{}})", "manifest.json missing Minecraft version"},
        {"e.json", R"({"minecraft":{"version":"   "}})", "manifest.json missing Minecraft version"},
        {"f.json", R"({"minecraft":{"version":1.2}})", "manifest.json missing Minecraft version"},
        {"g.json", R"({"minecraft":{"version":"1.20.1"},"files":{"a":1}})", "manifest.json has invalid 'files' section"},
        {"h.json", R"({"minecraft": {"version": )", "manifest.json is not valid JSON"},
        // Found by fuzzing: printing or copying this overflowed the stack.
        {"i.json",
         good.substr(0, good.size() - 1) + ",\"name\":" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         "manifest.json is not valid JSON"},
    };
    for (const auto& c : cases) {
        test::write_text(dir / c.file, c.content);
        // rfind with position 0 matches only at the start, so a message may go on with details
        // after the expected prefix.
        EXPECT_EQ(load_error(dir / c.file).rfind(c.message, 0), 0u) << c.file << ": " << load_error(dir / c.file);
    }
    EXPECT_EQ(load_error(dir / "missing.json"), "File not found: " + (dir / "missing.json").string());

    mirror::write_zip(dir / "empty.zip", {{"overrides/a.txt", "x"}});
    EXPECT_EQ(load_error(dir / "empty.zip"), "manifest.json not found in the archive");
    test::write_text(dir / "broken.zip", "not an archive");
    // Only requires that a broken archive surfaces as a ManifestError with some text; the wording
    // is left open.
    EXPECT_NE(load_error(dir / "broken.zip"), "");
    // The error comes from the manifest inside, which shows that the upper-case extension was
    // accepted as an archive.
    mirror::write_zip(dir / "bad.ZIP", {{"manifest.json", R"({"minecraft":{"version":""}})"}});
    EXPECT_EQ(load_error(dir / "bad.ZIP"), "manifest.json missing Minecraft version");
}

TEST(CurseForgeManifest, ArchiveManifestIsTheOneAtTheRoot) {
    test::TempDir dir;
    // A valid manifest, so picking it by mistake would load without error and show up as the name
    // "deep".
    const std::string deep = R"({"minecraft":{"version":"1.19.2"},"name":"deep"})";
    mirror::write_zip(dir / "pack.zip", {{"overrides/config/x.cfg", "x"},
                                         {"deep/manifest.json", deep},
                                         {"overrides/manifest.json", deep},
                                         {"manifest.json", R"({"minecraft":{"version":"1.20.1"},"name":"root"})"}});
    const auto loaded = load_manifest(dir / "pack.zip");
    EXPECT_EQ(loaded.source_kind, "zip");
    EXPECT_EQ(loaded.manifest["name"], "root");

    // A manifest one folder down does not count, even when the archive has no other.
    mirror::write_zip(dir / "nested.zip", {{"pack/manifest.json", deep}, {"pack/overrides/a.txt", "x"}});
    EXPECT_EQ(load_error(dir / "nested.zip"), "manifest.json not found in the archive");

    const auto loose = load_manifest(FIXTURES / "rlcraft-trimmed.manifest.json");
    EXPECT_EQ(loose.source_kind, "manifest");
}

TEST(CurseForgeManifest, RealManifestsReadCorrectly) {
    struct Case {
        const char* file;
        const char* game;
        const char* loader;
        const char* loader_version;
        size_t files;
        const char* name;
        // The project id, then the file id, of the first entry. Comparing it with files[0] also
        // checks that the list starts where the manifest does.
        ManifestFile first;
    };
    const Case cases[] = {
        {"rlcraft-trimmed.manifest.json", "1.12.2", "forge", "14.23.5.2838", 2, "RLCraft v2.8.1", {238222, 2803400}},
        {"meepishrealms-cog-forge-1.20.1.manifest.json", "1.20.1", "forge", "47.3.0", 190, "MeepishRealms: ME 1.5.4",
         {627557, 5403838}},
        {"the-client-mods-fabric-1.20.4.manifest.json", "1.20.4", "fabric", "0.15.7", 21, "The Client Mods 4.0.0-rc1",
         {248787, 4953893}},
    };
    for (const auto& c : cases) {
        const auto manifest = load_manifest(FIXTURES / c.file).manifest;
        EXPECT_EQ(manifest["minecraft"]["version"], c.game) << c.file;
        const auto loader = choose_mod_loader(manifest);
        EXPECT_EQ(loader.loader_key, c.loader) << c.file;
        EXPECT_EQ(loader.requested_version, c.loader_version) << c.file;
        // A known loader must come without a warning, since a warning means falling back to
        // vanilla.
        EXPECT_FALSE(loader.warning);
        const auto files = list_manifest_files(manifest);
        EXPECT_EQ(files.files.size(), c.files) << c.file;
        EXPECT_TRUE(files.errors.empty()) << c.file;
        EXPECT_EQ(files.files[0].project_id, c.first.project_id);
        EXPECT_EQ(files.files[0].file_id, c.first.file_id);
        EXPECT_EQ(suggest_version_name(manifest), c.name) << c.file;
        EXPECT_EQ(overrides_folder(manifest), "overrides") << c.file;
    }
}

TEST(CurseForgeManifest, LoaderIdsMapToLoaderKeys) {
    struct Case {
        const char* id;
        const char* key;
        std::optional<std::string> version;
        bool warned;
    };
    // Prefixes match in any case and the version is trimmed, so "Quilt- 0.24.0 " gives quilt and
    // 0.24.0. A bare "forge" or "forge-" gives the loader with no version. An empty id means
    // vanilla without a warning, while an unknown loader also means vanilla but warns.
    const Case cases[] = {
        {"neoforge-21.1.77", "neoforge", "21.1.77", false}, {"forge-47.3.0", "forge", "47.3.0", false},
        {"fabric-loader-0.16.9", "fabric", "0.16.9", false}, {"fabric-0.16.9", "fabric", "0.16.9", false},
        {"quilt-loader-0.24.0", "quilt", "0.24.0", false},  {"Quilt- 0.24.0 ", "quilt", "0.24.0", false},
        {"forge", "forge", std::nullopt, false},            {"NeoForge", "neoforge", std::nullopt, false},
        {"forge-", "forge", std::nullopt, false},           {"", "minecraft", std::nullopt, false},
        {"liteloader-1.0", "minecraft", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto choice = map_loader_id(c.id);
        EXPECT_EQ(choice.loader_key, c.key) << c.id;
        EXPECT_EQ(choice.requested_version, c.version) << c.id;
        EXPECT_EQ(choice.warning.has_value(), c.warned) << c.id;
    }
    EXPECT_EQ(*map_loader_id("liteloader-1.0").warning,
              "Unsupported loader id 'liteloader-1.0' in CurseForge manifest, using vanilla");

    // Wraps a modLoaders value of any JSON type in an otherwise valid manifest.
    auto with_loaders = [](json loaders) { return json{{"minecraft", {{"version", "1.20.1"}, {"modLoaders", loaders}}}}; };
    // The primary entry wins even though another stands before it.
    EXPECT_EQ(choose_mod_loader(with_loaders({{{"id", "forge-1"}}, {{"id", "fabric-2"}, {"primary", true}}})).loader_key,
              "fabric");
    // With no primary entry, the text is passed over and the first usable object decides.
    EXPECT_EQ(choose_mod_loader(with_loaders({"text", {{"id", "forge-1"}}, {{"id", "fabric-2"}}})).loader_key, "forge");
    // A modLoaders value that is no list, or an id that is no string, falls back to vanilla
    // without an exception.
    EXPECT_EQ(choose_mod_loader(with_loaders("forge-1")).loader_key, "minecraft");
    EXPECT_EQ(choose_mod_loader(with_loaders({{{"id", 5}}})).loader_key, "minecraft");
}

TEST(CurseForgeManifest, FileEntriesAndNames) {
    // The eight entries split up as follows: two are accepted, one of them with its ids as text;
    // three are errors, for "abc", a missing fileID and a true projectID; two are skipped for
    // required being false, which is checked before the ids, since the one with "x" is no error.
    // The plain string at the end is counted nowhere.
    const json manifest = {{"files",
                            {{{"projectID", 1}, {"fileID", 2}},
                             {{"projectID", "3"}, {"fileID", " 4 "}, {"required", true}},
                             {{"projectID", "abc"}, {"fileID", 5}},
                             {{"projectID", 6}},
                             {{"projectID", true}, {"fileID", 7}},
                             {{"projectID", 8}, {"fileID", 9}, {"required", false}},
                             {{"projectID", "x"}, {"required", false}},
                             "not an entry"}}};
    const auto files = list_manifest_files(manifest);
    ASSERT_EQ(files.files.size(), 2u);
    EXPECT_EQ(files.files[1].project_id, 3);
    EXPECT_EQ(files.files[1].file_id, 4);
    EXPECT_EQ(files.skipped, 2u);
    ASSERT_EQ(files.errors.size(), 3u);
    // The dump keeps projectID before fileID as written, so json has to be a type that keeps
    // insertion order; one that sorts its keys would put fileID first.
    EXPECT_EQ(files.errors[0], R"(Invalid manifest file entry: {"projectID":"abc","fileID":5})");

    struct Name {
        json manifest;
        const char* expected;
    };
    // The version is appended unless the name already contains it, ignoring case: "Sky Pack V1.2"
    // with "v1.2" stays as it is. A numeric version is accepted here, and a blank name falls back
    // to the default title.
    const Name names[] = {{{{"name", " Sky Pack "}, {"version", "1.2"}}, "Sky Pack 1.2"},
                          {{{"name", "Sky Pack V1.2"}, {"version", "v1.2"}}, "Sky Pack V1.2"},
                          {{{"version", 3}}, "CurseForge Modpack 3"},
                          {{{"name", ""}, {"version", " "}}, "CurseForge Modpack"}};
    for (const auto& n : names) EXPECT_EQ(suggest_version_name(n.manifest), n.expected);

    // The C++ literal stands for two backslashes, the name and one more backslash; slashes at
    // either end are stripped. A lone "/" therefore becomes empty, which differs from a missing
    // member, where the default applies.
    EXPECT_EQ(overrides_folder({{"overrides", "\\\\my overrides\\"}}), "my overrides");
    EXPECT_EQ(overrides_folder({{"overrides", "/"}}), "");
    EXPECT_EQ(overrides_folder(json::object()), "overrides");
}

}  // namespace
}  // namespace quelt::packs
