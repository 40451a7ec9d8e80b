/*
 * Checks how install events become what the progress display shows: status texts go through a
 * phrase table and a text lookup, and raw counts become percentages. The fake lookups stand in for
 * a language file, so the expected strings depend only on the phrase matching. The progress test
 * drives one callback object through both its callback set and its named-event handler, which
 * share the same current maximum.
 */
#include "engine/install/install_callback.h"

#include <gtest/gtest.h>

#include "test_hub.h"

namespace quelt {
namespace {

// Texts as the English file has them: two of them contain another phrase of the table.
struct EnglishTexts : TextLookup {
    std::string trans(const std::string& key, const NamedValues&) const override {
        if (key == "download_assets") return "Downloading assets";
        if (key == "download") return "Downloading";
        if (key == "installing") return "Installing";
        if (key == "install") return "Install";
        if (key == "installation_complete") return "Installation complete";
        if (key == "running") return "Running";
        return key;
    }
};

struct KeyTexts : TextLookup {
    // The brackets show exactly which part of a status was replaced; untouched words stay bare.
    std::string trans(const std::string& key, const NamedValues&) const override { return "<" + key + ">"; }
};

TEST(InstallCallback, StatusPhrasesAreTranslatedOnceInTableOrder) {
    KeyTexts keys;
    // Several phrases begin alike, so the longer must win: were "Install" matched first,
    // "Installation complete" would become "<install>ation complete".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Installation complete", "<installation_complete>"},
        {"Download Assets", "<download_assets>"},
        {"Download library-07.jar", "<download> library-07.jar"},
        {"Installing Java runtime", "<installing> Java runtime"},
        {"Install 1.20.1", "<install> 1.20.1"},
        {"Running processor 3", "<running> processor 3"},
        {"Installing and Download", "<installing> and <download>"},
        {"Nothing to translate", "Nothing to translate"},
    };
    for (const auto& [status, expected] : cases) EXPECT_EQ(InstallCallback::translate_status(status, keys), expected) << status;
    // A translation that holds a later phrase is not translated again.
    EXPECT_EQ(InstallCallback::translate_status("Download Assets", EnglishTexts{}), "Downloading assets");
}

TEST(InstallCallback, ProgressIsAPercentageOfTheLastMaximumAndWaitsForOne) {
    test::RecordingProgress progress;
    KeyTexts keys;
    auto callback = std::make_shared<InstallCallback>(progress, keys);
    auto callbacks = callback->get_install_callbacks();

    callbacks.progress(5);  // no maximum yet: the bar stays
    EXPECT_TRUE(progress.percents.empty());
    callbacks.status("Download Assets");
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].status, "<download_assets>");
    // The earlier count of 5 was dropped, not held back, so the status appears with progress 0.
    EXPECT_EQ(progress.shown[0].progress, 0);

    callbacks.max(200);
    callbacks.progress(50);
    // The new maximum applies to this very count: 30 of 60 gives 50, where the old 200 would give
    // 15.
    callbacks.set_progress(30, 60);  // a count with a new maximum
    callback->handle_installation_progress("setMax", "", 4);
    callback->handle_installation_progress("setProgress", "", 1);
    callback->handle_installation_progress("unknown", "", 99);
    // Setting a maximum reports nothing by itself, and the unknown event adds no entry: 50/200,
    // 30/60 and 1/4 are the three values.
    EXPECT_EQ(progress.percents, (std::vector<double>{25, 50, 25}));
    EXPECT_EQ(callback->current_max(), 4);
}

}  // namespace
}  // namespace quelt
