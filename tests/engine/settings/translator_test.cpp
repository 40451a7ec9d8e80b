/*
 * Checks how the launcher finds its texts: named fields are filled into a template, a translator
 * is obtained per language from a JSON file in the resource folder, and a lookup built on the
 * configuration picks the language anew for each text. Translators are cached and the resource
 * folder belongs to a singleton, so both outlive a single test. Tests that use a temporary
 * resource folder therefore put the real one back.
 */
#include <gtest/gtest.h>

#include "engine/settings/util_service.h"
#include "engine/settings/config.h"
#include "base/log/logger.h"
#include "engine/settings/translator.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

TEST(FillFields, ReplacesNamedFieldsAndKeepsEverythingElse) {
    struct Case {
        const char* text;
        NamedValues values;
        const char* expected;
    };
    // Doubled braces are an escape: "{{literal}}" comes out as "{literal}" and "{{" as "{". A name
    // with spaces is no field even when a value for it is supplied, and a field without a value
    // stays as written, braces included.
    const std::vector<Case> cases = {
        {"Starting {version}…", {{"version", "1.20.1"}}, "Starting 1.20.1…"},
        {"{name} {name}", {{"name", "Sodium"}}, "Sodium Sodium"},
        {"Update {name} from {current} to {new}?", {{"new", "0.5"}, {"name", "Lithium"}, {"current", "0.4"}},
         "Update Lithium from 0.4 to 0.5?"},
        {"no fields", {{"unused", "x"}}, "no fields"},
        {"{{literal}} and {name}", {{"name", "x"}}, "{literal} and x"},
        {"{{", {}, "{"},
        {"left {missing} alone", {{"other", "x"}}, "left {missing} alone"},
        {"stray { and } and {not a field}", {{"not a field", "x"}}, "stray { and } and {not a field}"},
        {"value with {braces}", {{"braces", "{version}"}}, "value with {version}"},  // not filled twice
    };
    for (const auto& c : cases) EXPECT_EQ(fill_fields(c.text, c.values), c.expected) << c.text;
}

TEST(TranslatorTest, ObtainGivesOneSharedTranslatorPerLanguage) {
    auto first = Translator::obtain("en_US");
    auto second = Translator::obtain("en_US");
    // Compares addresses, so two equal but separate translators would fail here.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->lang_code(), "en_US");
    EXPECT_NE(Translator::obtain("uk_UA").get(), first.get());
}

TEST(TranslatorTest, LooksUpTextsAndFillsTheirFields) {
    auto en = Translator::obtain("en_US");
    auto starting = en->get("version_starting", {{"version", "1.20.1"}});
    auto raw = en->get("version_starting");
    auto at = raw.find("{version}");
    ASSERT_NE(at, std::string::npos);
    // 9 is the length of "{version}". Building the expected text from the unfilled one keeps the
    // test independent of the wording in the language file.
    EXPECT_EQ(starting, raw.replace(at, 9, "1.20.1"));
    EXPECT_EQ(en->get("yes"), "Yes");
    EXPECT_EQ(Translator::obtain("uk_UA")->get("yes"), "Так");
}

TEST(TranslatorTest, MissingKeyGivesTheKeyEvenWithValues) {
    auto en = Translator::obtain("en_US");
    EXPECT_EQ(en->get("no_such_key"), "no_such_key");
    EXPECT_EQ(en->get("no_such_key", {{"version", "1.0"}, {"name", "x"}}), "no_such_key");
}

TEST(TranslatorTest, MissingLanguageFileFailsAndIsTriedAgainLater) {
    try {
        Translator::obtain("xx_XX");
        FAIL() << "expected an error";
    } catch (const TranslationFileMissing& e) {
        EXPECT_STREQ(e.what(), "Translation file not found for language xx_XX");
    }
    // Once the file appears, the next lookup finds it: a failure is not cached.
    test::TempDir resources;
    test::write_text(resources / "assets" / "langs" / "xx_XX.json", R"({"yes": "Ja"})");
    UtilService::instance().set_resource_dir(resources.path());
    std::string found;
    // An expectation, not an assertion: if the lookup fails, the test goes on and still restores
    // the resource folder below.
    EXPECT_NO_THROW(found = Translator::obtain("xx_XX")->get("yes"));
    EXPECT_EQ(found, "Ja");
    UtilService::instance().set_resource_dir(std::filesystem::path(QUELT_ASSETS_DIR).parent_path());
    // Drops the translator read from the temporary folder, which would otherwise stay cached for
    // later tests.
    Translator::reset_cache();
}

TEST(TranslatorTest, DamagedLanguageFileIsAClearError) {
    test::TempDir resources;
    // Well-formed JSON, so the refusal comes from the array at the top level, not from a parse
    // error.
    test::write_text(resources / "assets" / "langs" / "zz_ZZ.json", "[\"not\", \"an object\"]");
    UtilService::instance().set_resource_dir(resources.path());
    EXPECT_THROW(Translator::obtain("zz_ZZ"), std::runtime_error);
    UtilService::instance().set_resource_dir(std::filesystem::path(QUELT_ASSETS_DIR).parent_path());
}

TEST(ConfigTextLookupTest, FollowsTheLanguageSettingAtEveryLookup) {
    test::TempDir dir, logs;
    Logger::setup_for_places({logs.path()});
    Config config({.storage_dir = dir.path()});
    ConfigTextLookup lookup(config);
    EXPECT_EQ(lookup.trans("yes"), "Так");  // no "lang": Ukrainian
    config.set("lang", "en_US");
    EXPECT_EQ(lookup.trans("yes"), "Yes");
    EXPECT_EQ(lookup.trans("update_available_title", {{"version", "3.2.0"}}),
              Translator::obtain("en_US")->get("update_available_title", {{"version", "3.2.0"}}));
    // The comparison above would also pass if both sides left the field unfilled, so the value
    // itself is looked for.
    EXPECT_NE(lookup.trans("update_available_title", {{"version", "3.2.0"}}).find("3.2.0"), std::string::npos);
    EXPECT_EQ(lookup.trans("unknown_key", {{"version", "1"}}), "unknown_key");
    Logger::reset_for_tests();
}

}  // namespace
}  // namespace quelt
