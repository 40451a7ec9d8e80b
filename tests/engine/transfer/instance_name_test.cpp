// The name an instance suggests for itself in the import dialog.
#include <gtest/gtest.h>

#include "engine/transfer/instance_import.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

TEST(InstanceName, IsTheInstancesOwnOrItsFolderCutAtACharacter) {
    test::TempDir dir;
    const std::string pack = R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}]})";
    struct Case {
        const char* folder;
        std::string cfg;
        std::string expected;
    };
    std::string long_name;
    for (int i = 0; i < 100; ++i) long_name += "\xc3\xa9";  // "é", two bytes each
    const Case cases[] = {
        {"Survival", "[General]\nname=Our \"Survival\"\n", "Our \"Survival\""},
        {"Unnamed", "InstanceType=OneSix\nname=  \n", "Unnamed"},
        // An archive's name is text from outside: only a suggestion's length of it, whole characters.
        {"Long", "name=x" + long_name + "\n", "x" + long_name.substr(0, 78)},
        {"Bell", "name=a\x07" "b\n", "a?b"},
    };
    for (const auto& c : cases) {
        test::write_text(dir.path() / c.folder / "instance.cfg", c.cfg);
        test::write_text(dir.path() / c.folder / "mmc-pack.json", pack);
        EXPECT_EQ(instance_name(dir.path() / c.folder), c.expected) << c.folder;
    }
    // What the import would refuse is refused here already, before a name is suggested.
    test::write_text(dir.path() / "Jarred" / "instance.cfg", "name=Jarred\n");
    test::write_text(dir.path() / "Jarred" / "mmc-pack.json",
                     R"({"components": [{"uid": "net.minecraft", "version": "1.20.1"}, {"uid": "org.multimc.jarmod.1"}]})");
    EXPECT_THROW(instance_name(dir.path() / "Jarred"), InstanceImportError);
    EXPECT_THROW(instance_name(dir.path() / "Nothing"), InstanceImportError);
}

}  // namespace
}  // namespace quelt
