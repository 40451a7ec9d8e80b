/*
 * Checks how the index of a Modrinth pack is read and which packs are refused. read_mrpack_index
 * takes the index out of an archive, while parse_mrpack_index works on JSON already in memory, and
 * both report trouble as MrpackError. The parsed loader id and versions then go to
 * build_launch_version, and loader_key_for_index_loader turns the same id into a loader key. Real
 * indexes are read through archives; most malformed ones are built in memory.
 */
#include "engine/packs/mrpack_index.h"

#include <gtest/gtest.h>

#include "base/fs/atomic_file.h"
#include "zip_builder.h"
#include "support/temp_dir.h"

namespace quelt::packs {
namespace {

const std::filesystem::path FIXTURES = std::filesystem::path(QUELT_TEST_FIXTURES) / "packs";

TEST(MrpackIndex, RealIndexesReadCorrectly) {
    struct Case {
        const char* file;
        const char* game;
        // Optional to match the parsed field, which stays empty for a pack without a loader.
        std::optional<std::string> loader;
        const char* loader_version;
        size_t files;
        const char* first_path;
        const char* first_sha1;
        std::uint64_t first_size;
        const char* launch_version;
    };
    // The launch version's shape depends on the loader: Forge gives 1.20.1-forge-47.3.0, NeoForge
    // leaves out the game version, and Fabric and Quilt put it last. The Fabric row's size of 0
    // must be read as a present zero, not as no size.
    const Case cases[] = {
        {"create-19th-neoforge-1.21.1.modrinth.index.json", "1.21.1", "neoforge", "21.1.216", 105,
         "mods/AdvancementPlaques-1.21.1-neoforge-1.6.8.jar", "829d33e71b30e9158d772f5963bb6020f6026d78", 195730,
         "neoforge-21.1.216"},
        {"meepishrealms-cog-forge-1.20.1.modrinth.index.json", "1.20.1", "forge", "47.3.0", 189,
         "mods/AI-Improvements-1.20-0.5.2.jar", "11ad483d1fd1f7ebd84b4940b1dc0926b3e9daa8", 29553, "1.20.1-forge-47.3.0"},
        {"qolmodpack-fabric-1.21.9.modrinth.index.json", "1.21.9", "fabric-loader", "0.18.1", 34,
         "mods/fabric-api-0.134.0+1.21.9.jar", "1f5ba40f85c96c4f8b661097d3e3f8906cc55c4f", 0,
         "fabric-loader-0.18.1-1.21.9"},
        {"the-client-mods-quilt-1.20.4.modrinth.index.json", "1.20.4", "quilt-loader", "0.24.0", 21,
         "mods/modmenu-9.0.0.jar", "eb09a3b6668407df4ad9b24849d52a38c448877e", 724484, "quilt-loader-0.24.0-1.20.4"},
        {"vanilla-pudding-forge-1.20.1.modrinth.index.json", "1.20.1", "forge", "47.2.17", 174,
         "mods/AmbientSounds_FORGE_v6.0.3_mc1.20.1.jar", "257128e4256f29d281b62480e3c7d300b020f599", 85328184,
         "1.20.1-forge-47.2.17"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // Read through a real archive, as the installer will.
        const auto archive = dir / (std::string(c.file) + ".mrpack");
        // The index is not the first entry in the archive, so it has to be found by its name.
        mirror::write_zip(archive, {{"overrides/config/a.cfg", "x"}, {"modrinth.index.json", *fs::read_file(FIXTURES / c.file)}});
        const auto index = read_mrpack_index(archive);
        EXPECT_EQ(index.format_version, 1) << c.file;
        EXPECT_EQ(index.game, "minecraft");
        EXPECT_EQ(index.minecraft, c.game) << c.file;
        EXPECT_EQ(index.loader_id, c.loader) << c.file;
        EXPECT_EQ(index.loader_version, c.loader_version) << c.file;
        ASSERT_EQ(index.files.size(), c.files) << c.file;
        const auto& first = index.files[0];
        EXPECT_EQ(first.path, c.first_path);
        EXPECT_EQ(first.sha1(), c.first_sha1);
        EXPECT_EQ(first.file_size, c.first_size);
        // Fatal, because the next line reads downloads[0].
        ASSERT_EQ(first.downloads.size(), 1u);
        EXPECT_EQ(first.downloads[0].rfind("https://", 0), 0u);
        // A SHA-512 digest is 512 bits, which makes 128 hex digits.
        EXPECT_EQ(first.hashes.at("sha512").size(), 128u);
        EXPECT_EQ(build_launch_version(*index.loader_id, index.minecraft, index.loader_version), c.launch_version);
    }
}

TEST(MrpackIndex, FileEntriesAreReadAndTheirClientLayerKnown) {
    // One entry per client setting: required, unsupported and optional. The first mixes a number
    // into its downloads, the second has a negative size, and the third lacks downloads and starts
    // its path with "./"; none of this makes the pack unreadable.
    const json index = {
        {"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", "0.16.9"}, {"forge", "47.3.0"}}},
        {"files",
         {{{"path", "mods/good.jar"}, {"downloads", {"https://a/good.jar", 5}}, {"hashes", {{"sha1", "ABCDEF"}}},
           {"fileSize", 12}, {"env", {{"client", "required"}, {"server", "unsupported"}}}},
          {{"path", "mods/server.jar"}, {"downloads", json::array()}, {"hashes", {{"sha1", "01"}}}, {"fileSize", -1},
           {"env", {{"client", "unsupported"}, {"server", "required"}}}},
          {{"path", "./mods/plain.jar"}, {"hashes", {{"sha1", "02"}}}, {"env", {{"client", "optional"}}}}}}};
    const auto read = parse_mrpack_index(index);
    EXPECT_EQ(read.loader_id, "forge");  // forge is preferred over fabric-loader
    ASSERT_EQ(read.files.size(), 3u);
    // The number among the downloads is dropped and the address beside it kept.
    EXPECT_EQ(read.files[0].downloads, std::vector<std::string>{"https://a/good.jar"});
    // Hashes come out in lower case, so they can be compared directly with computed hex digests.
    EXPECT_EQ(read.files[0].sha1(), "abcdef");
    EXPECT_EQ(read.files[0].file_size, 12u);
    EXPECT_TRUE(read.files[1].downloads.empty());
    // A size of -1 becomes no size; stored as unsigned it would turn into a huge number.
    EXPECT_FALSE(read.files[1].file_size);
    // Only "unsupported" keeps a file off the client; an optional file is installed.
    EXPECT_EQ((std::vector<bool>{read.files[0].installs_on_client(), read.files[1].installs_on_client(),
                                 read.files[2].installs_on_client()}),
              (std::vector<bool>{true, false, true}));
}

TEST(MrpackIndex, EntriesThatCannotBeInstalledSafelyRefuseThePack) {
    const json good = {{"path", "mods/good.jar"}, {"downloads", {"https://a/good.jar"}}, {"hashes", {{"sha1", "ab"}}}};
    // Applies the change as a JSON merge patch: null removes a member and nested objects are
    // merged. {"sha1": null, "sha512": "cd"} thus leaves hashes with sha512 alone, and a null path
    // leaves an entry without a path.
    auto with = [&](json change) {
        json entry = good;
        entry.merge_patch(change);
        return entry;
    };
    struct Case {
        json entry;
        // A part of the message that has to name the entry and its reason.
        std::string named;
    };
    // Paths are refused for climbing out, even from inside mods/, and for being absolute, having a
    // drive letter or containing a backslash. A sha1 is required: an empty one counts as none, and
    // a sha512 does not stand in for it.
    const Case cases[] = {
        {with({{"path", "../escape.jar"}}), "../escape.jar (unsafe path: '..' component)"},
        {with({{"path", "mods/../../escape.jar"}}), "mods/../../escape.jar (unsafe path"},
        {with({{"path", "/etc/cron.d/x"}}), "/etc/cron.d/x (unsafe path: absolute path)"},
        {with({{"path", "C:/Windows/x.dll"}}), "C:/Windows/x.dll (unsafe path: drive letter)"},
        {with({{"path", "mods\\..\\..\\x.jar"}}), "(unsafe path: backslash in name)"},
        {with({{"hashes", {{"sha1", nullptr}, {"sha512", "cd"}}}}), "mods/good.jar (no sha1 hash)"},
        {with({{"hashes", {{"sha1", ""}}}}), "mods/good.jar (no sha1 hash)"},
        {with({{"hashes", nullptr}}), "mods/good.jar (no sha1 hash)"},
        {with({{"path", nullptr}}), "an entry without a path"},
        {"not an entry", "an entry that is not an object"},
    };
    for (const auto& c : cases) {
        // The good entry comes along so that the count of 1 in the message proves only the bad one
        // is listed, and that one bad entry is enough to refuse the whole pack.
        const json index = {{"dependencies", {{"minecraft", "1.20.1"}}}, {"files", {good, c.entry}}};
        try {
            parse_mrpack_index(index);
            // Non-fatal, so the remaining cases still run after one was wrongly accepted.
            ADD_FAILURE() << c.entry.dump();
        } catch (const MrpackError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("modrinth.index.json lists 1 file entries that cannot be installed: ", 0), 0u)
                << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

TEST(MrpackIndex, BrokenPacksRaiseClearErrors) {
    test::TempDir dir;
    // Returns the error text, or an empty string if nothing was thrown. The explicit std::string
    // return type copies the message; a deduced const char* would point into an exception that is
    // already gone.
    auto error_of = [](auto&& read) -> std::string {
        try {
            read();
        } catch (const MrpackError& error) {
            return error.what();
        }
        return "";
    };
    const auto path = dir / "p.mrpack";
    mirror::write_zip(path, {{"overrides/a", "x"}});
    EXPECT_NE(error_of([&] { read_mrpack_index(path); }).find("modrinth.index.json not found"), std::string::npos);
    mirror::write_zip(path, {{"modrinth.index.json", "{ nope"}});
    EXPECT_EQ(error_of([&] { read_mrpack_index(path); }), "modrinth.index.json of the modpack is not valid JSON");
    test::write_text(dir / "junk.mrpack", "junk");
    // An unreadable archive must also end in MrpackError; only the presence of a message is
    // checked.
    EXPECT_NE(error_of([&] { read_mrpack_index(dir / "junk.mrpack"); }), "");

    EXPECT_EQ(error_of([] { parse_mrpack_index(json::array()); }), "modrinth.index.json is not a JSON object");
    EXPECT_EQ(error_of([] { parse_mrpack_index({{"dependencies", {{"fabric-loader", "1"}}}}); }),
              "modrinth.index.json names no Minecraft version in 'dependencies'");
    // A files member of the wrong type is an error, whereas a missing one, as in the plain index
    // below, just gives an empty list.
    EXPECT_EQ(error_of([] { parse_mrpack_index({{"dependencies", {{"minecraft", "1.20.1"}}}, {"files", "x"}}); }),
              "modrinth.index.json has a 'files' member that is not a list");

    const auto plain = parse_mrpack_index({{"dependencies", {{"minecraft", "1.20.1"}}}});
    EXPECT_FALSE(plain.loader_id);
    EXPECT_TRUE(plain.files.empty());
}

TEST(MrpackIndex, LoaderKeysAndLaunchVersions) {
    // The index writes "fabric-loader" and "quilt-loader" where the loader keys are "fabric" and
    // "quilt"; the two Forge names are the same in both.
    EXPECT_EQ(loader_key_for_index_loader("fabric-loader"), "fabric");
    EXPECT_EQ(loader_key_for_index_loader("quilt-loader"), "quilt");
    EXPECT_EQ(loader_key_for_index_loader("neoforge"), "neoforge");
    EXPECT_EQ(loader_key_for_index_loader("forge"), "forge");
    // An unknown loader gives no key at all instead of vanilla, so the caller has to decide what
    // to do with it.
    EXPECT_FALSE(loader_key_for_index_loader("liteloader"));
    // For an unknown loader the launch version is just the game version, and the loader version is
    // ignored.
    EXPECT_EQ(build_launch_version("liteloader", "1.20.1", "1"), "1.20.1");
}

}  // namespace
}  // namespace quelt::packs
