// The mods of a version from the command line, as a script uses them: against the mirror's
// Modrinth (dependencies, updates, a tampered file) and real mod metadata of every kind.
#include <gtest/gtest.h>

#include "base/crypto/digest.h"
#include "mirror_cli.h"
#include "mod_world.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using mirror::ModWorldIds;

// Runs the `mods` commands on a Fabric record written straight into the catalogue, so no game or
// loader has to be installed first. The tests compare what a command prints with what then lies in
// the mods folder, byte for byte where a download is concerned. File names tie the commands
// together: adding, disabling, enabling and updating can each give a file a name that later
// commands must use. The last test puts jars built from the metadata fixtures under this path into
// the folder itself and checks the JSON listing.
const stdfs::path REAL = stdfs::path(QUELT_TEST_FIXTURES) / "mods";

std::string jar(const mirror::ZipMembers& members) { return mirror::make_zip(members); }

TEST(ModCommands, AddBringsRequiredModsAndFilesAreToggledAndRemovedByTheirListedName) {
    test::MirrorCli w;
    const auto mods = w.add_fabric_record("modded", "Modded") / "mods";

    // The addon needs the library and a pinned core version, which needs the library again.
    auto added = w.cli({"mods", "Modded", "add", ModWorldIds::ADDON});
    ASSERT_EQ(added.code, 0) << added.err;
    // The requested mod comes first, then what it brought along. The library is printed once
    // although both the addon and the core need it.
    EXPECT_EQ(added.out, "quelt-addon-1.0.0.jar\nquelt-library-2.0.0.jar\nquelt-core-2.0.0.jar\n");
    for (const char* file : {"quelt-addon-1.0.0.jar", "quelt-library-2.0.0.jar", "quelt-core-2.0.0.jar"})
        EXPECT_EQ(test::read_text(mods / file), w.served(file)) << file;
    EXPECT_FALSE(stdfs::exists(mods / "quelt-forge-tweaks-1.0.0.jar")) << "an optional dependency came along";

    // By slug and with a version of the user's choosing.
    auto pinned = w.cli({"mods", "Modded", "add", "quelt_updatable", "QUPDV100"});
    // The version id decides: 1.0.0 is installed although the mirror also has 1.1.0, which the
    // update test below moves to.
    ASSERT_EQ(pinned.code, 0) << pinned.err;
    EXPECT_EQ(pinned.out, "quelt_updatable-1.0.0.jar\n");

    auto disabled = w.cli({"mods", "Modded", "disable", "quelt-core-2.0.0.jar"});
    ASSERT_EQ(disabled.code, 0) << disabled.err;
    // Disabling renames the file by appending ".disabled" and prints the new name, which is the
    // one to pass to `enable` later.
    EXPECT_EQ(disabled.out, "quelt-core-2.0.0.jar.disabled\n");
    // The columns are file, on or off, mod id, name and version. The rows stand in byte order of
    // the file names, where "-" comes before "_", so quelt_updatable is last.
    EXPECT_EQ(w.cli({"mods", "Modded", "list"}).out,
              "quelt-addon-1.0.0.jar\ton\tquelt_addon\tQuelt Addon\t1.0.0\n"
              "quelt-core-2.0.0.jar.disabled\toff\tquelt_core\tQuelt Core\t2.0.0\n"
              "quelt-library-2.0.0.jar\ton\tquelt_library\tQuelt Library\t2.0.0\n"
              "quelt_updatable-1.0.0.jar\ton\tquelt_updatable\tQuelt Updatable\t1.0.0\n");
    EXPECT_EQ(w.cli({"mods", "Modded", "enable", "quelt-core-2.0.0.jar.disabled"}).out, "quelt-core-2.0.0.jar\n");
    EXPECT_TRUE(stdfs::exists(mods / "quelt-core-2.0.0.jar"));
    EXPECT_EQ(w.cli({"mods", "Modded", "remove", "quelt-addon-1.0.0.jar"}).code, 0);
    EXPECT_FALSE(stdfs::exists(mods / "quelt-addon-1.0.0.jar"));

    // `message` is a part of the error output. Code 1 means a well-formed command that failed, 2
    // one whose form is wrong and is answered with the usage.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    w.add_fabric_record("plain", "Plain");
    json catalogue = json::parse(test::read_text(w.mc() / "versions.json"));
    // The helper writes Fabric records only, so this one is turned into a plain game by changing
    // its client and loader; the "takes no mods" case below depends on it.
    catalogue["plain"]["client"] = "Minecraft";
    catalogue["plain"]["loader"] = "1.20.1";
    test::write_text(w.mc() / "versions.json", catalogue.dump(4));
    // Among the refusals is a version id that belongs to another project: QCOREV30 is not accepted
    // for the library, so a mismatched pair installs nothing under the wrong mod.
    const std::vector<Case> cases{
        {{"mods", "Modded", "remove", "gone.jar"}, 1, "no mod named 'gone.jar'"},
        {{"mods", "Modded", "add", ModWorldIds::FORGE_ONLY}, 1, "No version of Quelt Forge Tweaks fits 1.20.1 fabric"},
        {{"mods", "Modded", "add", ModWorldIds::LIBRARY, "QCOREV30"}, 1, "is not a version of Quelt Library"},
        {{"mods", "Nobody", "list"}, 1, "no version named 'Nobody'"},
        {{"mods", "Plain", "list"}, 1, "takes no mods"},
        {{"mods", "Modded", "toggle", "x.jar"}, 2, "usage:"},
        {{"mods", "Modded", "list", "--yaml"}, 2, "usage:"},
    };
    // Each case has at least three arguments, so `args[2]`, the subcommand, can label a failure.
    for (const auto& c : cases) {
        auto run = w.cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.args[2] << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(ModCommands, UpdateUpdatesEveryModItCanAndFailsForTheRest) {
    test::MirrorCli w;
    const auto mods = w.add_fabric_record("modded", "Modded") / "mods";
    // Two mods are pinned to an older version so that an update exists for them, while the library
    // is added without a version and has none. That gives the three counts expected below: one
    // updated, one failed, one without an update.
    ASSERT_EQ(w.cli({"mods", "Modded", "add", ModWorldIds::UPDATABLE, "QUPDV100"}).code, 0);
    ASSERT_EQ(w.cli({"mods", "Modded", "add", ModWorldIds::TAMPERED, "QTAMV100"}).code, 0);
    ASSERT_EQ(w.cli({"mods", "Modded", "add", ModWorldIds::LIBRARY}).code, 0);
    const std::string tampered_before = test::read_text(mods / "quelt_tampered-1.0.0.jar");

    // The tampered mod's new file does not match its digest; the other update still happens.
    auto run = w.cli({"mods", "Modded", "update"});
    // One failure is enough for exit code 1, even though another mod was updated. The summary goes
    // to the standard output and the failed mod to the error output.
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("updated quelt_updatable-1.0.0.jar: 1.0.0 -> 1.1.0 (now quelt_updatable-1.1.0.jar)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1 updated, 1 failed, 1 without an update\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("quelt_tampered-1.0.0.jar could not be updated to 1.1.0"), std::string::npos) << run.err;
    // The updated mod takes its new version's file name, so the name says what it holds.
    EXPECT_EQ(test::read_text(mods / "quelt_updatable-1.1.0.jar"), w.served("quelt_updatable-1.1.0.jar"));
    EXPECT_FALSE(stdfs::exists(mods / "quelt_updatable-1.0.0.jar"));
    // A failed update must leave the old file as it was and put nothing under the new name.
    EXPECT_EQ(test::read_text(mods / "quelt_tampered-1.0.0.jar"), tampered_before);
    EXPECT_FALSE(stdfs::exists(mods / "quelt_tampered-1.1.0.jar"));
    // The old file is kept as the backup of the mod under its new name, never listed as a mod.
    EXPECT_TRUE(stdfs::exists(mods / ".backups" / "quelt_updatable-1.1.0.jar.backup"));
    EXPECT_EQ(w.cli({"mods", "Modded", "list"}).out.find(".backup"), std::string::npos);

    // Naming a file limits the update to that mod: the count is 1 and the tampered mod is not
    // tried again, so the code is 0. The new name has to be given, since the old file is gone.
    auto single = w.cli({"mods", "Modded", "update", "quelt_updatable-1.1.0.jar"});
    EXPECT_EQ(single.code, 0) << single.err;
    EXPECT_EQ(single.out, "0 updated, 0 failed, 1 without an update\n");
}

TEST(ModCommands, ListJsonReadsRealMetadataOfEveryKind) {
    test::MirrorCli w;
    const auto mods = w.add_fabric_record("modded", "Modded") / "mods";
    auto real = [](const std::string& relative) { return test::read_text(REAL / relative); };
    // The two jars that carry this manifest are listed with its Implementation-Version, 20.1.7.
    // appleskin-neo.jar has no manifest, so its version stays the placeholder ${file.jarVersion}.
    const std::string manifest = "Manifest-Version: 1.0\r\nImplementation-Version: 20.1.7\r\n\r\n";
    // Kept in a map because the bytes are needed twice: to write the files, and to work out the
    // digests expected in the listing.
    const std::map<std::string, std::string> files = {
        {"appleskin-fabric.jar", jar({{"fabric.mod.json", real("fabric/appleskin-1.20.1.fabric.mod.json")}})},
        {"nouiontab.jar", jar({{"quilt.mod.json", real("quilt/nouiontab.quilt.mod.json")}})},
        {"appleskin-forge.jar",
         jar({{"META-INF/MANIFEST.MF", manifest}, {"META-INF/mods.toml", real("forge/appleskin-1.20.1.mods.toml")}})},
        // Early NeoForge still named its file mods.toml; it says which loader it needs.
        {"appleskin-neo-early.jar",
         jar({{"META-INF/MANIFEST.MF", manifest}, {"META-INF/mods.toml", real("neoforge/appleskin-1.20.2-neoforge.mods.toml")}})},
        {"appleskin-neo.jar", jar({{"META-INF/neoforge.mods.toml", real("neoforge/appleskin-1.21.neoforge.mods.toml")}})},
        {"soundfilters.jar.disabled", jar({{"mcmod.info", real("legacy-forge/soundfilters-1.8.mcmod.info")}})},
        {"plain.jar", jar({{"assets/readme.txt", "nothing here"}})},
        {"broken.jar", "this is not an archive"},
    };
    for (const auto& [name, bytes] : files) test::write_text(mods / name, bytes);
    // The same bytes as a listed jar, but in the backup folder: a listing that went into
    // subfolders would show one entry too many.
    test::write_text(mods / ".backups" / "appleskin-fabric.jar.backup", files.at("appleskin-fabric.jar"));

    auto run = w.cli({"mods", "Modded", "list", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Builds one expected row. The digest covers the whole file as written, so a disabled or
    // unreadable jar has one too, and `files.at` throws if a row names a file that was not
    // written.
    auto entry = [&](const std::string& file, bool enabled, json id, json name, json version, json loaders) {
        return json{{"file", file},     {"enabled", enabled}, {"id", id},   {"name", name},
                    {"version", version}, {"loaders", loaders},
                    {"sha1", crypto::to_hex(crypto::sha1(files.at(file)))}};
    };
    // A file without usable metadata is still listed, with null for id, name and version and no
    // loaders. Keep the rows in byte order of the file name, since the listing is sorted that way
    // before the comparison: "appleskin-neo-early.jar" precedes "appleskin-neo.jar" because "-"
    // comes before ".".
    const json expected = {
        entry("appleskin-fabric.jar", true, "appleskin", "AppleSkin", "${version}", {"fabric"}),
        entry("appleskin-forge.jar", true, "appleskin", "AppleSkin", "20.1.7", {"forge"}),
        entry("appleskin-neo-early.jar", true, "appleskin", "AppleSkin", "20.1.7", {"neoforge"}),
        entry("appleskin-neo.jar", true, "appleskin", "AppleSkin", "${file.jarVersion}", {"neoforge"}),
        entry("broken.jar", true, nullptr, nullptr, nullptr, json::array()),
        entry("nouiontab.jar", true, "nouiontab", "No UI on Tab", "${version}", {"quilt"}),
        entry("plain.jar", true, nullptr, nullptr, nullptr, json::array()),
        entry("soundfilters.jar.disabled", false, "soundfilters", "Sound Filters", "0.8_for_1,8", {"forge"}),
    };
    json listed = json::parse(run.out);
    // JSON arrays are equal only in the same order, so sorting leaves the order in which the
    // command lists the files out of the test.
    std::sort(listed.begin(), listed.end(), [](const json& a, const json& b) { return a["file"] < b["file"]; });
    EXPECT_EQ(listed, expected) << listed.dump(2);
}

}  // namespace
}  // namespace quelt
