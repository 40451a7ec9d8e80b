/*
 * Checks the rules behind the search and import screens for mods and modpacks, without any window
 * or network. The paging tests play the part of the screen and report pages as they arrive; the
 * others feed in JSON shaped like a service's answer and compare the records and texts made from
 * it. Odd entries are mixed into that JSON on purpose, since one bad entry must not spoil the
 * rest.
 */
#include <gtest/gtest.h>

#include "engine/views/modrinth_hits.h"
#include "engine/views/pack_import_rules.h"
#include "engine/views/result_paging.h"
#include "support/lang_texts.h"

namespace quelt {
namespace {

TEST(ResultPaging, ShortPagesEndOnlyWhereAsked) {
    // The page size is 20, and true means that a page shorter than that is the last one.
    ResultPaging browser(20, true);
    int generation = browser.start_search();
    EXPECT_FALSE(browser.wants_more(1000, 1000));  // the first page is still loading
    EXPECT_TRUE(browser.page_arrived(generation, 20));
    EXPECT_TRUE(browser.has_more());
    EXPECT_FALSE(browser.wants_more(700, 1000));
    // The next page is wanted before the end is reached: not yet at 700 of 1000, but at 800.
    EXPECT_TRUE(browser.wants_more(800, 1000));
    browser.start_more();
    EXPECT_FALSE(browser.wants_more(1000, 1000));
    // 7 is less than 20, so this page ends the list. The offset grows by what arrived, not by the
    // page size: 20 + 7 = 27.
    browser.page_arrived(generation, 7);
    EXPECT_EQ(browser.offset(), 27);
    EXPECT_FALSE(browser.has_more());

    // With false, a short page proves nothing: after 7 of 56 there may be more, and an empty page
    // is what ends the list.
    ResultPaging modpacks(56, false);
    generation = modpacks.start_search();
    modpacks.page_arrived(generation, 7);
    EXPECT_TRUE(modpacks.has_more());
    modpacks.page_arrived(modpacks.start_more(), 0);
    EXPECT_FALSE(modpacks.has_more());
}

TEST(ResultPaging, AnswersOfAnEarlierSearchAreDropped) {
    ResultPaging paging(20, true);
    const int first = paging.start_search();
    const int second = paging.start_search();
    // The first search's number is out of date, so its answer and its failure are both turned
    // away. Neither moves the offset nor ends the loading state, which now belongs to the second
    // search.
    EXPECT_FALSE(paging.page_arrived(first, 20));
    EXPECT_FALSE(paging.page_failed(first));
    EXPECT_EQ(paging.offset(), 0);
    EXPECT_TRUE(paging.loading());
    EXPECT_TRUE(paging.page_failed(second));
    // A failed page also stops further loading, so scrolling does not ask again and again.
    EXPECT_FALSE(paging.has_more());
}

TEST(PackImportRules, RefusalsInOrder) {
    const std::vector<Version> catalogue = {Version("Survival", json{{"name", "Survival"}})};
    // The last entry has no id and could not be installed, which is why two options are expected
    // from three entries.
    const json versions = json::parse(R"([{"id": "V2", "version_number": "2.0", "game_versions": ["1.20.1", "1.20.2"]},
                                          {"id": "V1", "version_number": "1.0", "game_versions": ["1.20.1"]}, {"no": "id"}])");
    // Checks run from the name to the version: a blank name is reported first, then a taken one,
    // and only then a version that is not in the list.
    EXPECT_EQ(modrinth_install_refusal("  ", catalogue, versions, "V1"), "fill_all_fields");
    EXPECT_EQ(modrinth_install_refusal("Survival", catalogue, versions, "V1"), "version_exists");
    EXPECT_EQ(modrinth_install_refusal("survival", catalogue, versions, "V1"), "version_exists");  // same folder
    EXPECT_EQ(modrinth_install_refusal("New", catalogue, json(), ""), "version_not_found");
    EXPECT_EQ(modrinth_install_refusal("New", catalogue, versions, "V1"), std::nullopt);
    EXPECT_EQ(curseforge_import_refusal("New", catalogue, ""), "curseforge_source_missing");
    // The name is trimmed before it is compared, so spaces around it do not get past the check.
    EXPECT_EQ(curseforge_import_refusal(" Survival ", catalogue, "/x.zip"), "version_exists");

    const auto options = pack_version_options(versions);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].key, "V2");
    EXPECT_EQ(options[0].text, "2.0 (1.20.1, 1.20.2)");
}

TEST(PackImportRules, RecordsCarryWhatTheInstallersRead) {
    const auto modrinth = modrinth_pack_record(" My Pack ", json{{"id", "V1"}, {"project_id", "P1"}}, "http://i/icon.png");
    EXPECT_EQ(modrinth.name, "My Pack");
    // The record's id is the project's, while the chosen pack version's own id goes into the
    // version field.
    EXPECT_EQ(modrinth.id, "P1");
    EXPECT_EQ(modrinth.version, "V1");
    EXPECT_EQ(modrinth.client, "modrinth");
    EXPECT_EQ(modrinth.image, "http://i/icon.png");
    const auto curseforge = curseforge_pack_record("Cf", json{{"minecraft", {{"version", " 1.20.1 "}}}}, "/p.zip", "zip");
    EXPECT_EQ(curseforge.version, "1.20.1");
    EXPECT_EQ(curseforge.options["curseforge_source_type"], "zip");
    EXPECT_EQ(curseforge.options["curseforge_source_path"], "/p.zip");
}

TEST(ModrinthHits, DefaultsBylineAndInstalledMarks) {
    // The first hit has no title or author and falls back to "Unknown". The bare 5 is not an
    // object and is skipped, leaving two hits.
    const auto hits = read_hits(json::parse(R"({"hits": [{"project_id": "P", "slug": "sodium", "downloads": 1234567},
                                                        {"title": "Lithium", "author": "Jelly", "downloads": 12}, 5]})"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].title, "Unknown");
    EXPECT_EQ(hit_byline(hits[0], test::LangTexts("en_US")), "by Unknown \u2022 1,234,567 downloads");
    EXPECT_EQ(hit_byline(hits[0], test::LangTexts("uk_UA")), "Unknown \u2022 завантажень: 1,234,567");
    EXPECT_EQ(grouped_number(999), "999");
    EXPECT_EQ(grouped_number(1000), "1,000");
    ModEntry sodium{.filename = "s.jar"};
    sodium.meta.found = true;
    sodium.meta.id = "sodium";
    ModEntry lithium{.filename = "l.jar"};
    lithium.meta.found = true;
    lithium.meta.name = "LITHIUM";
    // The first match is by slug against the mod's id. The second mod has no id, so its name is
    // compared with the title, ignoring letter case.
    EXPECT_TRUE(hit_installed(hits[0], {sodium}));
    EXPECT_TRUE(hit_installed(hits[1], {lithium}));
    EXPECT_FALSE(hit_installed(hits[1], {sodium}));
}

TEST(ModrinthHits, PackDetailsAreCappedAndSummed) {
    // The description has 302 characters and is cut to 300, which is 299 plain letters and one
    // accented one. That letter takes two bytes in UTF-8, so a cut by bytes could split it.
    const json hit = {{"title", std::string(500, 'T')},
                      {"description", std::string(299, 'd') + "\u00e9\u00e9\u00e9"},
                      {"versions", {"1.19.2", "1.20", "23w31a", "1.20.1", std::string(80, 'x'), 5}},
                      {"categories", {"adventure", "fabric", "quilt", "fabric", "kitchen-sink"}}};
    const auto hits = read_hits(json{{"hits", {hit, {{"title", "Two\nlines"}, {"display_categories", {"neoforge"}}}}}});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].title, std::string(HIT_TITLE_CAP, 'T'));
    // Cut at a character, never inside one.
    EXPECT_EQ(hits[0].description, std::string(299, 'd') + "\u00e9");
    // The 80-letter text and the number are dropped; the usable versions keep their order.
    EXPECT_EQ(hits[0].game_versions, (std::vector<std::string>{"1.19.2", "1.20", "23w31a", "1.20.1"}));
    // Categories mix loaders with topics. Known loaders are kept, the repeated one once, and the
    // rest are left out.
    EXPECT_EQ(loaders_summary(hits[0].loaders), "Fabric, Quilt");
    EXPECT_EQ(loaders_summary(hits[1].loaders), "NeoForge");
    EXPECT_EQ(hits[1].title, "Two lines") << "a card's lines are its own";

    // (versions as listed, oldest first) -> what a card shows
    const std::vector<std::pair<std::vector<std::string>, std::string>> summaries = {
        {{}, ""},
        {{"1.20.1"}, "1.20.1"},
        {{"1.19.2", "1.20", "23w31a", "1.20.1"}, "1.20.1, 1.20, 1.19.2"},
        {{"1.16.5", "1.17.1", "1.18.2", "1.19.2", "1.20.1"}, "1.20.1, 1.19.2, 1.18.2 +2"},
        {{"23w31a", "1.20.2-rc1"}, "1.20.2-rc1, 23w31a"},
    };
    // At most three versions are shown, newest first, and the rest are counted: five releases give
    // three and "+2". The snapshot 23w31a is left out beside full releases, but shown where there
    // are none.
    for (const auto& [versions, shown] : summaries) EXPECT_EQ(game_versions_summary(versions), shown);
    // One decimal is kept below 100 of a unit and none from there on. Rounding can reach the next
    // unit: 999499 is 999.499K and stays 999K, while 999949 rounds to 1000K and is shown as 1M.
    for (const auto& [count, shown] : std::vector<std::pair<std::int64_t, std::string>>{
             {-5, "0"}, {999, "999"}, {1000, "1K"}, {15300, "15.3K"}, {99960, "100K"}, {999499, "999K"},
             {999949, "1M"}, {2500000000, "2.5B"}})
        EXPECT_EQ(short_count(count), shown) << count;
}

TEST(ModrinthHits, PackVersionFactsAndProposedNames) {
    // "datapack" is not shown as a loader, and the time of day is cut from the date.
    const auto facts = pack_version_facts(json::parse(R"({"game_versions": ["1.20.1"], "loaders": ["fabric", "datapack"],
                                                          "date_published": "2024-06-01T12:00:00.000000Z"})"));
    EXPECT_EQ(facts.game_versions, "1.20.1");
    EXPECT_EQ(facts.loaders, "Fabric");
    EXPECT_EQ(facts.date, "2024-06-01");
    // Text that is no date gives an empty one, not a piece of that text.
    EXPECT_EQ(pack_version_facts(json::parse(R"({"date_published": "yesterday"})")).date, "");

    const std::vector<Version> catalogue = {Version("sky_pack", {{"name", "Sky Pack"}}), Version("Sky Pack 2", {{"name", "Other"}})};
    EXPECT_EQ(proposed_pack_name("Cave Pack", catalogue), "Cave Pack");
    // Taken by name (letter case aside), then by folder key.
    EXPECT_EQ(proposed_pack_name("SKY PACK", catalogue), "SKY PACK 3");
    // A pack without a title still gets a usable name.
    EXPECT_EQ(proposed_pack_name("", {}), "Modpack");
}

}  // namespace
}  // namespace quelt
