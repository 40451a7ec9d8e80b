/*
 * Checks how the version settings form turns text into stored options and back. The memory tests
 * split a list of JVM arguments into a maximum, a minimum and free lines, then compose such a list
 * again. The form tests pass whole inputs to apply_version_settings, whose stored jvmArguments
 * follow the same composing rules, and look at the record afterwards. No test touches a file; each
 * one builds its own values.
 */
#include <gtest/gtest.h>

#include "engine/views/jvm_memory.h"
#include "engine/views/version_settings_form.h"

namespace quelt {
namespace {

using Args = std::vector<std::string>;

TEST(JvmMemory, MemoryArgumentsReadAsWholeGigabytes) {
    // An empty gigabytes means the argument is refused, and is_max is then not compared.
    struct Case {
        std::string argument;
        std::optional<long long> gigabytes;
        bool is_max;
    };
    // A number without a unit counts as gigabytes, and megabytes round up: 2048M is 2, 2049M is 3
    // and 1m is 1. Fractions, a missing number, the unit K, other flags and numbers too large to
    // hold are refused.
    const std::vector<Case> cases = {
        {"-Xmx4", 4, true},        {"-Xms2g", 2, false},      {" -Xmx8G ", 8, true},
        {"-Xmx2048M", 2, true},    {"-Xms512m", 1, false},    {"-Xms1m", 1, false},
        {"-Xmx2049M", 3, true},    {"-Xmx2.5G", {}, true},    {"-Xmx", {}, true},
        {"-XmxG", {}, true},       {"-Xmn2G", {}, true},      {"-Xmx4K", {}, true},
        {"-Xmx99999999999999999999G", {}, true},
    };
    for (const auto& c : cases) {
        auto parsed = parse_memory_arg(c.argument);
        ASSERT_EQ(parsed.has_value(), c.gigabytes.has_value()) << c.argument;
        if (!parsed) continue;
        EXPECT_EQ(parsed->gigabytes, *c.gigabytes) << c.argument;
        EXPECT_EQ(parsed->is_max, c.is_max) << c.argument;
    }
}

TEST(JvmMemory, ArgumentsSplitIntoMemoryFieldsAndCustomLinesAndBack) {
    // 512m rounds up to a minimum of 1, the empty entry disappears and " -Dx=1 " loses its blanks.
    const auto form = split_jvm_args({"-Xmx2048M", "-Xms512m", "-XX:+UseG1GC", "", "-Xmx2.5G", "-Xmx6G", " -Dx=1 "});
    EXPECT_EQ(form.max_gb, "6");  // the last one wins
    EXPECT_EQ(form.min_gb, "1");
    EXPECT_EQ(form.custom, (Args{"-XX:+UseG1GC", "-Dx=1"}));  // -Xmx2.5G is dropped

    // The maximum is written before the minimum, and the custom lines follow.
    EXPECT_EQ(compose_jvm_args("6", "1", "-XX:+UseG1GC\n-Dx=1"), (Args{"-Xmx6G", "-Xms1G", "-XX:+UseG1GC", "-Dx=1"}));
    // Custom lines are trimmed, blank ones skipped and repeats dropped, with either kind of line
    // ending. A memory flag typed among them is kept when the memory fields are empty.
    EXPECT_EQ(compose_jvm_args("", "", " -XX:+UseG1GC \n\n-XX:+UseG1GC\r\n-Xmx6G"),
              (Args{"-XX:+UseG1GC", "-Xmx6G"}));
    // The typed -Xmx4G equals the one made from the field, so it appears once.
    EXPECT_EQ(compose_jvm_args("4", "4", "-Xmx4G"), (Args{"-Xmx4G", "-Xms4G"}));
    // A limit of 0 would stop the JVM from starting; leading zeros are not part of the number.
    EXPECT_EQ(compose_jvm_args("0", "008", ""), (Args{"-Xms8G"}));
    EXPECT_TRUE(compose_jvm_args("", "", " \n ").empty());
}

TEST(JvmMemory, PresetsReplaceTheCustomTextExceptKeep) {
    ASSERT_EQ(recommended_presets().size(), 3u);
    // Both "keep" and an empty id leave the text as it is, while "none" clears it.
    EXPECT_EQ(apply_preset("keep", "-Dkeep"), "-Dkeep");
    EXPECT_EQ(apply_preset("", "-Dkeep"), "-Dkeep");
    EXPECT_EQ(apply_preset("none", "-Dkeep"), "");
    EXPECT_EQ(apply_preset("performance", "-Dkeep"),
              "-XX:+UseG1GC\n-XX:+UseStringDeduplication\n-XX:MaxGCPauseMillis=80\n-XX:+ParallelRefProcEnabled");
}

// Every option the form can remove starts out filled, so a value left behind would show.
Version sample() {
    return Version("survival", json{{"name", "Survival"},
                                    {"loader", "1.20.1"},
                                    {"options",
                                     {{"jvmArguments", {"-Xmx2G", "-Dold"}},
                                      {"executablePath", "/old/java"},
                                      {"server", {{"host", "old.example"}, {"port", 1}}}}}});
}

TEST(VersionSettingsForm, SaveWritesEachFieldIntoTheRecord) {
    Version record = sample();
    VersionSettingsInput input{.name = "  Renamed ",
                               .java_path = std::nullopt,
                               .loader = "fabric-loader-0.15.11-1.20.1",
                               .min_ram = "1",
                               .max_ram = "4",
                               .custom_args = "-XX:+UseG1GC\n-XX:+UseG1GC",
                               .server_host = " play.example ",
                               .server_port = "",
                               .gpu_mode = ""};
    // The result is empty on success and holds an error key otherwise.
    EXPECT_FALSE(apply_version_settings(record, input));
    EXPECT_EQ(record.name, "Renamed");
    EXPECT_EQ(record.version_id, "survival");  // the key never changes
    EXPECT_EQ(record.loader, "fabric-loader-0.15.11-1.20.1");
    EXPECT_EQ(record.options["jvmArguments"], json({"-Xmx4G", "-Xms1G", "-XX:+UseG1GC"}));
    EXPECT_FALSE(record.options.contains("executablePath"));
    // The server entry is replaced as a whole: with an empty port field, the old port 1 must not
    // survive.
    EXPECT_EQ(record.options["server"], json({{"host", "play.example"}}));
    // An empty mode is stored as dgpu.
    EXPECT_EQ(record.options["gpuMode"], "dgpu");

    // The second save works on the same record. Empty memory and custom fields remove
    // jvmArguments, and an empty host removes the server even though a port is given.
    input = {.name = "", .java_path = "/usr/bin/java", .loader = std::nullopt, .server_host = "", .server_port = "25",
             .gpu_mode = "igpu"};
    EXPECT_FALSE(apply_version_settings(record, input));
    EXPECT_EQ(record.name, "Renamed");  // an empty name keeps the old one
    EXPECT_FALSE(record.loader);
    EXPECT_FALSE(record.options.contains("jvmArguments"));
    EXPECT_FALSE(record.options.contains("server"));
    EXPECT_EQ(record.options["executablePath"], "/usr/bin/java");
    EXPECT_EQ(record.options["gpuMode"], "igpu");
}

TEST(VersionSettingsForm, AnInvalidPortChangesNothing) {
    for (const std::string port : {"abc", "0", "65536", "25565x", "-1", "99999999999"}) {
        Version record = sample();
        const json before = record.to_dict();
        VersionSettingsInput input{.name = "New", .max_ram = "8", .server_host = "host", .server_port = port};
        EXPECT_EQ(apply_version_settings(record, input), std::string("invalid_port")) << port;
        // The name and memory in this input are valid, so an equal record proves that the port is
        // checked before anything is written.
        EXPECT_EQ(record.to_dict(), before) << port;
    }
    Version record = sample();
    EXPECT_FALSE(apply_version_settings(record, {.server_host = "host", .server_port = " 25566 "}));
    // The port is trimmed and stored as a number, not as text.
    EXPECT_EQ(record.options["server"], json({{"host", "host"}, {"port", 25566}}));
}

TEST(VersionSettingsForm, ServerShownFromAMappingOrPlainText) {
    EXPECT_EQ(server_form(json{{"server", {{"host", "a.example"}, {"port", 25566}}}}).port, "25566");
    EXPECT_EQ(server_form(json{{"server", {{"host", "a.example"}}}}).port, "");
    const auto plain = server_form(json{{"server", "b.example:25570"}});
    EXPECT_EQ(plain.host, "b.example");
    EXPECT_EQ(plain.port, "25570");
    // The colons inside the brackets of an IPv6 address do not start a port.
    EXPECT_EQ(server_form(json{{"server", "[::1]"}}).host, "[::1]");
    // A server entry of another type gives empty fields instead of an exception.
    EXPECT_EQ(server_form(json{{"server", 5}}).host, "");
    EXPECT_EQ(server_form(json::object()).host, "");
}

}  // namespace
}  // namespace quelt
