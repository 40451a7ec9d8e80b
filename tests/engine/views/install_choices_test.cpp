#include "engine/views/install_choices.h"

#include <gtest/gtest.h>

namespace quelt {
namespace {

// Answers "key:version" so a test sees which label a version got.
struct KeyTexts : TextLookup {
    std::string trans(const std::string& key, const NamedValues& values) const override {
        std::string text = key;
        for (const auto& [name, value] : values) text += ":" + value;
        return text;
    }
};

TEST(InstallChoices, StableVersionsComeFirstAndBetasOnlyWhenAsked) {
    // As the services list them: newest first, a beta above the stable ones.
    const std::vector<gamelib::LoaderVersion> published = {
        {"0.16.0", false}, {"0.15.11", true, true}, {"0.15.10", true}, {"0.15.0-rc.1", false}};
    const KeyTexts texts;
    EXPECT_EQ(loader_version_options(published, false, texts),
              (std::vector<LoaderVersionOption>{{"0.15.11", "loader_version_recommended:0.15.11"},
                                                {"0.15.10", "0.15.10"}}));
    EXPECT_EQ(loader_version_options(published, true, texts),
              (std::vector<LoaderVersionOption>{{"0.15.11", "loader_version_recommended:0.15.11"},
                                                {"0.15.10", "0.15.10"},
                                                {"0.16.0", "loader_version_unstable:0.16.0"},
                                                {"0.15.0-rc.1", "loader_version_unstable:0.15.0-rc.1"}}));
    // Only betas published yet: they are offered all the same, or there would be nothing to install.
    EXPECT_EQ(loader_version_options({{"21.2.0-beta", false}}, false, texts),
              (std::vector<LoaderVersionOption>{{"21.2.0-beta", "loader_version_unstable:21.2.0-beta"}}));
}

TEST(InstallChoices, SuggestedNamesSayTheChoiceAndAvoidTakenNamesAndFolders) {
    // The second was renamed: its folder still has the key its first name gave it.
    const std::vector<Version> records = {Version("Fabric 1.20.1", json{{"name", "Fabric 1.20.1"}}),
                                          Version("Quilt 1.20.1", json{{"name", "Renamed"}})};
    EXPECT_EQ(suggested_version_name("Fabric", "1.20.1", false, records), "Fabric 1.20.1 2");
    EXPECT_EQ(suggested_version_name("Quilt", "1.20.1", false, records), "Quilt 1.20.1 2");
    EXPECT_EQ(suggested_version_name("Forge", "1.20.1", false, records), "Forge 1.20.1");
    EXPECT_EQ(suggested_version_name("Minecraft", "24w14a", false, records), "Minecraft 24w14a");
    EXPECT_EQ(suggested_version_name("QueltCraft", "Sky Pack", true, records), "Sky Pack");
    EXPECT_EQ(suggested_version_name("Fabric", "", true, records), "");
}

}  // namespace
}  // namespace quelt
