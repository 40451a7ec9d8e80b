/*
 * Exercises the service that holds the launcher's folders, against a throwaway base folder named
 * by an environment variable. Init creates the game folders and publishes their paths, and a
 * changed override takes effect only at the next init. Other tests cover resource lookup, opening
 * folders through a fake file browser, and helpers for names, keys and skin addresses. The
 * environment and the endpoints are process-wide, so their old values are put back afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "engine/settings/open_folder.h"
#include "engine/settings/translator.h"
#include "engine/settings/util_service.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

// Points the service at a fresh base folder for one test.
class UtilServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("QVR_APP_BASE");
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("QVR_APP_BASE", base_.path().c_str(), 1);
        // Must follow setenv: init takes the base folder from the variable.
        util::init();
    }
    void TearDown() override {
        if (saved_) ::setenv("QVR_APP_BASE", saved_->c_str(), 1); else ::unsetenv("QVR_APP_BASE");
    }
    UtilService& service() { return UtilService::instance(); }
    // Symbolic links are resolved here, so the comparisons below expect the service's paths in
    // resolved form too.
    std::filesystem::path base() const { return std::filesystem::canonical(base_.path()); }

    test::TempDir base_;
    std::optional<std::string> saved_;
};

TEST_F(UtilServiceTest, InitCreatesFoldersAndPublishesPaths) {
    EXPECT_TRUE(std::filesystem::is_directory(base() / "minecraft" / "games"));
    EXPECT_EQ(util::app_dir(), base().string());
    EXPECT_EQ(util::minecraft_dir(), (base() / "minecraft").string());
    EXPECT_EQ(util::games_path(), (base() / "minecraft" / "games").string());
}

TEST_F(UtilServiceTest, OverrideKeepsOtherKeysAndClearingBringsLegacyBack) {
    auto file = base() / ".queltlauncher-paths.json";
    test::write_text(file, "{\n    \"other\": 1\n}");
    // The legacy setting counts only while the paths file holds no override: first "Ігри" wins
    // over it, and after clearing, "legacy" applies. Both are relative and are resolved against
    // the base folder.
    test::write_text(base() / "minecraft" / "config.json", R"({"minecraft_game_dir": "legacy"})");

    service().set_minecraft_dir_override("Ігри");
    // The new key goes after the existing one, and the Cyrillic name is written as is, not as
    // escapes.
    EXPECT_EQ(test::read_text(file), "{\n    \"other\": 1,\n    \"minecraft_game_dir\": \"Ігри\"\n}");
    EXPECT_EQ(service().paths().minecraft_dir, base() / "minecraft");  // not before the next init
    util::init();
    EXPECT_EQ(service().paths().minecraft_dir, base() / "Ігри");

    service().set_minecraft_dir_override(std::nullopt);
    EXPECT_EQ(test::read_text(file), "{\n    \"other\": 1\n}");
    util::init();
    EXPECT_EQ(service().paths().minecraft_dir, base() / "legacy");
}

TEST_F(UtilServiceTest, OverrideOverABrokenFileStartsFresh) {
    auto file = base() / ".queltlauncher-paths.json";
    test::write_text(file, "[broken");
    // Unparsable content is discarded instead of failing the call, so the file ends up with the
    // new key alone.
    service().set_minecraft_dir_override("x");
    EXPECT_EQ(test::read_text(file), "{\n    \"minecraft_game_dir\": \"x\"\n}");
}

TEST_F(UtilServiceTest, ResourcesPreferThePackagedFolderThenTheBase) {
    test::TempDir packaged;
    test::write_text(base() / "assets" / "langs" / "en_US.json", "{}");
    test::write_text(base() / "assets" / "img" / "bg.png", "png");
    test::write_text(packaged / "assets" / "langs" / "en_US.json", "{}");
    service().set_resource_dir(packaged.path());
    EXPECT_EQ(service().get_resource_path({"assets", "langs", "en_US.json"}),
              packaged / "assets" / "langs" / "en_US.json");
    EXPECT_EQ(service().get_background_path(), base() / "assets" / "img" / "bg.png");
    EXPECT_FALSE(service().get_resource_path({"assets", "nothing.png"}).has_value());
    // Moves the singleton off the temporary folder, which is deleted when the test ends.
    service().set_resource_dir(packaged / "none");
}

TEST_F(UtilServiceTest, OpenFolderStartsTheFileBrowserOnlyWhenEveryTargetExists) {
    test::TempDir bin;
    auto record = bin / "opened.txt";
    // Stands in for the desktop's opener: each call appends its first argument as one line, so the
    // record shows what was opened.
    test::write_text(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string old_path = std::getenv("PATH");
    ::setenv("PATH", (bin.path().string() + ":" + old_path).c_str(), 1);

    std::filesystem::create_directories(base() / "minecraft" / "games" / "one");
    // The message names the missing folder in the run's language.
    service().set_resource_dir(std::filesystem::path(QUELT_ASSETS_DIR).parent_path());
    // Translators cached from another resource folder would otherwise still supply the message.
    Translator::reset_cache();
    const std::string gone = (base() / "minecraft" / "games" / "gone").string();
    for (const auto& [lang, words] : {std::pair{"", "не існує"}, std::pair{"en_US", "does not exist"}}) {
        set_open_folder_language(lang);
        auto missing = service().open_mc_dir({"games/gone", "games/one"});
        ASSERT_TRUE(missing.has_value());
        EXPECT_NE(missing->find(gone), std::string::npos) << *missing;
        EXPECT_NE(missing->find(words), std::string::npos) << *missing;
    }
    set_open_folder_language("");

    EXPECT_FALSE(service().open_mc_dir({"games/one"}).has_value());
    EXPECT_FALSE(service().open_mc_dir().has_value());
    // The opener runs on its own, so its output is polled for a second line, sleeping at most 100
    // × 20 ms = 2 s. With no newline yet, npos + 1 wraps to 0 and the outer search finds nothing
    // either, so the loop keeps waiting.
    for (int i = 0; i < 100 && test::read_text(record).find("\n", test::read_text(record).find('\n') + 1) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::setenv("PATH", old_path.c_str(), 1);
    auto opened = test::read_text(record);
    EXPECT_NE(opened.find((base() / "minecraft" / "games" / "one").string() + "\n"), std::string::npos);
    // The newline matters: without it the "games/one" line would match too, as it begins with the
    // same path.
    EXPECT_NE(opened.find((base() / "minecraft").string() + "\n"), std::string::npos);
    EXPECT_EQ(opened.find("gone"), std::string::npos);
}

TEST(UtilServiceStatic, NormalizeStringMakesFolderSafeNames) {
    struct Case { const char* in; const char* out; };
    for (auto c : {Case{"!!!", "___"}, Case{"My Pack", "my_pack"}, Case{"Привіт Світ", "pryvit_svit"},
                   Case{"Їжак Єва", "yizhak_yeva"}, Case{"Fabric 1.20.1", "fabric_1_20_1"},
                   Case{"Сервер №1", "server_no1"}})
        EXPECT_EQ(UtilService::normalize_string(c.in), c.out) << c.in;
    // An empty name yields a fresh ten-character token, which is why a second call must give a
    // different one.
    std::regex token("[a-z0-9]{10}");
    auto a = UtilService::normalize_string("");
    EXPECT_TRUE(std::regex_match(a, token)) << a;
    EXPECT_NE(a, UtilService::normalize_string(""));
}

TEST(UtilServiceStatic, UserSecretIsAStableFernetShapedKey) {
    auto key = UtilService::instance().get_user_secret();
    // 32 bytes make ten groups of three (40 characters) with two bytes over, which take three
    // characters and one "=": 44 in all.
    EXPECT_EQ(key.size(), 44u);
    EXPECT_TRUE(std::regex_match(key, std::regex("[A-Za-z0-9_-]{43}=")));
    EXPECT_EQ(crypto::base64_decode(key).size(), 32u);
    EXPECT_EQ(key, UtilService::instance().get_user_secret());
}

TEST(UtilServiceStatic, SkinUrlUsesTheAvatarService) {
    auto saved = endpoints();
    auto e = saved;
    e.avatar_service = "https://faces.example";
    set_endpoints(e);
    EXPECT_EQ(UtilService::instance().get_skin_url("abc"), "https://faces.example/face/abc");
    set_endpoints(saved);
}

}  // namespace
}  // namespace quelt
