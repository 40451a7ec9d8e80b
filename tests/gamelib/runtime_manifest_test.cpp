/*
 * Checks the two steps from Java runtime metadata to an install plan: picking a runtime's entry
 * for the platform, then turning its file manifest into directories, downloads, executables and
 * links below a home folder. Planning works on JSON and paths alone, so the home folder here need
 * not exist.
 */
#include <gtest/gtest.h>

#include "gamelib/errors.h"
#include "gamelib/fixture_files.h"
#include "gamelib/runtime_install.h"

namespace quelt::gamelib {
namespace {

const Platform LINUX{"linux", "6.1.0", "x86_64"};

TEST(RuntimeList, EntryIsFoundOrAClearError) {
    // Found by fuzzing: a list whose members were not objects made json's value() throw type_error.
    auto entry =
        runtime_list_entry(test::gamelib_fixture("java-runtime-all.json"), "java-runtime-gamma", LINUX);
    EXPECT_TRUE(entry["manifest"]["url"].is_string());
    // The rows break the list one level deeper each time: the root, the platform, the runtime's
    // value, and finally its list, once with a non-object element and once empty.
    for (const char* text :
         {"5", "[]", R"({"linux": 5})", R"({"linux": {"java-runtime-gamma": {}}})",
          R"({"linux": {"java-runtime-gamma": [5]}})", R"({"linux": {"java-runtime-gamma": []}})"})
        EXPECT_THROW(runtime_list_entry(json::parse(text), "java-runtime-gamma", LINUX), GameLibError)
            << text;
}

TEST(RuntimeManifest, PlanStaysInsideAndReadsOddMembersAsAbsent) {
    const std::filesystem::path home = "/mc/runtime/java-runtime-gamma/linux/java-runtime-gamma";
    auto plan = plan_runtime_files("java-runtime-gamma", json::parse(R"({"files": {
        "bin": {"type": "directory"},
        "bin/java": {"type": "file", "executable": true,
                     "downloads": {"raw": {"url": "https://r/java", "sha1": "ab", "size": 12}}},
        "lib/odd": {"type": "file", "executable": "yes", "downloads": {"raw": {"url": 5, "size": "12"}}},
        "lib/java": {"type": "link", "target": "../bin/java"},
        "other": {"type": 3},
        "plain": "not an object"}})"),
                                   home);
    EXPECT_EQ(plan.directories, std::vector<std::filesystem::path>{home / "bin"});
    // Just bin/java and lib/odd become downloads; the entries with a numeric type or a plain
    // string are skipped without an error.
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].url, "https://r/java");
    EXPECT_EQ(plan.items[0].expected_size, 12u);
    EXPECT_EQ(plan.items[1].destination, home / "lib" / "odd");
    EXPECT_EQ(plan.items[1].url, "");
    // The size "12" is a string, not a number, so it counts as unknown rather than being
    // converted.
    EXPECT_EQ(plan.items[1].expected_size, std::nullopt);
    // The string "yes" is not the boolean true, so lib/odd is not marked executable.
    EXPECT_EQ(plan.executables, std::vector<std::filesystem::path>{home / "bin" / "java"});
    ASSERT_EQ(plan.links.size(), 1u);
    EXPECT_EQ(plan.links[0].second, "../bin/java");

    // Unlike odd members, these inputs fail the whole plan. The last link sits in a, so its target
    // ../../x climbs one level above home, while ../bin/java from lib above stays inside.
    for (const char* text : {"5", R"({"files": []})", R"({"files": {"../x": {"type": "directory"}}})",
                             R"({"files": {"l": {"type": "link", "target": 5}}})",
                             R"({"files": {"a/l": {"type": "link", "target": "../../x"}}})"})
        EXPECT_THROW(plan_runtime_files("java-runtime-gamma", json::parse(text), home), GameLibError) << text;
}

}  // namespace
}  // namespace quelt::gamelib
