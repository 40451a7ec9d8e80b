/*
 * Checks how an imported instance is read: its settings text becomes a list of JVM arguments, and
 * its JSON list of components becomes a game version with an optional mod loader. Settings take
 * effect only where their override switch is true. A component list that cannot be installed
 * raises an error whose message names the reason.
 */
#include "engine/transfer/instance_format.h"

#include <gtest/gtest.h>

namespace quelt {
namespace {

TEST(InstanceFormat, SettingsBecomeJvmArgumentsOnlyWhereTheInstanceOverridesThem) {
    struct Case {
        const char* cfg;
        std::vector<std::string> expected;
    };
    // 6144 MiB is exactly 6 × 1024 and becomes "-Xmx6G"; 512 and 3000 are not whole GiB and keep
    // the M suffix. The "[General]" header may be absent, and memory arguments come before the
    // custom ones.
    const Case cases[] = {
        {"[General]\nOverrideMemory=true\nMinMemAlloc=512\nMaxMemAlloc=6144\n", {"-Xms512M", "-Xmx6G"}},
        // Values that are no whole number of MiB are left out rather than guessed.
        {"OverrideMemory=true\nMinMemAlloc=-5\nMaxMemAlloc=4g\n", {}},
        {"OverrideMemory=false\nMaxMemAlloc=4096\nOverrideJavaArgs=false\nJvmArgs=-Dx=1\n", {}},
        // Quoted values (as the settings file writes them) and quoted arguments with spaces.
        {"OverrideJavaArgs=true\nJvmArgs=\"-XX:+UseZGC -Dnote=\\\"a b\\\"  -Dy=2\"\r\n", {"-XX:+UseZGC", "-Dnote=a b", "-Dy=2"}},
        {"OverrideJavaArgs=true\nOverrideMemory=true\nMaxMemAlloc=3000\nJvmArgs=-Dz=3\n", {"-Xmx3000M", "-Dz=3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(instance_jvm_arguments(parse_instance_cfg(c.cfg)), c.expected) << c.cfg;
}

TEST(InstanceFormat, ComponentsGiveTheGameAndTheExactLoaderOrARefusalNamingThePart) {
    // The loader entry has only a "cachedVersion", which then serves as its version; the LWJGL and
    // intermediary entries are accepted and leave no trace in the fields checked.
    const auto fabric = parse_mmc_pack(R"({"components": [
        {"uid": "org.lwjgl3", "version": "3.3.1"},
        {"uid": "net.minecraft", "version": "1.20.1"},
        {"uid": "net.fabricmc.intermediary", "version": "1.20.1"},
        {"uid": "net.fabricmc.fabric-loader", "cachedVersion": "0.15.11"}]})");
    EXPECT_EQ(fabric.game_version, "1.20.1");
    EXPECT_EQ(fabric.loader, "fabric");
    EXPECT_EQ(fabric.loader_version, "0.15.11");
    EXPECT_FALSE(parse_mmc_pack(R"({"components": [{"uid": "net.minecraft", "version": "1.12.2"}]})").loader);

    // The JSON escape for character 1b decodes to a terminal control character, which the message
    // must show as "?" so that it cannot act on a terminal.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"components": [{"uid": "net.minecraftforge", "version": "47.2.0"}]})", "no game version"},
        {R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}, {"uid": "net.neoforged", "version": "20.4.1"},
            {"uid": "net.minecraftforge", "version": "47.2.0"}]})", "two mod loaders: neoforge and forge"},
        {R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}, {"uid": "com.example.\u001b[31mred"}]})",
         "cannot install: com.example.?[31mred"},
        {R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}, {"uid": "org.quiltmc.quilt-loader"}]})",
         "names no version of org.quiltmc.quilt-loader"},
        {R"([1, 2])", "no list of components"},
    };
    for (const auto& [text, message] : refused) {
        try {
            parse_mmc_pack(text);
            ADD_FAILURE() << text;
        } catch (const InstanceImportError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quelt
