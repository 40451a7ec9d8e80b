/*
 * Checks the work on a version's mods and packs on disk: finding the folders from its record,
 * listing, toggling, backing up, restoring and deleting, with the claim that keeps two installs
 * out of one folder. An entry from a scan holds the path and state of that moment, and the later
 * operations take such entries. After a toggle or a change the tests therefore scan again before
 * going on. Entries are named without the .disabled ending, so a mod keeps one name in both
 * states.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <thread>

#include "engine/mods/mod_files.h"
#include "engine/mods/mod_folders.h"
#include "engine/mods/mod_install.h"
#include "engine/mods/mod_list.h"
#include "engine/mods/resource_packs.h"
#include "support/temp_dir.h"
#include "zip_builder.h"
#include "support/lang_texts.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// The jar holds only the metadata file. Going through dump() keeps the JSON valid whatever
// characters the name has.
void fabric_jar(const stdfs::path& path, const std::string& id, const std::string& name, const std::string& version = "1.0") {
    mirror::write_zip(path, {{"fabric.mod.json", json{{"id", id}, {"name", name}, {"version", version}}.dump()}});
}

// Puts name and state into one string, so a single comparison covers order, names and which mods
// are off.
std::vector<std::string> listed(const std::vector<ModEntry>& mods) {
    std::vector<std::string> names;
    for (const auto& mod : mods) names.push_back(mod.filename + (mod.enabled ? "" : " (off)"));
    return names;
}

// Two installs into one folder at once each planned without the other's files.
TEST(ModInstall, OneInstallAtATimePerModsFolder) {
    test::TempDir dir;
    stdfs::create_directories(dir / "a" / "mods");
    // The claim has to be kept in a variable: it is what holds the folder while the attempts below
    // are made.
    auto first = claim_mod_install(dir / "a" / "mods");
    // Three spellings of one folder: plain, with a trailing slash, and through x/.. where x does
    // not exist. Comparing the paths as text would let the last two through.
    for (const auto& again : {dir / "a" / "mods", dir / "a" / "mods" / "", dir / "a" / "x" / ".." / "mods"}) {
        try {
            claim_mod_install(again);
            ADD_FAILURE() << "a second install into " << again << " was let through";
        } catch (const ModInstallError& busy) {
            EXPECT_EQ(busy.kind(), ModInstallError::Kind::Busy);
            EXPECT_NE(std::string(busy.what()).find("Another mod install into"), std::string::npos);
        }
    }
    // Another folder is free at the same time, and it need not exist yet to be claimed.
    auto other_version = claim_mod_install(dir / "b" / "mods");
    EXPECT_NE(other_version, nullptr);
    // first is still in scope here, so release() itself has to free the folder and not the end of
    // the object's life.
    first->release();
    EXPECT_NE(claim_mod_install(dir / "a" / "mods"), nullptr);
}

TEST(ModList, ListsEachModOnceSortedByNameElseFileName) {
    test::TempDir dir;
    const auto mods = dir / "mods";
    fabric_jar(mods / "a.jar", "a", "Zeta");
    // With both forms present the enabled file is listed and the disabled one left out, hence
    // "a.jar" without "(off)".
    fabric_jar(mods / "a.jar.disabled", "a", "Zeta old");
    fabric_jar(mods / "b.jar.disabled", "b", "alpha");
    // Without metadata the file name serves for sorting. Case is ignored: alpha, Middle.jar, Zeta.
    // By plain byte order alpha would come last.
    mirror::write_zip(mods / "Middle.jar", {{"x.class", "x"}});
    test::write_text(mods / "notes.txt", "not a mod");
    // Only the folder itself is scanned, so a jar further down is not listed.
    fabric_jar(mods / "sub" / "deep.jar", "deep", "Deep");
    const auto found = scan_mods(mods);
    EXPECT_EQ(listed(found), (std::vector<std::string>{"b.jar (off)", "Middle.jar", "a.jar"}));
    // The filename has lost its .disabled ending, but the path is that of the real file.
    EXPECT_EQ(found[0].path, mods / "b.jar.disabled");
    EXPECT_EQ(found[1].display_name(), "Middle.jar");
    EXPECT_EQ(found[2].alert_name(), "Zeta");
    EXPECT_TRUE(scan_mods(dir / "missing").empty());
}

TEST(ModList, MetadataIsReadOncePerSizeAndTime) {
    test::TempDir dir;
    ModMetadataCache cache;
    for (int i = 0; i < 30; ++i) fabric_jar(dir / "mods" / ("m" + std::to_string(i) + ".jar"), "m", "M");
    scan_mods(dir / "mods", cache);
    EXPECT_EQ(cache.reads(), 30u);
    scan_mods(dir / "mods", cache);
    EXPECT_EQ(cache.reads(), 30u);
    fabric_jar(dir / "mods" / "m3.jar", "m3", "Changed", "2.0.0");
    // Moves the time on by five seconds so that the change shows even if the rewrite fell within
    // one tick of the file system's clock.
    stdfs::last_write_time(dir / "mods" / "m3.jar", stdfs::last_write_time(dir / "mods" / "m3.jar") + std::chrono::seconds(5));
    const auto found = scan_mods(dir / "mods", cache);
    // One read more than before: the other 29 jars come from the cache.
    EXPECT_EQ(cache.reads(), 31u);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const ModEntry& m) { return m.meta.name == "Changed"; }), 1);
}

TEST(ModFiles, ToggleNeverReplacesAFile) {
    test::TempDir dir;
    test::write_text(dir / "a.jar", "new");
    test::write_text(dir / "a.jar.disabled", "old");
    // A plain rename on POSIX systems would silently replace the disabled file, so the toggle has
    // to notice it and throw.
    EXPECT_THROW(toggle_disabled_name(dir / "a.jar", true), std::runtime_error);
    EXPECT_EQ(test::read_text(dir / "a.jar.disabled"), "old");
    stdfs::remove(dir / "a.jar.disabled");
    const auto off = toggle_disabled_name(dir / "a.jar", true);
    EXPECT_EQ(off, dir / "a.jar.disabled");
    // The path returned by the first toggle is passed on here, since the old one no longer exists.
    EXPECT_EQ(toggle_disabled_name(off, false), dir / "a.jar");
    EXPECT_EQ(test::read_text(dir / "a.jar"), "new");
}

TEST(ModFiles, BackupRestoresOntoTheCurrentPathAndStays) {
    test::TempDir dir;
    const auto mods = dir / "mods";
    fabric_jar(mods / "a.jar", "a", "A");
    auto entry = scan_mods(mods).at(0);
    EXPECT_FALSE(has_backup(mods, "a.jar"));
    // The folder for backups is already there although no backup has been made.
    EXPECT_TRUE(stdfs::is_directory(mods / ".backups"));
    // Three hours back, so that a copy stamped with the current time cannot pass for one that
    // keeps the time of the mod.
    const auto time = stdfs::last_write_time(entry.path) - std::chrono::hours(3);
    stdfs::last_write_time(entry.path, time);
    make_backup(mods, entry);
    EXPECT_TRUE(has_backup(mods, "a.jar"));
    EXPECT_EQ(stdfs::last_write_time(backup_file(mods, "a.jar")), time);
    const std::string original = test::read_text(entry.path);

    // The mod is disabled and changed; restoring keeps it disabled.
    const auto off = toggle_disabled_name(entry.path, true);
    test::write_text(off, "broken");
    // Scanned again because the toggle moved the file. The old entry still names a.jar, and the
    // backup has to go back to the path the mod has now.
    entry = scan_mods(mods).at(0);
    restore_backup(mods, entry);
    EXPECT_EQ(test::read_text(off), original);
    EXPECT_FALSE(stdfs::exists(mods / "a.jar"));
    // The backup is found under "a.jar" even while the mod is disabled, and restoring does not use
    // it up.
    EXPECT_TRUE(has_backup(mods, "a.jar"));
    delete_mod(entry);
    EXPECT_TRUE(scan_mods(mods).empty());
    EXPECT_TRUE(has_backup(mods, "a.jar"));

    ModEntry other{.filename = "b.jar", .path = mods / "b.jar"};
    EXPECT_THROW(restore_backup(mods, other), BackupMissing);
}

TEST(Packs, ResourceAndShaderPacksArePackedOrFoldersAndToggleAndGo) {
    test::TempDir dir;
    // The path in the record is absolute, so the root "/mc" plays no part in the result.
    const auto folders = mod_folders(Version("v", json{{"path", (dir / "game").string()}}), "/mc");
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->shaderpacks, dir / "game" / "shaderpacks");
    for (const auto& packs : {folders->resourcepacks, folders->shaderpacks}) {
        SCOPED_TRACE(packs.string());
        test::write_text(packs / "Zed.zip", std::string(2048, 'z'));
        // Stands beside an enabled pack of the same name, so it stays out of the list until that
        // one is deleted.
        test::write_text(packs / "Zed.zip.disabled", "shadowed");
        test::write_text(packs / "old.zip.disabled", "o");
        test::write_text(packs / "notes.txt", "not a pack");
        test::write_text(packs / "Faithful" / "pack.mcmeta", "{}");
        test::write_text(packs / "Faithful" / "assets" / "a.png", std::string(100, 'p'));
        stdfs::create_directories(packs / ".hidden");
        auto found = scan_packs(packs);
        // Faithful, old.zip and Zed.zip; the shadowed copy, the text file and the hidden folder
        // are left out. An ASSERT, since the entries are indexed below.
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[0].filename, "Faithful");
        EXPECT_TRUE(found[0].folder);
        // A folder's size is the sum of its files at any depth: 2 bytes of pack.mcmeta and 100 of
        // a.png.
        EXPECT_EQ(found[0].size, 102u);
        EXPECT_EQ(found[1].filename, "old.zip");
        EXPECT_FALSE(found[1].enabled);
        EXPECT_EQ(found[2].size, 2048u);
        // A folder pack opens itself. A zip cannot be opened as a folder, so the one it lies in is
        // opened.
        EXPECT_EQ(pack_folder_to_open(packs, found[0]), packs / "Faithful");
        EXPECT_EQ(pack_folder_to_open(packs, found[2]), packs);

        toggle_pack(packs, found[0]);
        // A folder pack is switched off by a marker file and stays where it is, whereas a zip is
        // renamed.
        EXPECT_TRUE(stdfs::is_regular_file(packs / "Faithful.disabled"));
        toggle_pack(packs, found[1]);
        // Both entries are out of date after the toggles, and delete_pack below is given entries
        // from this new scan.
        found = scan_packs(packs);
        EXPECT_FALSE(found[0].enabled);
        EXPECT_TRUE(found[1].enabled);
        EXPECT_TRUE(stdfs::exists(packs / "old.zip"));

        // The marker has to go with the folder, or a pack added later under that name would start
        // out disabled.
        delete_pack(packs, found[0]);
        EXPECT_FALSE(stdfs::exists(packs / "Faithful"));
        EXPECT_FALSE(stdfs::exists(packs / "Faithful.disabled"));
        // Only the enabled file goes. The disabled copy is a file of its own and must stay.
        delete_pack(packs, found[2]);
        EXPECT_FALSE(stdfs::exists(packs / "Zed.zip"));
        EXPECT_TRUE(stdfs::exists(packs / "Zed.zip.disabled"));
        EXPECT_EQ(scan_packs(packs).size(), 2u) << "the disabled copy shows once its enabled twin is gone";
    }
}

TEST(ModFolders, SupportAndLoaderKeyFollowTheRecord) {
    struct Case {
        json record;
        bool supported;
        std::optional<std::string> key;
    };
    // Plain Minecraft and the modrinth and curseforge clients have no mod support here. For
    // QueltCraft the key comes from the loader text, so without a loader mods are supported but no
    // key is known; Quilt gets its key from the client name alone.
    const Case cases[] = {
        {{{"client", "Minecraft"}, {"loader", "1.20.1"}}, false, std::nullopt},
        {{{"client", "modrinth"}}, false, std::nullopt},
        {{{"client", "curseforge"}}, false, std::nullopt},
        {{{"client", "Fabric"}, {"loader", "fabric-loader-0.14.21-1.20.1"}}, true, "fabric"},
        {{{"client", "NeoForge"}, {"loader", "neoforge-21.1.77"}}, true, "neoforge"},
        {{{"client", "Forge"}, {"loader", "1.20.1-forge-47.2.0"}}, true, "forge"},
        {{{"client", "Quilt"}}, true, "quilt"},
        {{{"client", "QueltCraft"}, {"loader", "fabric-loader-0.15.0-1.20.1"}}, true, "fabric"},
        {{{"client", "QueltCraft"}}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        const Version record("v", c.record);
        EXPECT_EQ(mods_supported(record), c.supported);
        EXPECT_EQ(modrinth_loader_key(record), c.key);
    }
    EXPECT_EQ(loader_title(std::string("fabric")), "Fabric");
    EXPECT_EQ(loader_title(std::string("neoforge")), "NeoForge");
    EXPECT_EQ(loader_title(std::nullopt), "Unknown");
    const Version relative("v", json{{"path", "games/v"}});
    // A relative path is joined to the root, and a record without any path gives no folders.
    EXPECT_EQ(mod_folders(relative, "/mc")->mods, stdfs::path("/mc/games/v/mods"));
    EXPECT_FALSE(mod_folders(Version("v"), "/mc"));
}

TEST(ModList, CardTexts) {
    const test::LangTexts en("en_US");
    // 1048524 / 1024 is 1023.949 and shows as 1023.9 KB. 1048575 / 1024 would round to 1024.0 KB,
    // so it moves up to 1.0 MB one byte before the real border.
    for (const auto& [bytes, text] : std::vector<std::pair<std::uintmax_t, std::string>>{
             {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1048524, "1023.9 KB"}, {1048575, "1.0 MB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}})
        EXPECT_EQ(size_text(bytes, en), text) << bytes;
    // 52224 / 1024 is exactly 51. The unit is translated, the decimal point is not.
    EXPECT_EQ(size_text(52224, test::LangTexts("uk_UA")), "51.0 КБ");
    // The limit counts the characters kept and the dots come on top, so the result is 103 long. A
    // text of exactly 100 is left alone.
    EXPECT_EQ(shorten(std::string(101, 'x'), 100), std::string(100, 'x') + "...");
    EXPECT_EQ(shorten(std::string(100, 'x'), 100), std::string(100, 'x'));
    // Characters, not bytes: a cut never splits one.
    EXPECT_EQ(shorten("\u0436\u0436\u0436", 2), "\u0436\u0436...");
}

}  // namespace
}  // namespace quelt
