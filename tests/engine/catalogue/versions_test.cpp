/*
 * Drives the catalogue of versions through its single instance: records are built from a name and
 * JSON, saved to versions.json in a temporary game folder, and checked both through the
 * catalogue's lookups and by parsing the file. A record's key is made from its name and decides
 * its identity when it is saved, found, refused or removed; the source id is a second way to find
 * it. Saving works on the current instance, so a test that saves opens the catalogue first, and
 * the fixture drops it at both ends. The removal tests also watch the folders, as a record may
 * take just its own game folder with it.
 */
#include "engine/catalogue/versions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

#include "engine/settings/util_service.h"
#include "engine/launch/version_actions.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

class VersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance outlives a single test, and a second create_instance() throws while one
        // exists, so each test begins and ends without one.
        Versions::reset_instance();
        std::filesystem::create_directories(game_dir());
    }
    void TearDown() override { Versions::reset_instance(); }

    std::filesystem::path game_dir() const { return dir_ / "minecraft"; }
    std::filesystem::path file() const { return game_dir() / "versions.json"; }
    // Works once per test unless reset_instance() comes in between. Tests that ignore the result
    // still call it, because saving a record needs an open catalogue.
    Versions& open() const { return Versions::create_instance(game_dir()); }
    // Dereferences the parse result without a check, so the file must exist and hold valid JSON
    // when this is called.
    json on_disk() const { return *parse_json(test::read_text(file())); }
    static std::vector<std::string> keys(const json& object) {
        std::vector<std::string> result;
        for (const auto& [key, value] : object.items()) result.push_back(key);
        return result;
    }

    test::TempDir dir_;
};

TEST_F(VersionsTest, FileHoldsTheTenMembersInOrderWithNullsAndKeepsTopLevelOrder) {
    auto& versions = open();
    Version survival("Survival", {{"name", "Survival"}, {"version", "1.20.1"}, {"loader", "1.20.1"}});
    survival.save();
    Version("Creative", {{"version", "1.21"}}).save();
    // The record is separate from what the catalogue stored: the new path reaches the file with
    // the next save(). Saving an existing key again must also leave it in its place, ahead of
    // "creative".
    survival.path = (game_dir() / "games" / "survival").string();
    survival.save();

    std::string text = test::read_text(file());
    // rfind() with position 0 can match at the start alone, so this is a test for the beginning of
    // the text, including its indentation by four spaces.
    EXPECT_EQ(text.rfind("{\n    \"survival\": {\n        \"id\": \"survival\",", 0), 0u) << text;
    json disk = on_disk();
    EXPECT_EQ(keys(disk), (std::vector<std::string>{"survival", "creative"}));
    EXPECT_EQ(keys(disk["survival"]), (std::vector<std::string>{"id", "name", "version", "loader", "client", "path",
                                                                "loader_version", "force_update", "options", "image"}));
    EXPECT_EQ(disk["survival"]["client"], "1.20.1");  // taken from the loader
    EXPECT_TRUE(disk["creative"]["loader"].is_null());
    EXPECT_TRUE(disk["creative"]["image"].is_null());
    // No options were given, so the record was filled with the default graphics choice before it
    // was written.
    EXPECT_EQ(disk["creative"]["options"], json({{"gpuMode", "dgpu"}}));
    EXPECT_EQ(disk["survival"]["path"], (game_dir() / "games" / "survival").string());
    EXPECT_EQ(versions.all().size(), 2u);
}

TEST_F(VersionsTest, ConstructorFillsMissingFields) {
    struct Case {
        json data;
        std::string id, name;
        std::optional<std::string> client;
        json options;
    };
    // In order: nothing given, so id and name fall back to the key; an empty client replaced by
    // the loader, and null options by the default; given values kept as they are, even a loader
    // that differs from the client; and an empty options object, which gets the default just as
    // null does.
    const Case cases[] = {
        {json::object(), "pack", "pack", std::nullopt, {{"gpuMode", "dgpu"}}},
        {{{"loader", "fabric-loader-0.15.0-1.20.1"}, {"client", ""}, {"options", nullptr}},
         "pack", "pack", "fabric-loader-0.15.0-1.20.1", {{"gpuMode", "dgpu"}}},
        {{{"id", "AANobbMI"}, {"name", "My Pack"}, {"client", "Fabric"}, {"loader", "x"},
          {"options", {{"gpuMode", "igpu"}, {"jvmArguments", {"-Xmx4G"}}}}},
         "AANobbMI", "My Pack", "Fabric", {{"gpuMode", "igpu"}, {"jvmArguments", {"-Xmx4G"}}}},
        {{{"options", json::object()}, {"force_update", true}}, "pack", "pack", std::nullopt, {{"gpuMode", "dgpu"}}},
    };
    for (const auto& c : cases) {
        Version record("Pack", c.data);
        EXPECT_EQ(record.version_id, "pack");
        EXPECT_EQ(record.id, c.id) << c.data;
        EXPECT_EQ(record.name, c.name) << c.data;
        EXPECT_EQ(record.client, c.client) << c.data;
        EXPECT_EQ(record.options, c.options) << c.data;
        EXPECT_EQ(record.force_update, c.data.value("force_update", false));
    }
}

TEST_F(VersionsTest, StoredNullOptionsComeBackAsOnlyGpuModeAndAreSavedSo) {
    // Written before the catalogue is opened, so that it starts from a file it did not produce
    // itself.
    test::write_text(file(), R"({"old": {"id": "old", "name": "Old", "version": "1.8.9", "options": null},
                                "manual": {"note": "added by hand"}})");
    auto& versions = open();
    auto old = versions.get("old");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->options, json({{"gpuMode", "dgpu"}}));
    old->save();
    // Saving an unrelated record writes the file anew, which is where a hand-written entry could
    // lose members or its place.
    Version("New").save();
    json disk = on_disk();
    EXPECT_EQ(disk["old"]["options"], json({{"gpuMode", "dgpu"}}));
    EXPECT_EQ(disk["manual"], json({{"note", "added by hand"}}));  // unknown members survive
    EXPECT_EQ(keys(disk), (std::vector<std::string>{"old", "manual", "new"}));
}

TEST_F(VersionsTest, CyrillicNameGetsLatinKeyAndIsStoredUnescaped) {
    auto& versions = open();
    const std::string name = "\xd0\x9c\xd0\xbe\xd1\x8f \xd0\xb7\xd0\xb1\xd1\x96\xd1\x80\xd0\xba\xd0\xb0";  // "Моя збірка"
    Version record(name, {{"name", name}, {"version", "1.20.1"}});
    EXPECT_EQ(record.version_id, "moya_zbirka");
    record.save();
    EXPECT_NE(test::read_text(file()).find("\"name\": \"" + name + "\""), std::string::npos);
    EXPECT_EQ(versions.get_by_name(name)->version_id, "moya_zbirka");
    // The same name in lower case is not found: a lookup by name tells capitals apart, although
    // both spellings lead to one key.
    EXPECT_FALSE(versions.get_by_name("\xd0\xbc\xd0\xbe\xd1\x8f \xd0\xb7\xd0\xb1\xd1\x96\xd1\x80\xd0\xba\xd0\xb0"));
    EXPECT_EQ(record.text(), name + " (1.20.1)");
}

TEST_F(VersionsTest, LookupsByKeyThenSourceIdAndNamesThatShareAKey) {
    auto& versions = open();
    Version("Server Pack", {{"id", "pack-42"}, {"name", "Server Pack"}, {"client", "QueltCraft"}}).save();
    EXPECT_EQ(versions.get("pack-42")->version_id, "server_pack");  // the key is "pack_42"
    // This record's source id equals the first record's key, and its own key is the form "pack-42"
    // would take. Either lookup below could thus go two ways, and the key has to win over the
    // source id.
    Version("pack_42", {{"id", "server_pack"}, {"name", "Key wins"}}).save();
    EXPECT_EQ(versions.get("pack_42")->name, "Key wins");
    EXPECT_EQ(versions.get("server_pack")->name, "Server Pack");
    Version("Other", {{"id", "pack-7"}}).save();
    EXPECT_EQ(versions.get("pack-7")->version_id, "other");
    EXPECT_FALSE(versions.get("missing"));
}

// Two names with one folder key would share one record and one game folder (its worlds): the
// second is refused, by name, before anything is installed or overwritten.
TEST_F(VersionsTest, ANewRecordNeverTakesAKeyThatIsAlreadyHeld) {
    const std::string cyrillic_a = "\xd0\xa1\xd0\xb2\xd1\x96\xd1\x82";                // "Світ"
    const std::string cyrillic_b = "\xd1\x81\xd0\xb2\xd1\x96\xd1\x82";                // "світ"
    // Each pair differs in its spelling but ends in one key: "a-b" and "a_b" both give "a_b", and
    // the others differ in capitals.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"Survival", "survival"}, {"a-b", "a_b"}, {"My Pack", "my pack"}, {cyrillic_a, cyrillic_b}};
    auto& versions = open();
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first + " / " + second);
        Version kept(first, {{"name", first}, {"version", "1.20.1"}});
        kept.save();
        const json before = on_disk();
        Version taker(second, {{"name", second}, {"version", "1.12.2"}});
        // The precondition of the rest: with different keys nothing would be refused and the
        // checks below would mean nothing.
        ASSERT_EQ(taker.version_id, kept.version_id);
        // The check can be made without saving, so a caller can learn of the clash before it
        // starts any work.
        EXPECT_THROW(versions.check_key_free(taker), VersionKeyTaken);
        try {
            taker.save();
            FAIL() << "the second record took the key";
        } catch (const VersionKeyTaken& e) {
            EXPECT_EQ(e.key(), kept.version_id);
            EXPECT_EQ(e.existing_name(), first);
            EXPECT_NE(std::string(e.what()).find(first), std::string::npos);
        }
        try {
            install_version(taker);  // refused before any installer is asked
            FAIL() << "the second record was installed";
        } catch (const VersionKeyTaken&) {
        }
        // The whole file is compared, so neither the check, the refused save nor the refused
        // installation may leave a trace in any record.
        EXPECT_EQ(on_disk(), before);
        EXPECT_EQ(versions.get(kept.version_id)->name, first);
    }
    // The catalogue's own record saves again under its key, renamed or not.
    auto stored = *versions.get("survival");
    // The stored record keeps the key "survival" although its new name would give another one.
    // Saving under its own key is an update, not a second claim to it.
    stored.name = "Survival renamed";
    EXPECT_NO_THROW(stored.save());
    EXPECT_EQ(on_disk()["survival"]["name"], "Survival renamed");
}

TEST_F(VersionsTest, OptionHelpers) {
    // The mark functions further down save the record themselves, so a catalogue has to be open.
    open();
    Version record("Pack", {{"client", "queltcraft"},
                            {"options", {{"jvmArguments", {"-Xmx2G", "-XX:+UseG1GC"}},
                                         {"executablePath", "/usr/bin/java"},
                                         {"lastIntegrityCheck", "1700000000.5"}}}});
    EXPECT_EQ(record.jvm_args(), (std::vector<std::string>{"-Xmx2G", "-XX:+UseG1GC"}));
    EXPECT_EQ(record.executable_path(), "/usr/bin/java");
    // The check time was given as text and is read as a number; text that is no number, such as
    // "yesterday" below, counts as no time.
    EXPECT_EQ(record.last_integrity_check(), 1700000000.5);
    EXPECT_FALSE(record.is_home_pinned());
    for (const auto& [client, quelt] : std::vector<std::pair<json, bool>>{
             {"QueltCraft", true}, {"queltcraft", true}, {"Fabric", false}, {nullptr, false}}) {
        EXPECT_EQ(Version("x", {{"client", client}}).is_queltcraft(), quelt) << client;
    }
    Version plain("Plain");
    EXPECT_TRUE(plain.jvm_args().empty());
    EXPECT_FALSE(plain.executable_path());
    EXPECT_FALSE(plain.last_integrity_check());
    EXPECT_FALSE(Version("x", {{"options", {{"lastIntegrityCheck", "yesterday"}}}}).last_integrity_check());
    // Without a version the text is the name alone, and the name is the key "plain" because no
    // name was given in the data.
    EXPECT_EQ(plain.text(), "plain");

    // Nothing has saved this record yet. Both marks write it to the file at once, which is why it
    // can be read back without a call to save().
    record.mark_home_pinned();
    record.mark_integrity_check(1234);
    json saved = on_disk()["pack"]["options"];
    EXPECT_EQ(saved["homePinned"], true);
    EXPECT_EQ(saved["lastIntegrityCheck"], 1234);
    EXPECT_TRUE(Versions::instance().get("pack")->is_home_pinned());
    // Without an argument the current time is stored, so the test can do no more than compare it
    // with a past moment.
    record.mark_integrity_check();
    EXPECT_GT(*record.last_integrity_check(), 1700000000);
}

TEST_F(VersionsTest, DefaultImageIsLookedUpOnceAndShared) {
    test::TempDir resources;
    auto picture = resources / "assets" / "img" / "grass_block.png";
    test::write_text(picture, "png");
    UtilService::instance().set_resource_dir(resources.path());
    // The found path is remembered for the whole process, so one left by an earlier test has to be
    // dropped before the lookup.
    Version::reset_default_image();
    EXPECT_EQ(Version("a").get_image(), picture.string());
    std::filesystem::remove(picture);
    // The picture is gone, yet its path is still returned: the second record uses the remembered
    // result and does not look at the disk again.
    EXPECT_EQ(Version("b").get_image(), picture.string());
    EXPECT_EQ(Version("c", {{"image", "https://example.invalid/c.png"}}).get_image(), "https://example.invalid/c.png");
    // Otherwise later tests would get a path inside this test's temporary folder.
    Version::reset_default_image();
}

TEST_F(VersionsTest, RemovalDeletesOnlyVersionFoldersInsideTheGameDirectory) {
    auto outside = dir_ / "outside";
    test::write_text(outside / "save.dat", "precious");
    for (const char* shared : {"versions/1.20.1", "libraries", "assets", "runtime", "games/other"})
        test::write_text(game_dir() / shared / "keep.txt", "shared");
    // By its name this entry lies inside `games`, but it leads outside the game folder; a check of
    // the path's text alone would let it through.
    std::filesystem::create_symlink(outside, game_dir() / "games" / "linked");
    test::write_text(game_dir() / "games" / "pack" / "mods" / "a.jar", "jar");
    test::write_text(game_dir() / "games" / "copy" / "options.txt", "x");

    // `path` is what the record stores, relative or absolute, and `folder` is the place on disk it
    // leads to, which is examined after the removal.
    struct Case {
        std::string path;
        std::filesystem::path folder;
        bool deleted;
    };
    const Case cases[] = {
        {game_dir().string(), game_dir(), false},
        {".", game_dir(), false},
        {"games/..", game_dir(), false},
        {"../outside", outside, false},
        {(game_dir() / "games" / ".." / ".." / "outside").string(), outside, false},
        {"games/linked", outside, false},
        {"versions", game_dir() / "versions", false},
        {"versions/1.20.1", game_dir() / "versions" / "1.20.1", false},
        {"libraries", game_dir() / "libraries", false},
        {"assets", game_dir() / "assets", false},
        {"runtime", game_dir() / "runtime", false},
        {"games", game_dir() / "games", false},
        {"games/copy", game_dir() / "games" / "copy", true},
        {(game_dir() / "games" / "pack").string(), game_dir() / "games" / "pack", true},
        {"games/already-gone", game_dir() / "games" / "already-gone", false},
    };
    auto& versions = open();
    for (const auto& c : cases) {
        // One name serves all rows, which works because the removal before has freed the key. The
        // record has to go even where its folder is kept.
        Version("Doomed", {{"path", c.path}}).save();
        versions.remove("doomed");
        EXPECT_FALSE(versions.get("doomed")) << c.path;
        EXPECT_FALSE(on_disk().contains("doomed")) << c.path;
        // The folder stays unless the row says it is deleted; "games/already-gone" is the
        // exception, as it did not exist to begin with.
        EXPECT_EQ(std::filesystem::exists(c.folder), !c.deleted && c.path != "games/already-gone") << c.path;
    }
    EXPECT_EQ(test::read_text(outside / "save.dat"), "precious");
    EXPECT_EQ(test::read_text(game_dir() / "games" / "other" / "keep.txt"), "shared");
    EXPECT_TRUE(std::filesystem::exists(file()));
    // An unknown key must be accepted without an exception.
    versions.remove("never-there");
}

// Makes `file` undeletable, as a file held open elsewhere or a read-only disk would; false
// when this system does not let the test do it.
bool pin_file(const std::filesystem::path& file, bool pinned) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first and written back with one bit changed, so the file's other
    // attributes survive. Setting this bit needs a privilege and a file system that supports it,
    // hence the result that callers check.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = pinned ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// A folder that could not be deleted was once reported as deleted.
TEST_F(VersionsTest, AFolderThatStaysIsReportedAndTheRecordGoes) {
    auto& versions = open();
    const auto folder = game_dir() / "games" / "stuck";
    test::write_text(folder / "saves" / "level.dat", "world");
    test::write_text(folder / "options.txt", "keys");
    Version("Stuck", {{"path", "games/stuck"}}).save();
    // Pinning one file deep inside is enough: it cannot be unlinked, so the folders above it
    // cannot be removed either.
    if (!pin_file(folder / "saves" / "level.dat", true)) GTEST_SKIP() << "files cannot be pinned here";
    const auto removal = versions.remove("stuck");
    // Unpinned before the checks, because a failed ASSERT leaves the test at once and the
    // temporary folder could then not be cleaned up.
    pin_file(folder / "saves" / "level.dat", false);
    EXPECT_TRUE(removal.removed);
    // The record counts as removed although its folder stayed; the path left behind is reported
    // separately, so a caller can tell the user about it.
    ASSERT_TRUE(removal.folder_left);
    EXPECT_EQ(*removal.folder_left, folder);
    EXPECT_TRUE(std::filesystem::exists(folder / "saves" / "level.dat"));
    EXPECT_FALSE(versions.get("stuck"));
    EXPECT_FALSE(on_disk().contains("stuck"));

    Version("Gone", {{"path", "games/gone"}}).save();
    test::write_text(game_dir() / "games" / "gone" / "options.txt", "keys");
    const auto clean = versions.remove("gone");
    EXPECT_TRUE(clean.removed);
    EXPECT_FALSE(clean.folder_left);
    // The key is free by now, so a repeated removal reports that there was nothing to remove.
    EXPECT_FALSE(versions.remove("gone").removed);
}

// The folder used to be deleted under the catalogue's lock: the window's reads waited for the disk.
TEST_F(VersionsTest, ReadsDoNotWaitWhileAFolderIsDeleted) {
    auto& versions = open();
    Version("Kept").save();
    Version("Big", {{"path", "games/big"}}).save();
    const auto folder = game_dir() / "games" / "big";
    // 60 folders of 100 files make 6000 deletions, enough for the removal to be still running when
    // the read below returns.
    for (int d = 0; d < 60; ++d) {
        std::filesystem::create_directories(folder / std::to_string(d));
        for (int f = 0; f < 100; ++f) test::write_text(folder / std::to_string(d) / std::to_string(f), "x");
    }
    std::thread remover([&] { versions.remove("big"); });
    // The file entry goes before the folder: once it is gone, the deletion is under way.
    while (on_disk().contains("big")) std::this_thread::yield();
    // The listing comes first and the look at the folder right after it: if all() had waited for
    // the deletion, the folder would be gone by then.
    const auto listed = versions.all();
    const bool folder_still_there = std::filesystem::exists(folder);
    // Joined before the checks, since the last one needs the finished removal.
    remover.join();
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_TRUE(folder_still_there) << "the read waited for the whole folder to go";
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(VersionsTest, RemovingByKeyFindsARecordTheFileKeepsUnderAnotherSpelling) {
    // The first key is not in the form the catalogue makes: it finds the record as "hand_written",
    // while the file says "Hand Written". Removal has to erase the entry under the file's own
    // spelling, or it would return at the next load.
    test::write_text(file(), R"({"Hand Written": {"name": "Hand Written"}, "other": {"name": "Other"}})");
    auto& versions = open();
    ASSERT_TRUE(versions.get("hand_written"));
    versions.remove("hand_written");
    EXPECT_FALSE(versions.get("hand_written"));
    EXPECT_EQ(keys(on_disk()), std::vector<std::string>{"other"});
}

TEST_F(VersionsTest, DamagedFileCountsAsEmptyAndIsKeptAsACopyBeforeReplacing) {
    const std::string damaged = "{\"survival\": {\"name\": ";
    test::write_text(file(), damaged);
    auto& versions = open();
    EXPECT_TRUE(versions.all().empty());
    // Opening and listing leave the damaged text untouched; the copy is due when a save is about
    // to replace it.
    EXPECT_EQ(test::read_text(file()), damaged);
    Version("New").save();
    EXPECT_EQ(keys(on_disk()), std::vector<std::string>{"new"});
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game_dir())) {
        // The rest of the copy's name is left open, so the folder is searched by prefix and the
        // matches are counted: one save makes one copy.
        if (entry.path().filename().string().starts_with("versions.json.damaged-")) {
            ++copies;
            EXPECT_EQ(test::read_text(entry.path()), damaged);
        }
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(VersionsTest, OnlyOneCatalogueAtATime) {
    auto& first = open();
    try {
        Versions::create_instance(game_dir());
        FAIL() << "a second catalogue was built";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Use Versions.instance() instead of creating manually.");
    }
    EXPECT_EQ(&Versions::instance(), &first);
    Version("Kept").save();
    // From here on `first` refers to a catalogue that is gone, so only its address is used. The
    // record found below must therefore come from the file.
    Versions::reset_instance();
    auto& reopened = open();
    EXPECT_NE(&reopened, &first);
    EXPECT_TRUE(reopened.get("kept"));
}

TEST_F(VersionsTest, ConcurrentSavesAllReachTheFile) {
    auto& versions = open();
    auto writer = [](const std::string& prefix) {
        // The two prefixes give 2 * 20 = 40 different keys, so no save is refused. Each save
        // rewrites the shared file, and one that started from an old state would drop the other
        // thread's record and leave fewer than 40.
        for (int i = 0; i < 20; ++i) Version(prefix + std::to_string(i), {{"version", "1.20.1"}}).save();
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(on_disk().size(), 40u);
    EXPECT_EQ(versions.all().size(), 40u);
}

}  // namespace
}  // namespace quelt
