/*
 * Checks a JSON settings store through its values in memory, its file on disk and the lines it
 * logs. Each test gets one empty folder for settings and another for app.log, so the log never
 * shows up among the settings files. A change is saved at once unless persist is false, and a save
 * merges this store's changes into what the file holds by then. Several tests therefore open a
 * second Config on the same path to see what really arrived.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/settings/util_service.h"
#include "engine/settings/config.h"
#include "base/log/logger.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

class ConfigTest : public ::testing::Test {
protected:
    // The log must be ready before a Config is built, because loading already writes to it.
    // TearDown detaches the logger before the log folder is destroyed.
    void SetUp() override { Logger::setup_for_places({logs.path()}); }
    void TearDown() override { Logger::reset_for_tests(); }
    std::string log_text() const { return test::read_text(logs / "app.log"); }

    test::TempDir dir;
    test::TempDir logs;
};

TEST_F(ConfigTest, PathIsTheFileElseTheStorageFolderElseTheGameFolder) {
    // Both places are given, and the file wins over the folder.
    Config by_file({.filename = dir / "custom.json", .storage_dir = dir / "ignored"});
    EXPECT_EQ(by_file.path(), dir / "custom.json");
    Config by_folder({.storage_dir = dir / "store"});
    EXPECT_EQ(by_folder.path(), dir / "store" / "config.json");
    Config by_default;
    EXPECT_EQ(by_default.path(), std::filesystem::path(util::minecraft_dir()) / "config.json");
}

TEST_F(ConfigTest, MissingFileIsEmptyAndSilentAndNotCreatedUntilAChange) {
    Config config({.storage_dir = dir.path()});
    EXPECT_TRUE(config.keys().empty());
    // An absent key gives JSON null instead of throwing, and get_text gives the caller's default.
    EXPECT_EQ(config.get("lang"), nullptr);
    EXPECT_EQ(config.get_text("lang", "uk_UA"), "uk_UA");
    EXPECT_FALSE(std::filesystem::exists(dir / "config.json"));
    EXPECT_EQ(log_text(), "");
}

TEST_F(ConfigTest, DamagedFilesGiveEmptySettingsAndAreReplacedOnlyAtTheNextSave) {
    // The array and the text are valid JSON but not objects, and they are treated as damaged too.
    // In the last case 0xFF and 0xFE never occur in UTF-8; the second escape ends at U, which is
    // no hex digit.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"broken", "{\"lang\": \"en_US\""},
        {"object with stray text", "{\"lang\": \"en_US\"} trailing"},
        {"array", "[\"lang\", \"en_US\"]"},
        {"text", "\"en_US\""},
        {"not UTF-8", "{\"lang\": \"en\xff\xfeUS\"}"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        auto file = dir / "config.json";
        test::write_text(file, content);
        // Drops the earlier rounds' lines, so the warning found below belongs to this case.
        Logger::clear();
        Config config({.filename = file});
        EXPECT_TRUE(config.items().empty());
        EXPECT_NE(log_text().find("WARNING  Config file '" + file.string() +
                                  "' is not valid JSON; starting with empty config."),
                  std::string::npos);
        EXPECT_EQ(test::read_text(file), content);  // nothing lost by merely starting
        config.set("auto_update", "no");
        // Nothing is salvaged from the damaged text: even where "lang" was readable, the new file
        // holds only the new key.
        EXPECT_EQ(test::read_text(file), "{\n    \"auto_update\": \"no\"\n}");
        // The damaged settings are kept for the user before they are replaced.
        bool kept = false;
        // The rounds share one folder and copies pile up, so this looks for one with the right
        // content instead of counting them. An empty file has nothing worth keeping and needs no
        // copy.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("config.json.damaged-"))
                kept = kept || test::read_text(entry.path()) == content;
        }
        EXPECT_TRUE(kept || content.empty());
    }
}

// Another process (the command line, a second window) changes other keys between this one's
// load and its save: both changes survive, and this store then sees the other's.
TEST_F(ConfigTest, SavesKeepWhatAnotherProcessWroteMeanwhile) {
    // Both stores load before anything is written, so neither knows of the other's key from its
    // own load.
    Config window({.storage_dir = dir.path()});
    Config command_line({.storage_dir = dir.path()});
    window.set("lang", "uk_UA");
    command_line.set("java_versions", json::array({{{"Java 17", "/usr/bin/java"}}}));
    // These two changes wait in memory while the file already holds the other store's
    // java_versions. The save must apply them on top of that content, not write back its own older
    // view.
    window.set("default_max_ram_gb", 4, /*persist=*/false);
    window.delete_key("gone", /*persist=*/false);
    window.save();
    Config fresh({.storage_dir = dir.path()});
    EXPECT_EQ(fresh.get("lang"), "uk_UA");
    EXPECT_EQ(fresh.get("java_versions"), json::array({{{"Java 17", "/usr/bin/java"}}}));
    EXPECT_EQ(fresh.get("default_max_ram_gb"), 4);
    // Saving also refreshed this store's memory with the other's key, without a reload.
    EXPECT_EQ(window.get("java_versions"), fresh.get("java_versions"));

    // A key this store deleted stays deleted even though the file still had it.
    command_line.set("gone", true);
    window.delete_key("gone");
    EXPECT_FALSE(Config({.storage_dir = dir.path()}).contains("gone"));
}

TEST_F(ConfigTest, UnreadableAndUnwritablePlaceIsLoggedAndTheChangeLivesInMemory) {
    // A folder with the file's name can be neither read nor replaced as a file. Unlike permission
    // bits, this also stops a user with full rights.
    auto folder_in_the_way = dir / "config.json";
    std::filesystem::create_directories(folder_in_the_way);
    Config config({.filename = folder_in_the_way});
    EXPECT_NE(log_text().find("ERROR    Unable to read config file '" + folder_in_the_way.string() + "': "),
              std::string::npos);
    // A failed save is logged and does not throw, and the new value stays usable for this run.
    config.set("lang", "en_US");
    EXPECT_NE(log_text().find("ERROR    Unable to save config file '" + folder_in_the_way.string() + "': "),
              std::string::npos);
    EXPECT_EQ(config.get_text("lang"), "en_US");
}

TEST_F(ConfigTest, WritesIndentedInKeyOrderWithNonAsciiKept) {
    // Neither folder level exists yet; the first save has to create both.
    Config config({.storage_dir = dir / "new" / "folder"});
    config.set("minecraft_path", "/home/Користувач/ігри");
    config.update(json{{"lang", "en_US"}, {"java_versions", json::array({{{"jdk-17", "/usr/bin/java"}}})}});
    // Half a second has an exact binary form, so the value can be compared for equality after the
    // round trip.
    config.set("java_versions_last_scan", 1714000000.5);
    EXPECT_EQ(test::read_text(dir / "new" / "folder" / "config.json"),
              "{\n"
              "    \"minecraft_path\": \"/home/Користувач/ігри\",\n"
              "    \"lang\": \"en_US\",\n"
              "    \"java_versions\": [\n"
              "        {\n"
              "            \"jdk-17\": \"/usr/bin/java\"\n"
              "        }\n"
              "    ],\n"
              "    \"java_versions_last_scan\": 1714000000.5\n"
              "}");
    Config again({.storage_dir = dir / "new" / "folder"});
    // Keys keep the order in which they were added, also after loading; sorting would put
    // java_versions first.
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"minecraft_path", "lang", "java_versions",
                                                      "java_versions_last_scan"}));
    EXPECT_EQ(again.get_text("minecraft_path"), "/home/Користувач/ігри");
    EXPECT_EQ(again.get("java_versions_last_scan").get<double>(), 1714000000.5);
}

TEST_F(ConfigTest, DeleteOfAnAbsentKeyStillRewritesTheFile) {
    auto file = dir / "config.json";
    // Written on one line, so the indented form below proves that the file was rewritten although
    // the key was absent.
    test::write_text(file, "{\"lang\":\"en_US\",\"microsoft_client_id\":\"x\"}");
    Config config({.filename = file});
    config.delete_key("microsoft_redirect_url");
    EXPECT_EQ(test::read_text(file), "{\n    \"lang\": \"en_US\",\n    \"microsoft_client_id\": \"x\"\n}");
    config.delete_key("microsoft_client_id");
    EXPECT_FALSE(config.contains("microsoft_client_id"));
    EXPECT_EQ(test::read_text(file), "{\n    \"lang\": \"en_US\"\n}");
}

TEST_F(ConfigTest, ChangesWithoutPersistStayInMemoryUntilSaved) {
    auto file = dir / "config.json";
    Config config({.filename = file});
    config.set("lang", "en_US", /*persist=*/false);
    config.update(json{{"auto_update", "no"}}, /*persist=*/false);
    EXPECT_FALSE(std::filesystem::exists(file));
    config.save();
    // reload() reads the file again, so equality shows that both waiting changes were saved.
    EXPECT_EQ(config.reload(), (json{{"lang", "en_US"}, {"auto_update", "no"}}));
}

TEST_F(ConfigTest, ChangesFromTwoThreadsBothReachTheFile) {
    auto file = dir / "config.json";
    Config config({.filename = file});
    // Every set saves the whole file, so a save based on stale content would drop the other
    // thread's keys. Two prefixes with 50 numbers each must leave 100 keys.
    auto writer = [&config](const std::string& prefix) {
        for (int i = 0; i < 50; ++i) config.set(prefix + std::to_string(i), i);
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    // The file is parsed, not the store asked, since memory could be complete while the disk is
    // not. The result is empty if the text is not a JSON object.
    auto on_disk = parse_json_object(test::read_text(file));
    ASSERT_TRUE(on_disk.has_value());
    EXPECT_EQ(on_disk->size(), 100u);
    EXPECT_EQ((*on_disk)["a49"], 49);
    EXPECT_EQ((*on_disk)["b49"], 49);
}

}  // namespace
}  // namespace quelt
